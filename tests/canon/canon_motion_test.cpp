// Straight moves, arcs and the program end.
#include <cmath>
#include <numbers>

#include "canon_fixture.h"

namespace diz::test {
namespace {

using CanonMotion = CanonTest;

// One row of inputs (probe state, G53 suspension, incoming options, X, U and W) followed by the
// expected code, command type, outgoing options and axis mask.
struct LineCase {
    const char* name;
    bool probing;
    bool suspended;
    int32_t options;
    double x, u, w;
    int32_t code, type, optionsOut, mask;
};

// The mask bits are X 1, U 64 and W 256, so X plus W gives 257; code 72 appears whenever U or W
// moves and 32 otherwise. File jobs leave with options 3 and type 1, but under G53 they leave with
// options 1 and type 4, and probing turns the type into 5.
TEST_F(CanonMotion, CodeTypeAndMaskOfLinearMoves) {
    const LineCase cases[] = {
        {"file line", false, false, coFileJob, 5, 0, 0, 32, 1, 3, 1},
        {"queued line", false, false, coQueued, 5, 0, 0, 32, 4, 1, 1},
        {"direct line", false, false, coDirect, 5, 0, 0, 32, 4, 2, 1},
        {"U only in a file job", false, false, coFileJob, 0, 5, 0, 72, 4, 3, 64},
        {"probing file line", true, false, coFileJob, 5, 0, 0, 32, 5, 3, 1},
        {"probing U line", true, false, coFileJob, 0, 5, 0, 72, 5, 3, 64},
        {"G53 file line", false, true, coFileJob, 5, 0, 0, 32, 4, 1, 1},
        {"X and W keep all nine bits", false, false, coQueued, 5, 0, 5, 72, 4, 1, 257},
    };
    for (const LineCase& c : cases) {
        // Each case gets a new layer and post-processor, so probe and G53 state from one row can't
        // leak into the next; they share the fixture's driver and machine.
        TNMLInterface layer;
        RecordingPostProcessor pp;
        pp.SetHardware(&driver);
        layer.SetPlanner(&pp);
        if (c.probing) layer.TURN_PROBE_ON(1, Id());
        layer.SUSPEND_OFFSETS_G53(c.suspended);
        layer.STRAIGHT_FEED(c.x, 0, 0, 0, 0, 0, c.u, 0, c.w, Id(c.options, 12));
        const TNMLCommand& r = pp.sent.back();
        EXPECT_EQ(r.ComCode, c.code) << c.name;
        EXPECT_EQ(r.CommandType, c.type) << c.name;
        EXPECT_EQ(r.ID.ComOptions, c.optionsOut) << c.name;
        EXPECT_EQ(r.ID.GCid, 12) << c.name;
        EXPECT_EQ(r.AxisMask, c.mask) << c.name;
        EXPECT_EQ(r.EndPos.IsRapid, 0) << c.name;
        EXPECT_FALSE(r.Relative) << c.name;
    }
}

// With no SET_FEED_RATE yet, the feed is 60 mm/s; a move of zero length still goes out, with mask
// 0, the machine's 2000 acceleration and all deltas 0.
TEST_F(CanonMotion, FeedToTheCurrentPointUsesFeedRateAndMachineAcceleration) {
    Feed(0);
    EXPECT_EQ(Last().ComCode, 32);
    EXPECT_EQ(Last().AxisMask, 0);
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 60);
    EXPECT_DOUBLE_EQ(Last().AccMMSecSec, 2000);
    for (int i = 0; i < AxisCount; ++i)
        EXPECT_EQ(Last().DeltaPos[i], 0);
}

TEST_F(CanonMotion, VelocityAndAccelerationOfStraightMoves) {
    // 600 per minute divided by 60 gives 10 mm/s.
    nml.SET_FEED_RATE(600, Id()); // 10 mm/s
    machine.Axis(axY).SetMaxAccel(700);
    Feed(30, 40);
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 10);
    // Y moves and its 700 is below X's 1000, so the move takes 700.
    EXPECT_DOUBLE_EQ(Last().AccMMSecSec, 700);
    nml.STRAIGHT_TRAVERSE(60, 80, 0, 0, 0, 0, 0, 0, 0, Id());
    // 50 mm limited by the 0.4 s the Y axis needs.
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 125);
    EXPECT_DOUBLE_EQ(Last().DeltaPos.tran.y, 40);

    machine.Axis(axA).SetMaxVelMMSec(20);
    machine.Axis(axA).SetMaxAccel(300);
    nml.STRAIGHT_TRAVERSE(60, 80, 0, 100, 0, 0, 0, 0, 0, Id());
    // Moving A to 100 at A's limit of 20 sets the velocity to 20, and A's 300 sets the
    // acceleration.
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 20) << "rotary group";
    EXPECT_DOUBLE_EQ(Last().AccMMSecSec, 300);
}

