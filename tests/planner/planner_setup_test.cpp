#include <gtest/gtest.h>

#include <cmath>

#include "diz/api/cnc_system.h"
#include "diz/core/machine_definition.h"
#include "planner_fixture.h"

using namespace planner_test;

TEST(PlannerSetup, PathVelocityIsLimitedByXAndY) {
    struct Case {
        double x, y, machine, expected;
    } cases[] = {
        {30, 40, 100, 50}, // more than X and Y together: lowered, also in the definition
        {30, 40, 20, 20},  // less: kept
        {0.05, 40, 100, std::sqrt(10.0 * 10.0 + 40.0 * 40.0)}, // unusable X repaired to 10 first
    };
    for (const Case& k : cases) {
        TBaseMechanicalDef def;
        def.AxisX().SetMaxVelMMSec(k.x);
        def.AxisY().SetMaxVelMMSec(k.y);
        def.SetMaxVelocityMMSec(k.machine);
        TEMCTrajPlannerNew planner;
        planner.SetupFromMachDef(def);
        EXPECT_DOUBLE_EQ(planner.MaxVelocity(), k.expected) << k.x << " " << k.y << " " << k.machine;
        EXPECT_DOUBLE_EQ(def.MaxVelocityMMSec(), k.expected);
    }
}

TEST(PlannerSetup, VelocityLimitCapsPlannedMoves) {
    PlannerRig rig(10); // the feed asks for 50
    Program p;
    p.line({5, 0, 0});
    rig.runAndDrain(p);
    for (const TNMLCommand& c : rig.driver.sent)
        EXPECT_LE(c.EndPos.vel, 0.95 * 10 + 1e-9);
    EXPECT_EQ(rig.driver.sent.back().EndPos.tran.x, 5);
}

TEST(PlannerSetup, SystemObjectInstallsThePlannerAsPlannerOne) {
    TCNCSystem system;
    EXPECT_EQ(dynamic_cast<TEMCTrajPlannerNew*>(&system.Planner()), nullptr);
    system.SetTrajectoryPlanner(2, 0);
    EXPECT_EQ(dynamic_cast<TEMCTrajPlannerNew*>(&system.Planner()), nullptr);

    system.SetTrajectoryPlanner(1, 0);
    auto* planner = dynamic_cast<TEMCTrajPlannerNew*>(&system.Planner());
    ASSERT_NE(planner, nullptr);
    EXPECT_EQ(planner->Hardware(), &system.Hardware());
    EXPECT_DOUBLE_EQ(planner->MaxVelocity(), system.MachineDef().MaxVelocityMMSec());

    // A second request keeps the installed planner.
    system.SetTrajectoryPlanner(1, 0);
    EXPECT_EQ(&system.Planner(), planner);

    // A file destination puts the planner into draining mode.
    system.OpenHardwareBuffer(1, 0, "");
    EXPECT_TRUE(planner->FlushBuffer());
}

TEST(PlannerSetup, UnusableMachineVelocityStillLetsMovesFinish) {
    // A zero or negative machine velocity (an INI file's "3DVel" of 0, say)
    // left every planned move standing still and draining never returned.
    for (double machine : {0.0, -20.0}) {
        TBaseMechanicalDef def;
        def.SetMaxVelocityMMSec(machine);
        PlannerRig rig;
        rig.planner.SetupFromMachDef(def);
        EXPECT_EQ(rig.planner.MaxVelocity(), 1.0) << machine;
        Program p;
        p.line({0.05, 0, 0});
        rig.runAndDrain(p);
        ASSERT_TRUE(rig.planner.IsDone()) << machine;
        EXPECT_EQ(rig.driver.sent.back().EndPos.tran.x, 0.05) << machine;
    }
}
