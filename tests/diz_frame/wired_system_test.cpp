// The exports over the parts DIZInit really wires together: the canonical
// layer and the pass-through post-processor, with a simulated controller.
#include <gtest/gtest.h>

#include <cstring>

#include "diz.h"
#include "diz/api/cnc_system.h"
#include "diz/api/utf16_text.h"
#include "diz/core/nml_interface.h"
#include "test_doubles.h"

using namespace diz;
using namespace diz::test;

namespace {

// Fixture over the system DIZInit builds, with only the controller factory swapped for the
// simulated driver.
class WiredSystem : public ::testing::Test {
protected:
    void SetUp() override {
        // Clears any system left by an earlier test so DIZInit builds a fresh one; TearDown clears
        // again so nothing carries into the next test.
        ReplaceCNCSystemForTests(nullptr);
        ASSERT_EQ(DIZInit(), 0);
        // Set after DIZInit, before any connect; controller stays null until a test connects.
        CNCSystem()->SetControllerFactory([this](int) {
            auto sim = std::make_unique<TSimController>();
            controller = sim.get();
            return sim;
        });
    }
    void TearDown() override { ReplaceCNCSystemForTests(nullptr); }

    // The record is zeroed first so fields the export leaves unwritten read as 0; a failing export
    // is flagged without stopping the test.
    TNMLCommandRecord LastCommand() {
        TNMLCommandRecord r;
        std::memset(&r, 0, sizeof r);
        EXPECT_EQ(DIZGetLastNMLCommand(&r), 0);
        return r;
    }

    TSimController* controller = nullptr;
};

TEST_F(WiredSystem, EstopReachesThePostProcessorAsADirectCommand) {
    ASSERT_EQ(DIZEstop(), 0);
    const TNMLCommandRecord r = LastCommand();
    // The unary plus makes narrow integer fields compare and print as int.
    EXPECT_EQ(+r.ComCode, 10);
    EXPECT_EQ(+r.ID.GCid, -1);
    EXPECT_EQ(+r.ID.ComOptions, 2);
    EXPECT_GT(+r.ID.NMLid, 0);
    ASSERT_EQ(DIZResetEstopPin(1), 0);
    EXPECT_EQ(+LastCommand().ComCode, 9);
}

TEST_F(WiredSystem, BaseFrequenciesNeedAnOpenController) {
    // Before any connect the export refuses with 3; the same call is accepted once the controller
    // is open.
    EXPECT_EQ(DIZSetBaseFrequencies(75, 20, 0, 0), 3);
    ASSERT_EQ(DIZConnectToHardware(3, 0), 0);
    ASSERT_EQ(DIZSetBaseFrequencies(75, 20, 1, 0), 0);
    const TNMLCommandRecord r = LastCommand();
    EXPECT_EQ(+r.ComCode, 43);
    EXPECT_EQ(+r.Index, 75);
    EXPECT_EQ(+r.SpindleSpeed, 50);
    EXPECT_EQ(+r.Turn, 1);
}

TEST_F(WiredSystem, ProgramMessagesInTheStatus) {
    ASSERT_EQ(DIZConnectToHardware(5, 0), 0);
    TNMLInterface* layer = CNCSystem()->NML().Layer();
    ASSERT_NE(layer, nullptr);
    layer->PROGRAM_MESSAGE_STOP("Change to the 3 mm cutter", TNMLid{0, -1, 0, 1});
    layer->PROGRAM_MESSAGE_STOP("Clamp the stock", TNMLid{0, -1, 0, 1});
    THardwareStatusStructure status;
    std::memset(&status, 0, sizeof status);
    // With two stop messages queued, wait code 30001 shows the second one, 30002 gives "No
    // Message" and 0 gives "No Error".
    controller->view.IsWaitingFor = 30001;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(Utf16ToUtf8(status.StatMessage), "Clamp the stock");
    controller->view.IsWaitingFor = 30002;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(Utf16ToUtf8(status.StatMessage), "No Message");
    controller->view.IsWaitingFor = 0;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(Utf16ToUtf8(status.StatMessage), "No Error");
}

TEST_F(WiredSystem, StatusPositionsInProgramUnits) {
    ASSERT_EQ(DIZConnectToHardware(3, 0), 0);
    TConfigurationStructure config;
    std::memset(&config, 0, sizeof config);
    config.NumberOfAxes = 3;
    for (int i = 0; i < 3; ++i) {
        config.StepsPerMM[i] = 100;
        config.MaxVelocityMM[i] = 50;
        config.MaxAccelerationMM[i] = 100;
    }
    ASSERT_EQ(CNCAPIInit(&config), 0);
    // At 100 steps per mm, 2540 steps is 25.4 mm and -100 is -1 mm; after USE_LENGTH_UNITS(1)
    // Position is in program units, so 25.4 mm reads 1.0.
    controller->view.Positions = {2540, 0, -100, 0, 0, 0, 0, 0, 0};
    CNCSystem()->NML().Layer()->USE_LENGTH_UNITS(1, TNMLid{0, -1, 0, 1});
    THardwareStatusStructure status;
    std::memset(&status, 0, sizeof status);
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_DOUBLE_EQ(status.PositionMM[0], 25.4);
    EXPECT_DOUBLE_EQ(status.Position[0], 1.0);
    EXPECT_DOUBLE_EQ(status.PositionMM[2], -1.0);
}

} // namespace
