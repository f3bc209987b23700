// What reaches the driver when the canonical layer feeds the segment planner.
#include "canon_fixture.h"
#include "diz/core/traj_planner.h"

namespace diz::test {
namespace {

// Uses the real TEMCTrajPlannerNew in place of the recorder, so the checks are on what reaches the
// driver; Init and SetupFromMachDef run before the layer is attached.
class CanonToPlanner : public ::testing::Test {
protected:
    CanonToPlanner() {
        for (int i = 0; i < AxisCount; ++i) {
            machine.Axis(i).SetMaxVelMMSec(100);
            machine.Axis(i).SetMaxAccel(1000);
        }
        driver.SetMachineDef(&machine);
        planner.SetHardware(&driver);
        planner.Init();
        planner.SetupFromMachDef(machine);
        nml.SetPlanner(&planner);
    }

    TBaseMechanicalDef machine;
    RecordingDriver driver;
    TEMCTrajPlannerNew planner;
    TNMLInterface nml;
};

TEST_F(CanonToPlanner, AWMoveKeepsItsWBitThroughTheQueue) {
    // X and W both move 5.
    nml.STRAIGHT_FEED(5, 0, 0, 0, 0, 0, 0, 0, 5, TNMLid{0, -1, 0, coQueued});
    // Forces the queued segment out to the driver.
    planner.DrainBuffer();
    ASSERT_FALSE(driver.sent.empty());
    const TNMLCommand& out = driver.sent.back();
    EXPECT_EQ(out.ComCode, 32);
    // The X and W bits, 1 + 256, must survive the planner.
    EXPECT_EQ(out.AxisMask, 257);
    EXPECT_EQ(out.EndPos.w, 5);
}

// Each round queues a file-job line and then sends ESTOP; for every option the estop, code 10,
// must arrive first. Clear empties the planner so the next round starts with nothing queued.
TEST_F(CanonToPlanner, EstopOvertakesQueuedWork) {
    for (int32_t options : {coCheckOnly, coQueued, coFileJob}) {
        driver.sent.clear();
        nml.STRAIGHT_FEED(10, 0, 0, 0, 0, 0, 0, 0, 0, TNMLid{0, 1, 0, coFileJob});
        nml.ESTOP(TNMLid{0, -1, 0, options});
        ASSERT_FALSE(driver.sent.empty()) << options;
        EXPECT_EQ(driver.sent.front().ComCode, 10) << "ahead of the queued line, options " << options;
        planner.Clear();
    }
}

} // namespace
} // namespace diz::test