// A is limited to 20 with 300 acceleration, the angular feed is 5 and the linear feed is 10 mm/s.
// Mixed: 30 mm of X over the 100/20 = 5 s that A needs gives 6. A alone uses the angular feed, or
// A's 20 on a rapid. U alone uses the angular feed, or U's 100 on a rapid, under the machine's
// 2000 acceleration.
TEST_F(CanonMotion, VelocityGroups) {
    struct Case {
        const char* name;
        double x, a, u;
        bool rapid, suspended;
        double vel, acc;
    } cases[] = {
        {"linear", 30, 0, 0, false, false, 10, 1000},
        {"mixed: A sets the time", 30, 100, 0, false, false, 6, 300},
        {"mixed rapid", 30, 100, 0, true, false, 6, 300},
        {"rotary: angular feed", 0, 100, 0, false, false, 5, 300},
        {"rotary rapid", 0, 100, 0, true, false, 20, 300},
        {"U, V, W: angular feed", 0, 0, 40, false, false, 5, 2000},
        {"U, V, W rapid", 0, 0, 40, true, false, 100, 2000},
        {"U under G53 counts as linear", 0, 0, 40, false, true, 10, 2000},
    };
    machine.Axis(axA).SetMaxVelMMSec(20);
    machine.Axis(axA).SetMaxAccel(300);
    // The U, V and W rows still expect 2000, which shows this 50 is not used.
    machine.Axis(axU).SetMaxAccel(50); // U, V and W never lower the acceleration
    for (const Case& c : cases) {
        TNMLInterface layer;
        RecordingPostProcessor pp;
        pp.SetHardware(&driver);
        layer.SetPlanner(&pp);
        layer.SET_FEED_RATE(600, Id());
        // Status() is written directly so the angular feed can be set without a G-code call.
        layer.Status().fCurrentAngularFeedRate = 5;
        layer.SUSPEND_OFFSETS_G53(c.suspended);
        if (c.rapid)
            layer.STRAIGHT_TRAVERSE(c.x, 0, 0, c.a, 0, 0, c.u, 0, 0, Id());
        else
            layer.STRAIGHT_FEED(c.x, 0, 0, c.a, 0, 0, c.u, 0, 0, Id());
        EXPECT_DOUBLE_EQ(pp.sent.back().FeedMMSec, c.vel) << c.name;
        EXPECT_DOUBLE_EQ(pp.sent.back().AccMMSecSec, c.acc) << c.name;
    }
}

TEST_F(CanonMotion, ZeroFeedsAndAccelerationsNeverReachTheQueue) {
    // The comment shows SET_FEED_RATE(0) also leaves the angular feed at 0, yet the A move below
    // still gets a positive feed.
    nml.SET_FEED_RATE(0, Id()); // angular feed 0
    nml.STRAIGHT_FEED(0, 0, 0, 90, 0, 0, 0, 0, 0, Id());
    EXPECT_GT(Last().FeedMMSec, 0);
    nml.STRAIGHT_FEED(0, 0, 0, 90, 0, 0, 5, 0, 0, Id());
    EXPECT_GT(Last().FeedMMSec, 0) << "U, V and W move at the angular feed";

    // Zeroing the machine acceleration and X's velocity and acceleration must still give a
    // positive, finite feed and a positive acceleration.
    machine.SetMaxAccelMMSec(0);
    machine.Axis(axX).SetMaxVelMMSec(0);
    machine.Axis(axX).SetMaxAccel(0);
    nml.STRAIGHT_TRAVERSE(10, 0, 0, 90, 0, 0, 5, 0, 0, Id());
    EXPECT_GT(Last().FeedMMSec, 0);
    EXPECT_TRUE(std::isfinite(Last().FeedMMSec));
    EXPECT_GT(Last().AccMMSecSec, 0);
    // Step moves are not given substitute values: a zero feed or a zero acceleration is refused.
    EXPECT_EQ(nml.STRAIGHT_MASKED_FEED_STEPS(0, 100, 1, TAxes{5}, Id(), false), ResultRefused);
    EXPECT_EQ(nml.STRAIGHT_MASKED_FEED_STEPS(100, 0, 1, TAxes{5}, Id(), false), ResultRefused);
}

