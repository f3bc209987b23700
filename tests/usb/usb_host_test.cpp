// A host program on the library's interface alone: with the simulated USB
// controller it connects to every controller kind, loads a G-code file into
// the controller's storage, starts it and follows the status until the last
// line has run; then it writes the same job to a job file and dumps it.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <string>
#include <thread>

#include "diz.h"
#include "temp_folder.h"

namespace {

std::u16string wide(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

class UsbHost : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        setenv("DIZ_USB_BACKEND", "sim", 1);
        ASSERT_EQ(DIZInit(), 0);
        TConfigurationStructure c{};
        c.PauseAccelerationInSecondsToDecelerateOneHundredPercent = 0.5;
        c.NumberOfAxes = 3;
        for (int i = 0; i < 3; ++i) {
            c.StepsPerMM[i] = 200;
            c.MaxVelocityMM[i] = 50;
            c.MaxAccelerationMM[i] = 500;
            c.MaxAccelerationMMJog[i] = 500;
            c.SoftLimMinMM[i] = -100;
            c.SoftLimMaxMM[i] = 100;
        }
        ASSERT_EQ(CNCAPIInit(&c), 0);
        ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    }

    std::string writeJob() {
        const std::string name = tmp / "job.nc";
        std::ofstream(name) << "G21 G90\nF1200\nG1 X1\nG1 Y1\nG1 X0.5\nG4 P0.02\nG1 Y0.5\n";
        return name;
    }

    diz::test::TTempFolder tmp;
};

TEST_F(UsbHost, EveryKindRunsAFileFromItsStorageToTheLastLine) {
    for (int kind : {2, 3, 5, 6}) {
        SCOPED_TRACE(kind);
        ASSERT_EQ(DIZConnectToHardware(kind, 0), 0);
        ASSERT_EQ(DIZSetAxisCoordinatesMM(0, 0, 0, 0, 0, 0, 7, 2), 0);
        const std::u16string file = wide(writeJob());
        ASSERT_EQ(DIZProcessGCodeFile(file.c_str(), 3), 0);
        THardwareStatusStructure s{};
        ASSERT_EQ(DIZGetHardwareStatus(&s), 0);
        EXPECT_EQ(s.MotionStreamIsLoaded, 1);
        ASSERT_EQ(DIZRunJobFromSDStorage(0), 0);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        int lastLine = 0;
        bool running = true;
        while (running && std::chrono::steady_clock::now() < deadline) {
            ASSERT_EQ(DIZGetHardwareStatus(&s), 0);
            EXPECT_GE(s.MotionStreamLineNumber, lastLine);
            lastLine = s.MotionStreamLineNumber;
            // Kind 6 reports its operating mode only in the info reply:
            // motion in progress shows its running job.
            running = s.MotionStreamIsRunInProgress == 1 || s.IsMotionInProgress == 1;
            if (running) std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        EXPECT_FALSE(running);
        EXPECT_EQ(s.MotionStreamLineNumber, 7);
        EXPECT_NEAR(s.PositionMM[0], 0.5, 0.01);
        EXPECT_NEAR(s.PositionMM[1], 0.5, 0.01);
        ASSERT_EQ(DIZDisconnectFromHardware(), 0);
        EXPECT_EQ(DIZGetHardwareStatus(&s), DIZ_RESULT_HARDWARE_NOT_CONNECTED);
        EXPECT_EQ(s.IsConnected, 0);
    }
}

TEST_F(UsbHost, JobFileDestinationWritesAJobFileAndItsDump) {
    ASSERT_EQ(DIZConnectToHardware(5, 0), 0);
    const std::u16string job = wide(tmp / "out.dnc");
    ASSERT_EQ(DIZOpenHardwareBuffer(4, 0, job.c_str()), 0);
    EXPECT_EQ(DIZProcessBlock(u"G1 X2 F600", 1, 1), 0);
    EXPECT_EQ(DIZCloseHardwareBuffer(), 0);
    std::ifstream in(tmp / "out.dnc", std::ios::binary);
    char head[8] = {};
    ASSERT_TRUE(in.read(head, 8));
    EXPECT_EQ(head[0], 20);
    const std::u16string text = wide(tmp / "out.txt");
    DIZConvertFileBuffer(job.c_str(), text.c_str());
    std::ifstream dump(tmp / "out.txt");
    std::string first;
    ASSERT_TRUE(std::getline(dump, first));
    EXPECT_EQ(first.substr(0, 4), "20, ");
    ASSERT_EQ(DIZDisconnectFromHardware(), 0);
}

TEST_F(UsbHost, UnknownKindIsRefused) {
    EXPECT_EQ(DIZConnectToHardware(4, 0), 6);
}

} // namespace
