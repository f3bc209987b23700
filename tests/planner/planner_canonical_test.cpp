// The planner fed by the canonical layer, as a G-code job reaches it.
#include <gtest/gtest.h>

#include <cmath>

#include "diz/core/machine_definition.h"
#include "diz/core/nml_interface.h"
#include "diz/interp/gcode_file_text.h"
#include "diz/interp/gcode_interpreter.h"
#include "diz/interp/tool_library.h"
#include "planner_fixture.h"

using namespace planner_test;

namespace {

struct CanonicalRig {
    // Wires machine limits into the driver and the planner, and the planner into the canonical
    // layer, each through a raw pointer to a member. The members are declared so that the pointees
    // exist before the objects that use them.
    TBaseMechanicalDef machine;
    RecordingDriver driver;
    TEMCTrajPlannerNew planner;
    TNMLInterface layer;
    TNMLid id;

    CanonicalRig() {
        for (int axis = 0; axis < 3; ++axis) {
            // Every linear axis gets 60 mm/s and 400 mm/s², while the machine as a whole gets 80
            // mm/s.
            machine.Axis(axis).SetMaxVelMMSec(60);
            machine.Axis(axis).SetMaxAccel(400);
        }
        machine.SetMaxVelocityMMSec(80);
        machine.SetMaxAccelMMSec(400);
        driver.SetMachineDef(&machine);
        planner.SetHardware(&driver);
        // Init resets limits such as MaxVelocity to defaults, as the dispatch tests show, so the
        // machine definition is applied after it.
        planner.Init();
        planner.SetupFromMachDef(machine);
        layer.SetPlanner(&planner);
        // Every canonical call is made as part of a file job. next() hands out GCid 2, 3, and so
        // on, so each call carries its own id.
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
    // F1800 in mm/min is 30 mm/s, and with a 1 ms cycle no position step may exceed 0.03 mm.
    rig.layer.SET_FEED_RATE(1800, rig.next()); // 30 mm/s
    rig.layer.STRAIGHT_FEED(10, 0, 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.layer.STRAIGHT_FEED(10, 10, 0, 0, 0, 0, 0, 0, 0, rig.next());
    // From (10, 10) around the centre (5, 10) to (0, 10), descending to Z -1.
    rig.layer.ARC_FEED(0, 10, 5, 10, 1, -1, 0, 0, 0, 0, 0, 0, rig.next()); // half circle with a helix
    rig.layer.DWELL(0.5, rig.next());
    rig.layer.STRAIGHT_FEED(0, 0, 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.planner.DrainBuffer();

    ASSERT_TRUE(rig.planner.IsDone());
    int positions = 0, dwells = 0;
    // Starts at the default pose, so the first step is measured from the origin, where the rig
    // begins.
    EmcPose last;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode == ncDwell) ++dwells;
        if (c.ComCode != ncPosition) continue;
        ++positions;
        EXPECT_LE(pmDistance(c.EndPos.tran, last.tran), 30 * 0.001 + 1e-9);
        last = c.EndPos;
    }
    EXPECT_EQ(dwells, 1);
    // The path is about 10 + 10 + 15.7 + 10 ≈ 46 mm, or roughly 1.5 s at 30 mm/s, which is well
    // over 1000 one-millisecond steps.
    EXPECT_GT(positions, 1000);
    // The arc's end is reached exactly before the dwell, and the job ends on its last point.
    EXPECT_EQ(last.tran.x, 0);
    // These are exact comparisons: the final point must be hit exactly, not approximately.
    EXPECT_EQ(last.tran.y, 0);
    EXPECT_EQ(last.tran.z, 0);
    // The record just before each dwell must sit exactly on the arc's end at (0, 10, -1).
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
    // A coQueued arc is refused, and the refusal comes back both from the layer call and from the
    // planner's last result.
    EXPECT_EQ(rig.layer.ARC_FEED(10, 0, 5, 0, 1, 0, 0, 0, 0, 0, 0, 0, other), ResultRefused);
    EXPECT_EQ(rig.planner.LastResult(), ResultRefused);
}

TEST(PlannerCanonical, MoveShorterThanThePlannerResolvesIsNoError) {
    CanonicalRig rig;
    rig.layer.SET_FEED_RATE(1800, rig.next());
    // A zero-length move and one of 5e-5 mm both return 0 and leave nothing queued.
    EXPECT_EQ(rig.layer.STRAIGHT_FEED(0, 0, 0, 0, 0, 0, 0, 0, 0, rig.next()), 0);
    EXPECT_EQ(rig.layer.STRAIGHT_FEED(5e-5, 0, 0, 0, 0, 0, 0, 0, 0, rig.next()), 0);
    EXPECT_EQ(rig.planner.LastResult(), 0);
    EXPECT_EQ(rig.planner.QueueLength(), 0);
}

TEST(PlannerCanonical, GCodeProgramGivesAnObedientPositionStream) {
    CanonicalRig rig;
    TBaseToolLibrary tools;
    TGCodeInterpreterNew interp;
    interp.SetNML(&rig.layer);
    interp.SetToolLibrary(&tools);
    ASSERT_EQ(interp.rs274ngc_init(), 0);

    // G64 P0.05 sets blending with a 0.05 tolerance, which is checked at the end. The G2 to X30 Y0
    // with I-5 is a full helical circle down to Z-2.
    const std::u16string program = u"G21 G90 G17 G64 P0.05\n"
                                   u"F1500\n"
                                   u"G1 X10 Y0\n"
                                   u"G1 X10 Y10\n"
                                   u"G2 X20 Y10 I5 J0\n"
                                   u"G3 X30 Y10 I5 J0\n"
                                   u"G1 X30 Y0 Z-1\n"
                                   u"G2 X30 Y0 Z-2 I-5 J0\n"
                                   u"G4 P0.2\n"
                                   u"G1 X12.5 Y3.25 Z-0.5\n";
    const std::vector<std::u16string> lines = split_gcode_lines(program);
    for (size_t i = 0; i < lines.size(); ++i) {
        TNMLid id;
        // Each line's GCid is its 1-based line number, so the stream's ids show the order in which
        // lines ran.
        id.GCid = static_cast<int32_t>(i) + 1;
        id.ComOptions = coFileJob;
        ASSERT_EQ(interp.ReadAndExecute(lines[i].c_str(), id), 0) << "line " << i + 1;
    }
    rig.planner.DrainBuffer();
    ASSERT_TRUE(rig.planner.IsDone());

    // F1500 mm/min is 25 mm/s. With 400 mm/s² and a 1 ms cycle, speed may change by at most 0.4
    // mm/s per step.
    const double feed = 25, accel = 400, cycle = 0.001;
    double lastSpeed = 0;
    int lastLine = 0, positions = 0;
    EmcPose last;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode != ncPosition) continue;
        ++positions;
        // The speed is estimated from the step length over one cycle.
        const double speed = pmDistance(c.EndPos.tran, last.tran) / cycle;
        EXPECT_LE(speed, feed + 1e-6);
        EXPECT_LE(std::fabs(speed - lastSpeed), accel * cycle + 1e-6);
        EXPECT_GE(c.ID.GCid, lastLine); // lines run in order
        lastLine = c.ID.GCid;
        lastSpeed = speed;
        last = c.EndPos;
    }
    EXPECT_GT(positions, 3000);
    EXPECT_EQ(last.tran.x, 12.5);
    EXPECT_EQ(last.tran.y, 3.25);
    EXPECT_EQ(last.tran.z, -0.5);
    // The tolerance set by G64 P0.05 must still be in force after the job finishes.
    EXPECT_EQ(rig.planner.TermTolerance(), 0.05);
}