// With no machine definition the layer falls back to a feed of 1.0 and an acceleration of 1000,
// whatever feed rate was set.
TEST_F(CanonMotion, WithoutAMachineDefinitionMovesUseFixedValues) {
    driver.SetMachineDef(nullptr);
    Feed(10);
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 1.0);
    EXPECT_DOUBLE_EQ(Last().AccMMSecSec, 1000);
}

// Mask 1 moves only X: 106 is the given 5 plus the 100 origin plus 1 from the tool offset call; Y,
// outside the mask, stays at 0 and does not pick up its 200 origin.
TEST_F(CanonMotion, MaskedFeeds) {
    nml.SET_ORIGIN_OFFSETS(100, 200, 0, 0, 0, 0, 0, 0, 0, Id());
    nml.USE_TOOL_LENGTH_OFFSET(0, 1);
    nml.STRAIGHT_MASKED_FEED(1, 5, 7, 9, 0, 0, 0, 0, 0, 0, Id(), false);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 106);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 0) << "axes outside the mask stay";
    EXPECT_EQ(Last().AxisMask, 1);

    // Relative: the given distance from the end point, origins not added again.
    nml.STRAIGHT_MASKED_FEED(1, 5, 7, 0, 0, 0, 0, 0, 0, 0, Id(), true);
    // 106 plus 5 gives 111.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 111);
    nml.STRAIGHT_MASKED_FEED(3, -1, 2, 0, 0, 0, 0, 0, 0, 0, Id(), true);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 110);
    // Mask 3 moves X by -1 (111 to 110) and Y by 2 (0 to 2); the record itself is absolute, so
    // Relative stays false.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 2);
    EXPECT_FALSE(Last().Relative);

    nml.STRAIGHT_MASKED_FEED_ABS_MM(2, 5, 7, 0, 0, 0, 0, 0, 0, 0, Id(), false);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 110);
    // The _ABS_MM form sets Y to 7 exactly, without the 200 origin; X is outside mask 2 and stays
    // at 110.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 7);
    nml.STRAIGHT_MASKED_FEED_ABS_MM(2, 0, 3, 0, 0, 0, 0, 0, 0, 0, Id(), true);
    // Relative in the _ABS_MM form adds 3 to the 7 already there.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 10);

    nml.USE_LENGTH_UNITS(1, Id());
    nml.STRAIGHT_MASKED_FEED(4, 0, 0, 1, 0, 0, 0, 0, 0, 0, Id(), true);
    // After USE_LENGTH_UNITS(1) a relative Z of 1 becomes 25.4 mm.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 25.4);
}

// Mask 5 keeps X and Z from the given positions and zeroes Y and A; feed and acceleration pass
// through as given, the record stays relative, and the layer's end point does not move.
TEST_F(CanonMotion, StepMovesCarryStepsAndLeaveTheEndPoint) {
    const TAxes pos{100, 200, 300, 400, 0, 0, 0, 0, 0};
    nml.STRAIGHT_MASKED_FEED_STEPS(5000, 20000, 5, pos, Id(coDirect), true);
    EXPECT_EQ(Last().ComCode, 71);
    EXPECT_EQ(Last().CommandType, 4);
    EXPECT_EQ(Last().Axes, (TAxes{100, 0, 300, 0, 0, 0, 0, 0, 0}));
    EXPECT_EQ(Last().FeedMMSec, 5000);
    EXPECT_EQ(Last().AccMMSecSec, 20000);
    EXPECT_TRUE(Last().Relative);
    EXPECT_EQ(Last().AxisMask, 5);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_EQ(end.x, 0);
}

TEST_F(CanonMotion, MovesWithoutAnEndPositionAreNotQueued) {
    const TAxes pos{100};
    // Options 1, 3 and 5 each refuse both a step move and RESTORE_POSITION, and nothing reaches
    // the post-processor.
    for (int32_t options : {1, 3, 5}) {
        EXPECT_EQ(nml.STRAIGHT_MASKED_FEED_STEPS(5000, 20000, 1, pos, Id(options), false), ResultRefused);
        EXPECT_EQ(nml.RESTORE_POSITION(10, 7, Id(options)), ResultRefused);
    }
    EXPECT_TRUE(planner.sent.empty());
    // With coCheckOnly the same step move is accepted and sent.
    EXPECT_EQ(nml.STRAIGHT_MASKED_FEED_STEPS(5000, 20000, 1, pos, Id(coCheckOnly), false), 0);
    EXPECT_EQ(Last().ComCode, 71);
}

