// The planner fed by the canonical layer, as a G-code job reaches it.
#include <gtest/gtest.h>

#include <cmath>

#include "diz/core/machine_definition.h"
#include "diz/core/nml_interface.h"
#include "planner_fixture.h"

using namespace planner_test;

namespace {

struct CanonicalRig {
    TBaseMechanicalDef machine;
    RecordingDriver driver;
    TEMCTrajPlannerNew planner;
    TNMLInterface layer;
    TNMLid id;

    CanonicalRig() {
        for (int axis = 0; axis < 3; ++axis) {
            machine.Axis(axis).SetMaxVelMMSec(60);
            machine.Axis(axis).SetMaxAccel(400);
        }
        machine.SetMaxVelocityMMSec(80);
        machine.SetMaxAccelMMSec(400);
        driver.SetMachineDef(&machine);
        planner.SetHardware(&driver);
        planner.Init();
        planner.SetupFromMachDef(machine);
        layer.SetPlanner(&planner);
        id.ComOptions = coFileJob;
        id.GCid = 1;
    }
    TNMLid next() {
        ++id.GCid;
        return id;
    }
};

} // namespace

TEST(PlannerCanonical, FileJobBecomesAnExactPositionStream) {
    CanonicalRig rig;
    rig.layer.SET_FEED_RATE(1800, rig.next()); // 30 mm/s
    rig.layer.STRAIGHT_FEED(10, 0, 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.layer.STRAIGHT_FEED(10, 10, 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.layer.ARC_FEED(0, 10, 5, 10, 1, -1, 0, 0, 0, 0, 0, 0, rig.next()); // half circle with a helix
    rig.layer.DWELL(0.5, rig.next());
    rig.layer.STRAIGHT_FEED(0, 0, 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.planner.DrainBuffer();

    ASSERT_TRUE(rig.planner.IsDone());
    int positions = 0, dwells = 0;
    EmcPose last;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode == ncDwell) ++dwells;
        if (c.ComCode != ncPosition) continue;
        ++positions;
        EXPECT_LE(pmDistance(c.EndPos.tran, last.tran), 30 * 0.001 + 1e-9);
        last = c.EndPos;
    }
    EXPECT_EQ(dwells, 1);
    EXPECT_GT(positions, 1000);
    // The arc's end is reached exactly before the dwell, and the job ends on its last point.
    EXPECT_EQ(last.tran.x, 0);
    EXPECT_EQ(last.tran.y, 0);
    EXPECT_EQ(last.tran.z, 0);
    for (size_t i = 1; i < rig.driver.sent.size(); ++i) {
        if (rig.driver.sent[i].ComCode != ncDwell) continue;
        const EmcPose& before = rig.driver.sent[i - 1].EndPos;
        EXPECT_EQ(before.tran.x, 0);
        EXPECT_EQ(before.tran.y, 10);
        EXPECT_EQ(before.tran.z, -1);
    }
}

TEST(PlannerCanonical, RefusalReachesTheCaller) {
    CanonicalRig rig;
    rig.layer.SET_FEED_RATE(1800, rig.next());
    TNMLid other = rig.next();
    other.ComOptions = coQueued; // an arc that is not part of a file job
    EXPECT_EQ(rig.layer.ARC_FEED(10, 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, other), tpRefused);
    EXPECT_EQ(rig.planner.LastResult(), tpRefused);
}