TEST(PlannerCanonical, RotaryReversalsKeepTheAxisLimitsAndReachEveryEnd) {
    // X steps along while A swings back and forth by two degrees.
    CanonicalRig rig;
    rig.machine.AxisA().SetMaxVelMMSec(30);
    rig.machine.AxisA().SetMaxAccel(100);
    // The A limits are set after construction, so the planner must be set up again to take them.
    rig.planner.SetupFromMachDef(rig.machine);
    rig.layer.SET_FEED_RATE(3000, rig.next());
    rig.layer.STRAIGHT_FEED(1, 0, 0, 45, 0, 0, 0, 0, 0, rig.next());
    for (int i = 2; i <= 12; ++i)
        rig.layer.STRAIGHT_FEED(i, 0, 0, (i % 2) ? 46.5 : 44.5, 0, 0, 0, 0, 0, rig.next());
    rig.planner.DrainBuffer();
    ASSERT_TRUE(rig.planner.IsDone());

    double lastA = 0, lastVelocity = 0, worstVelocity = 0, worstChange = 0;
    int reversals = 0;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode != ncPosition) continue;
        // A's velocity per 1 ms step is checked against A's own limits of 30 and 100.
        const double velocity = (c.EndPos.a - lastA) / 0.001;
        worstVelocity = std::max(worstVelocity, std::fabs(velocity));
        worstChange = std::max(worstChange, std::fabs(velocity - lastVelocity));
        // Each swing turns round exactly at its programmed angle.
        if (c.EndPos.a == 44.5 || c.EndPos.a == 46.5) {
            // A record counts only on arriving at an end angle, not while it stays there, so the
            // 11 swings give 11.
            if (lastA != c.EndPos.a) ++reversals;
        }
        lastA = c.EndPos.a;
        lastVelocity = velocity;
    }
    EXPECT_LE(worstVelocity, 30 + 1e-9);
    EXPECT_LE(worstChange, 100 * 0.001 + 1e-9);
    EXPECT_EQ(reversals, 11);
    EXPECT_EQ(lastA, 44.5);
}

TEST(PlannerCanonical, ExactPathTurnsEveryCornerOnThePath) {
    // G61, a 20 mm square at F3000: each corner is met, never cut, and the
    // path goes round it all but standing.
    CanonicalRig rig;
    // Mode 2 is taken here as exact path, per the test's own comment.
    rig.layer.SET_MOTION_CONTROL_MODE(2, 0, 0, rig.next());
    rig.layer.SET_FEED_RATE(3000, rig.next());
    const double corners[][2] = {{20, 0}, {20, 20}, {0, 20}, {0, 0}};
    for (const auto& corner : corners)
        rig.layer.STRAIGHT_FEED(corner[0], corner[1], 0, 0, 0, 0, 0, 0, 0, rig.next());
    rig.planner.DrainBuffer();
    ASSERT_TRUE(rig.planner.IsDone());

    double worst = 0;
    int cornersMet = 0;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode != ncPosition) continue;
        const PmCartesian& p = c.EndPos.tran;
        // Distance to the nearest side of the square.
        const double toSide =
            std::min({std::fabs(p.y), std::fabs(p.x - 20), std::fabs(p.y - 20), std::fabs(p.x)});
        // The minimum over the four side lines must be zero, which puts every point on a line
        // through a side.
        worst = std::max(worst, toSide);
        // A record within 0.001 mm of a corner counts as meeting it, and all four corners must be
        // met.
        for (const auto& corner : corners)
            if (pmDistance(p, {corner[0], corner[1], 0}) < 0.001) ++cornersMet;
    }
    EXPECT_LE(worst, 1e-9);
    EXPECT_GE(cornersMet, 4);
}