// The sweep shows in the velocity when a slow A axis sets the time.
void ArcWithSlowA(TBaseMechanicalDef& machine, TNMLInterface& nml, int32_t rotation, double endX,
                  double endY) {
    // At 1 per second, A needs 100 s to reach 100, so the arc's feed is its length divided by 100.
    machine.Axis(axA).SetMaxVelMMSec(1);
    nml.ARC_FEED(endX, endY, 0, 0, rotation, 0, 100, 0, 0, 0, 0, 0, TNMLid{0, -1, 0, coFileJob});
}

// Each arc starts at (10, 0) around the origin, so its radius is 10. Turn is one less than a
// positive rotation (1 gives 0, 3 gives 2) and -1 stays -1; the feed uses only the sweep, so
// rotation 3 gives the same feed as a quarter circle, 10·π/2/100 ≈ 0.157.
TEST_F(CanonMotion, ArcSweepAndTurns) {
    struct Case {
        int32_t rotation;
        double endX, endY;
        double sweep;
        int32_t turn;
    } cases[] = {
        {1, 10, 0, 2 * std::numbers::pi, 0},      // full circle
        {-1, 0, -10, std::numbers::pi / 2, -1},   // clockwise quarter
        {1, 0, -10, 3 * std::numbers::pi / 2, 0}, // the long way round
        {3, 0, 10, std::numbers::pi / 2, 2},
    };
    for (const Case& c : cases) {
        TNMLInterface layer;
        RecordingPostProcessor pp;
        pp.SetHardware(&driver);
        layer.SetPlanner(&pp);
        // The lead-in line puts the arc's start at (10, 0).
        layer.STRAIGHT_FEED(10, 0, 0, 0, 0, 0, 0, 0, 0, Id());
        ArcWithSlowA(machine, layer, c.rotation, c.endX, c.endY);
        const TNMLCommand& r = pp.sent.back();
        EXPECT_EQ(r.ComCode, 63);
        EXPECT_EQ(r.CommandType, 3);
        EXPECT_EQ(r.Turn, c.turn) << c.rotation;
        // length 10 * sweep over the 100 s that A needs
        EXPECT_NEAR(r.FeedMMSec, 10 * c.sweep / 100, 1e-9) << c.rotation;
        EXPECT_DOUBLE_EQ(r.EndPos.tran.x, c.endX);
        EXPECT_DOUBLE_EQ(r.EndPos.a, 100);
        EXPECT_EQ(r.Normal.z, 1);
        EXPECT_EQ(r.Center.x, 0);
        TNMLPos end;
        layer.GetEndpointWithOffsets(end);
        // The layer's end point takes the arc's end, here y.
        EXPECT_DOUBLE_EQ(end.y, c.endY);
    }
}

// A full circle from (10, 0) around the origin reaches x -10 and y 10, and the extents take in
// both even though neither is an end point.
TEST_F(CanonMotion, ArcWidensExtentsAndTakesThePlane) {
    Feed(10);
    nml.SELECT_PLANE(1, Id());
    nml.ARC_FEED(10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_EQ(nml.CutExtents().Axis[axX].Min, -10);
    EXPECT_EQ(nml.CutExtents().Axis[axY].Max, 10);

    machine.Axis(axY).SetMaxAccel(400);
    machine.Axis(axZ).SetMaxAccel(300);
    nml.SELECT_PLANE(2, Id()); // Y Z, helix along X
    // In plane 2 the first pair maps to Y 0 and Z 5, the centre pair to Y 0 and Z 2.5, and the
    // sixth argument, 10, is the X end of the helix.
    nml.ARC_FEED(0, 5, 0, 2.5, 1, 10, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_EQ(Last().Normal.x, 1);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 0);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 10);
    EXPECT_DOUBLE_EQ(Last().Center.x, 10) << "centre on the end's helix coordinate";
    // The lowest limit among the moving axes is Z's 300, below Y's 400 and X's 1000.
    EXPECT_DOUBLE_EQ(Last().AccMMSecSec, 300);

    const size_t before = planner.sent.size();
    // Plane 7 is not one the layer maps: the arc returns 0 yet sends nothing.
    nml.SELECT_PLANE(7, Id());
    EXPECT_EQ(nml.ARC_FEED(1, 1, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id()), 0);
    EXPECT_EQ(planner.sent.size(), before);
}

