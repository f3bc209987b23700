// A G-code file run through the library's C interface with the segment
// planner installed, as a host runs a job; a stand-in controller driver
// records the stream the planner produces.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "diz.h"
#include "diz/api/cnc_system.h"
#include "diz/core/controller_driver.h"
#include "planner_fixture.h"
#include "planner_paths.h"

using namespace planner_test;
namespace fs = std::filesystem;

namespace {

class RecordingController : public TControllerDriver {
public:
    int Connect(int, int) override {
        fOpen = true;
        return 0;
    }
    void Disconnect() override { fOpen = false; }
    int SendCommandToHardware(const TNMLCommand& nml) override {
        sent.push_back(nml);
        return 0;
    }
    void SetID(int kind) override { fKind = kind; }
    int ID() const override { return fKind; }
    TControllerStatusView StatusView() const override {
        TControllerStatusView view;
        view.IsOpen = fOpen;
        return view;
    }
    void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>&) override {}
    void SendRawCommandDirect(const uint8_t (&)[64]) override {}

    std::vector<TNMLCommand> sent;

private:
    bool fOpen = false;
    int fKind = 0;
};

constexpr double Feed = 25;   // F1500
constexpr double Accel = 400; // every axis
constexpr double Cycle = 0.001;

TConfigurationStructure threeAxisRouter() {
    TConfigurationStructure c;
    std::memset(&c, 0, sizeof c);
    c.PauseAccelerationInSecondsToDecelerateOneHundredPercent = 0.5;
    c.NumberOfAxes = 3;
    for (int i = 0; i < 3; ++i) {
        c.StepsPerMM[i] = 200;
        c.MaxVelocityMM[i] = 60;
        c.MaxAccelerationMM[i] = Accel;
        c.MaxAccelerationMMJog[i] = Accel;
        c.SoftLimMinMM[i] = -1000;
        c.SoftLimMaxMM[i] = 1000;
    }
    return c;
}

class PlannerLibrary : public ::testing::Test {
protected:
    void SetUp() override {
        ReplaceCNCSystemForTests(nullptr);
        ASSERT_EQ(DIZInit(), 0);
        const TConfigurationStructure config = threeAxisRouter();
        ASSERT_EQ(CNCAPIInit(&config), 0);
        ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
        CNCSystem()->SetControllerFactory([this](int) {
            auto driver = std::make_unique<RecordingController>();
            controller = driver.get();
            return driver;
        });
        ASSERT_EQ(DIZConnectToHardware(3, 0), 0);
        ASSERT_NE(controller, nullptr);
    }
    void TearDown() override {
        ReplaceCNCSystemForTests(nullptr);
        if (!file.empty()) fs::remove(file);
    }
    int runFile(const std::string& text) {
        // Named by process: other builds on the machine may run this test too.
        file = fs::temp_directory_path() / ("planner_library_" + std::to_string(::getpid()) + ".nc");
        std::ofstream(file, std::ios::binary) << text;
        const std::string name = file.string();
        const std::u16string wide(name.begin(), name.end());
        return DIZProcessGCodeFile(wide.c_str(), 3); // the controller's job storage
    }

    RecordingController* controller = nullptr;
    fs::path file;
};

} // namespace

TEST_F(PlannerLibrary, GCodeFileBecomesAnObedientPositionStream) {
    // Blending with a 0.05 mm tolerance over lines, arcs both ways, a helical
    // full circle, short zig-zags and a small full circle, with a dwell.
    const char* job = "G21 G90 G17 G64 P0.05\n"
                      "F1500\n"
                      "G1 X10 Y0\n"
                      "G1 X10 Y10\n"
                      "G2 X20 Y10 I5 J0\n"
                      "G3 X30 Y10 I5 J0\n"
                      "G1 X30 Y0 Z-1\n"
                      "G2 X30 Y0 Z-2 I-5 J0\n"
                      "G1 X30.3 Y0.1\n"
                      "G1 X30.6 Y0\n"
                      "G1 X30.9 Y0.1\n"
                      "G1 X31.2 Y0\n"
                      "G3 X31.2 Y0 I1 J0\n"
                      "G4 P0.2\n"
                      "G1 X12.5 Y3.25 Z-0.5\n";
    // The same path, one entry per line of the file.
    Program path;
    path.nonMotion(ncComment);
    path.nonMotion(ncComment);
    path.line({10, 0, 0});
    path.line({10, 10, 0});
    path.arc({20, 10, 0}, {15, 10, 0}, {0, 0, -1});
    path.arc({30, 10, 0}, {25, 10, 0}, {0, 0, 1});
    path.line({30, 0, -1});
    path.arc({30, 0, -2}, {25, 0, 0}, {0, 0, -1});
    path.line({30.3, 0.1, -2});
    path.line({30.6, 0, -2});
    path.line({30.9, 0.1, -2});
    path.line({31.2, 0, -2});
    path.arc({31.2, 0, -2}, {32.2, 0, 0}, {0, 0, 1});
    path.nonMotion(ncDwell);
    path.line({12.5, 3.25, -0.5});
    const PathModel model(path);

    ASSERT_EQ(runFile(job), 0);
    ASSERT_TRUE(controller != nullptr);

    int positions = 0, dwells = 0, lastLine = 0;
    double worstStep = 0, worstChange = 0, worstDeviation = 0, lastSpeed = 0;
    EmcPose last; // the job starts at the origin
    for (const TNMLCommand& c : controller->sent) {
        if (c.ComCode == ncDwell) {
            ++dwells;
            // Every move before the dwell has ended on the circle's start.
            EXPECT_EQ(last.tran.x, 31.2);
            EXPECT_EQ(last.tran.y, 0);
            EXPECT_EQ(last.tran.z, -2);
            EXPECT_EQ(last.vel, 0);
        }
        if (c.ComCode != ncPosition) continue;
        ++positions;
        const double step = pmDistance(c.EndPos.tran, last.tran);
        const double speed = step / Cycle;
        worstStep = std::max(worstStep, step / (Feed * Cycle));
        worstChange = std::max(worstChange, std::fabs(speed - lastSpeed) / (Accel * Cycle));
        worstDeviation = std::max(worstDeviation, model.deviation(c.EndPos.tran, c.ID.GCid));
        EXPECT_GE(c.ID.GCid, lastLine); // lines run in order
        lastLine = c.ID.GCid;
        last = c.EndPos;
        lastSpeed = speed;
    }
    EXPECT_EQ(dwells, 1);
    EXPECT_GT(positions, 5000);
    EXPECT_LE(worstStep, 1.0 + 1e-9);
    EXPECT_LE(worstChange, 1.0 + 1e-6);
    EXPECT_LE(worstDeviation, 0.05 + 1e-6);
    // The stream ends exactly on the last programmed point.
    const EmcPose target = pose({12.5, 3.25, -0.5});
    for (int axis = axX; axis < AxisCount; ++axis)
        EXPECT_EQ(last[axis], target[axis]) << "axis " << axis;
}
