/*
 * Tests the ring queue of trajectory segments and the position and direction helpers for queued
 * lines and arcs. Each segment is a TC_STRUCT holding line or circle coordinates for the xyz, abc
 * and uvw groups, with target set to its path length. Tests append segments, peek at them by index
 * from the head and drop them from the head, and tcqAllocate must run before any other queue call.
 * tcPosition maps progress out of target to a pose, and the direction helpers return unit tangents
 * at the start and end.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "diz/core/segment_queue.h"

using namespace diz;

namespace {

PmPose at(double x, double y, double z) {
    PmPose p;
    p.tran = {x, y, z};
    return p;
}

// The rotary and auxiliary groups stand still, and target is the xyz length, so progress runs from
// 0 to that length in the same units.
TC_STRUCT line(PmCartesian from, PmCartesian to, int kind = tcPlannedLine) {
    TC_STRUCT tc;
    tc.motion_type = kind;
    pmLineSetup(&tc.coords.line.xyz, at(from.x, from.y, from.z), at(to.x, to.y, to.z));
    pmLineSetup(&tc.coords.line.abc, at(0, 0, 0), at(0, 0, 0));
    pmLineSetup(&tc.coords.line.uvw, at(0, 0, 0), at(0, 0, 0));
    tc.target = tc.coords.line.xyz.tmag;
    return tc;
}

// A unit segment along +X with the requested motion type; used where only the queue bookkeeping
// matters.
TC_STRUCT item(int kind) {
    TC_STRUCT tc = line({0, 0, 0}, {1, 0, 0}, kind);
    return tc;
}

} // namespace

TEST(SegmentQueue, AllocateRejectsEmptyRing) {
    TC_QUEUE_STRUCT q;
    // A size of zero and a null queue are both refused with -1.
    EXPECT_EQ(tcqAllocate(&q, 0), -1);
    EXPECT_EQ(tcqAllocate(nullptr, 4), -1);
    ASSERT_EQ(tcqAllocate(&q, 4), 0);
    EXPECT_EQ(q.size, 4);
    EXPECT_EQ(tcqLength(&q), 0);
    // A null queue reports full, so a caller that checks fullness before appending never appends
    // to it.
    EXPECT_TRUE(tcqIsFull(nullptr));
}

TEST(SegmentQueue, WrapsAroundAndDrops) {
    TC_QUEUE_STRUCT q;
    tcqAllocate(&q, 4);
    for (int i = 0; i < 3; ++i) {
        TC_STRUCT tc = item(tcPlannedLine);
        tc.id.NMLid = i;
        ASSERT_EQ(tcqAppend(&q, tc), 0);
    }
    // After ids 0 and 1 are dropped the head sits at ring slot 2, so appending 3, 4 and 5 wraps
    // past the end of the four slots.
    EXPECT_EQ(tcqDrop(&q, 2), 0);
    for (int i = 3; i < 6; ++i) {
        TC_STRUCT tc = item(tcPlannedLine);
        tc.id.NMLid = i;
        ASSERT_EQ(tcqAppend(&q, tc), 0);
    }
    ASSERT_EQ(tcqLength(&q), 4);
    for (int n = 0; n < 4; ++n)
        EXPECT_EQ(tcqPeek(&q, n, 1000)->id.NMLid, n + 2);
    EXPECT_EQ(tcqPeek(&q, 4, 1000), nullptr);
    EXPECT_EQ(tcqPeek(&q, -1, 1000), nullptr);
    // Dropping more than the length fails, dropping zero succeeds and does nothing, and dropping
    // exactly the length empties the ring.
    EXPECT_EQ(tcqDrop(&q, 5), -1);
    EXPECT_EQ(tcqDrop(&q, 0), 0);
    EXPECT_EQ(tcqDrop(&q, 4), 0);
    EXPECT_EQ(tcqDrop(&q, 1), -1); // empty
}

TEST(SegmentQueue, PeekSetsCycleTimeAndStopsAtNonMotion) {
    TC_QUEUE_STRUCT q;
    tcqAllocate(&q, 8);
    tcqAppend(&q, item(tcNonMotion));
    tcqAppend(&q, item(tcNonMotion));
    // Peek writes the cycle time into the segment it returns: the argument 1000 appears as
    // cycle_time 0.001.
    TC_STRUCT* head = tcqPeek(&q, 0, 1000);
    ASSERT_NE(head, nullptr); // the head itself may be anything
    EXPECT_DOUBLE_EQ(head->cycle_time, 0.001);
    // Index 1 sits behind a non-motion entry and is not handed out.
    EXPECT_EQ(tcqPeek(&q, 1, 1000), nullptr);
}

TEST(SegmentQueue, FullRules) {
    TC_QUEUE_STRUCT big;
    tcqAllocate(&big, 32);
    for (int i = 0; i < 32; ++i) {
        // With 32 slots the queue reports full from 22 entries on, yet appending keeps succeeding
        // up to 32. allFull is set only when every slot is taken, and a single drop clears it.
        EXPECT_EQ(tcqIsFull(&big), i >= 22) << i;
        ASSERT_EQ(tcqAppend(&big, item(tcPlannedLine)), 0);
    }
    EXPECT_EQ(big.allFull, 1);
    EXPECT_EQ(tcqAppend(&big, item(tcPlannedLine)), -1);
    tcqDrop(&big, 1);
    EXPECT_EQ(big.allFull, 0);

    TC_QUEUE_STRUCT small;
    tcqAllocate(&small, 3);
    for (int i = 0; i < 3; ++i) {
        // With 3 slots, full is reported only once all three are taken.
        EXPECT_FALSE(tcqIsFull(&small));
        tcqAppend(&small, item(tcPlannedLine));
    }
    EXPECT_TRUE(tcqIsFull(&small));
}

TEST(SegmentQueue, RefusesPlannedLineWithoutTravel) {
    TC_QUEUE_STRUCT q;
    tcqAllocate(&q, 4);
    // A planned line with zero xyz travel is refused.
    EXPECT_EQ(tcqAppend(&q, line({1, 1, 1}, {1, 1, 1})), -1);
    // A controller line may have no xyz travel.
    EXPECT_EQ(tcqAppend(&q, line({1, 1, 1}, {1, 1, 1}, tcWholeLine)), 0);
}

TEST(SegmentQueue, ControllerLineEndsTheBlendOfItsPredecessor) {
    TC_QUEUE_STRUCT q;
    tcqAllocate(&q, 4);
    TC_STRUCT first = item(tcPlannedLine);
    first.blend_with_next = 1;
    tcqAppend(&q, first);
    tcqAppend(&q, item(tcWholeLine));
    // Appending a controller whole-line clears blend_with_next on the segment before it, although
    // that flag was set.
    EXPECT_EQ(tcqPeek(&q, 0, 1000)->blend_with_next, 0);
}

TEST(SegmentQueue, LinePositionCarriesFollowersAlong) {
    TC_STRUCT tc = line({0, 0, 0}, {10, 0, 0});
    pmLineSetup(&tc.coords.line.abc, at(0, 0, 0), at(90, 0, 0));
    pmLineSetup(&tc.coords.line.uvw, at(0, 0, 0), at(0, 0, 4));
    tc.progress = 2.5;
    // Progress 2.5 of a target of 10 is a quarter, so abc reaches 0.25 * 90 = 22.5 and uvw reaches
    // 0.25 * 4 = 1: the followers move by the same fraction as the leading line.
    EmcPose p = tcPosition(tc);
    EXPECT_DOUBLE_EQ(p.tran.x, 2.5);
    EXPECT_DOUBLE_EQ(p.a, 22.5);
    EXPECT_DOUBLE_EQ(p.w, 1);
    tc.progress = tc.target;
    p = tcPosition(tc);
    // At progress equal to target the exact end values are expected, compared with EXPECT_EQ
    // rather than within a tolerance.
    EXPECT_EQ(p.tran.x, 10);
    EXPECT_EQ(p.a, 90);
}

TEST(SegmentQueue, RotaryOnlyLineLeadsWithItsLongerAxisGroup) {
    TC_STRUCT tc = line({5, 5, 5}, {5, 5, 5});
    pmLineSetup(&tc.coords.line.abc, at(0, 0, 0), at(0, 30, 0));
    pmLineSetup(&tc.coords.line.uvw, at(0, 0, 0), at(6, 0, 0));
    tc.target = tc.coords.line.uvw.tmag; // uvw leads when it moves
    // Progress 3 of a target of 6 is half, so u reaches 3 and abc follows at half of 30, which is
    // 15, while xyz stays at 5.
    tc.progress = 3;
    EmcPose p = tcPosition(tc);
    EXPECT_DOUBLE_EQ(p.tran.x, 5);
    EXPECT_DOUBLE_EQ(p.u, 3);
    EXPECT_DOUBLE_EQ(p.b, 15);
}

TEST(SegmentQueue, ArcPositionAndDirections) {
    TC_STRUCT tc;
    tc.motion_type = tcPlannedArc;
    TC_CIRCLE_COORDS& arc = tc.coords.circle;
    ASSERT_EQ(pmCircleSetup(&arc.xyz, at(10, 0, 0), at(0, 10, 2), {0, 0, 0}, {0, 0, 1}, 0), PM_OK);
    pmLineSetup(&arc.abc, at(0, 0, 0), at(0, 0, 0));
    pmLineSetup(&arc.uvw, at(0, 0, 0), at(0, 0, 0));
    arc.xyzEnd = {0, 10, 2};
    // The target is the length of the helix: the hypotenuse of the arc length, (pi/2) * 10, and
    // the rise of 2.
    tc.target = std::hypot(arc.xyz.angle * arc.xyz.radius, 2.0);
    // Half the target is a quarter of the way round at angle pi/4 and half the rise, z 1.
    tc.progress = tc.target / 2;
    EmcPose p = tcPosition(tc);
    EXPECT_NEAR(p.tran.x, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(p.tran.y, 10 / std::sqrt(2.0), 1e-9);
    EXPECT_NEAR(p.tran.z, 1, 1e-9);

    // The true tangent: 10 mm per radian around, 2 mm per quarter turn up.
    const double rise = 2 / (std::numbers::pi / 2), norm = std::hypot(10.0, rise);
    const PmCartesian s = tcStartDirection(tc), e = tcEndDirection(tc);
    EXPECT_NEAR(s.x, 0, 1e-12);
    EXPECT_NEAR(s.y, 10 / norm, 1e-12);
    EXPECT_NEAR(s.z, rise / norm, 1e-12);
    // At the end, angle pi/2, the part that goes round points along -X, while the rising part is
    // the same as at the start.
    EXPECT_NEAR(e.x, -10 / norm, 1e-12);
    EXPECT_NEAR(e.z, rise / norm, 1e-12);

    tc.progress = tc.target;
    p = tcPosition(tc);
    // At the full target the arc must land exactly on its end point.
    EXPECT_EQ(p.tran.y, 10);
    EXPECT_EQ(p.tran.z, 2);
}

TEST(SegmentQueue, SpiralDirectionFollowsTheGrowingRadius) {
    TC_STRUCT tc;
    tc.motion_type = tcPlannedArc;
    // Half a turn from radius 10 out to 12: 2 mm outwards over pi radians.
    ASSERT_EQ(pmCircleSetup(&tc.coords.circle.xyz, at(10, 0, 0), at(-12, 0, 0), {0, 0, 0}, {0, 0, 1}, 0),
              PM_OK);
    // At the start +X points outward. The tangent combines 2/pi mm of radial growth per radian
    // with 10 mm of travel per radian round, and is then normalised.
    const PmCartesian s = tcStartDirection(tc);
    const double outward = 2 / std::numbers::pi;
    EXPECT_NEAR(s.x, outward / std::hypot(10.0, outward), 1e-12);
    EXPECT_NEAR(s.y, 10 / std::hypot(10.0, outward), 1e-12);
}

TEST(SegmentQueue, LineWithoutTravelHasNoDirection) {
    TC_STRUCT tc = line({1, 2, 3}, {1, 2, 3});
    // A line without travel gives the zero vector rather than a unit direction.
    const PmCartesian d = tcStartDirection(tc);
    EXPECT_EQ(d.x, 0);
    EXPECT_EQ(d.y, 0);
    EXPECT_EQ(d.z, 0);
}