// Rotation 0 turns the arc into a rapid straight line; in plane 3 the first end value, 4, goes to
// Z and the second, 6, to X, giving mask 5.
TEST_F(CanonMotion, ArcWithoutRotationIsARapidLine) {
    Feed(10);
    nml.SELECT_PLANE(3, Id());
    nml.ARC_FEED(4, 6, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_EQ(Last().ComCode, 32);
    EXPECT_EQ(Last().EndPos.IsRapid, 1);
    EXPECT_EQ(Last().AxisMask, 5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 4);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 6);
}

TEST_F(CanonMotion, ArcWhileOffsetsAreSuspended) {
    Feed(10);
    nml.SUSPEND_OFFSETS_G53(true);
    // The arc must use exactly one new id, so the record's id is the previous one plus one.
    const int32_t before = nml.LastNMLid();
    nml.ARC_FEED(-10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id(coFileJob));
    // Under G53 the arc goes out as type 6 and its file-job options come out as 1.
    EXPECT_EQ(Last().CommandType, 6);
    EXPECT_EQ(Last().ID.ComOptions, 1);
    EXPECT_EQ(Last().ID.NMLid, before + 1);
}

// The origin of 100 and the axis offset of 5 both apply: the line ends at 115, the arc ends at -10
// + 105 = 95 and its centre at 0 + 105 = 105.
TEST_F(CanonMotion, ArcEndsWhereALineWithTheSameOffsetsWouldEnd) {
    nml.SET_ORIGIN_OFFSETS(100, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    nml.SET_AXIS_OFFSETS(5, 0, 0, 0, 0, 0, 0, 0, 0, 1, Id());
    Feed(10);
    nml.ARC_FEED(-10, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 95);
    EXPECT_DOUBLE_EQ(Last().Center.x, 105);
}

TEST_F(CanonMotion, ArcWithoutRadiusIsRefused) {
    const size_t before = planner.sent.size();
    // Start, end and centre all sit at the origin, so the radius is 0 and the arc is refused
    // without sending anything.
    EXPECT_EQ(nml.ARC_FEED(0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, Id()), ResultRefused);
    EXPECT_EQ(planner.sent.size(), before);
}

TEST_F(CanonMotion, ProgramEndStandsOnTheEndPointAndReportsExtentsInSteps) {
    // The reversal from -3 to +10 adds X's 0.05 backlash, so the line ends at 10.05.
    machine.Axis(axX).SetBacklashMM(0.05);
    Feed(-3);
    Feed(10, 20);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 10.05);
    // PROGRAM_END first sends a move back to the true end point of 10, and afterwards BacklashMM
    // reads 0.05 again.
    nml.PROGRAM_END(Id());
    ASSERT_GE(planner.sent.size(), 2u);
    const TNMLCommand& move = planner.sent[planner.sent.size() - 2];
    EXPECT_EQ(move.ComCode, 32);
    EXPECT_DOUBLE_EQ(move.EndPos.tran.x, 10);
    EXPECT_DOUBLE_EQ(machine.Axis(axX).BacklashMM(), 0.05) << "backlash restored";
    EXPECT_EQ(Last().ComCode, 69);
    EXPECT_EQ(Last().CommandType, 7);
    // The extents go out in steps at 100 per mm: X min -3 gives -300, X max 10 gives 1000 and Y 20
    // gives 2000.
    EXPECT_EQ(Last().StartAxes[axX], -300);
    EXPECT_EQ(Last().Axes[axX], 1000);
    EXPECT_EQ(Last().Axes[axY], 2000);
    // X spans -3 to 10: width 13, mid (-3 + 10) / 2 = 3.5.
    EXPECT_DOUBLE_EQ(nml.CutExtents().Axis[axX].Width, 13);
    EXPECT_DOUBLE_EQ(nml.CutExtents().Axis[axX].Mid, 3.5);
}

TEST_F(CanonMotion, ProgramEndSaturatesStepsThatDoNotFit) {
    // At 100 steps per mm, 1e9 mm is far beyond int32, so the step values are clamped to INT32_MAX
    // and INT32_MIN.
    Feed(1e9, -1e9);
    nml.PROGRAM_END(Id());
    EXPECT_EQ(Last().Axes[axX], INT32_MAX);
    EXPECT_EQ(Last().StartAxes[axY], INT32_MIN);
}

TEST_F(CanonMotion, ProgramEndNeedsADefinition) {
    // With no machine definition there is no steps-per-mm value, and PROGRAM_END sends nothing.
    driver.SetMachineDef(nullptr);
    nml.PROGRAM_END(Id());
    EXPECT_TRUE(planner.sent.empty());
}

} // namespace
} // namespace diz::test
