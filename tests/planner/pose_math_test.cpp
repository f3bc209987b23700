/*
 * Exercises the pose math routines: vector helpers, the failure of normalising a zero vector,
 * fuzzy equality, and the setup and evaluation of lines and circles, including arcs, full circles,
 * helices and spirals. Two local helpers build a pose from a position alone and compare three
 * coordinates within a tolerance. Each geometric test first runs a setup routine to fill a PmLine
 * or PmCircle, then samples it with the matching point-at routine, so setup must come before
 * evaluation.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <numbers>

#include "diz/core/pose_math.h"

using namespace diz;

namespace {

constexpr double pi = std::numbers::pi;

// Only the translation is set; the rotation keeps whatever PmPose gives by default.
PmPose at(double x, double y, double z) {
    PmPose p;
    p.tran = {x, y, z};
    return p;
}

// Each coordinate is checked on its own, within 1e-9 by default, so a failure names the axis that
// is off.
void expectNear(const PmCartesian& a, const PmCartesian& b, double eps = 1e-9) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

} // namespace

TEST(PoseMath, VectorOperations) {
    const PmCartesian a{1, 2, 3}, b{4, -5, 6};
    EXPECT_DOUBLE_EQ(pmDot(a, b), 12);
    // Worked: (2*6 - 3*(-5), 3*4 - 1*6, 1*(-5) - 2*4) = (27, 6, -13).
    expectNear(pmCross(a, b), {27, 6, -13});
    EXPECT_DOUBLE_EQ(pmLength({3, 4, 0}), 5);
    EXPECT_DOUBLE_EQ(pmDistance({1, 1, 1}, {1, 4, 5}), 5);
    EXPECT_DOUBLE_EQ(pmSafeSqrt(-4), 0);
    EXPECT_DOUBLE_EQ(pmSafeSqrt(9), 3);

    PmCartesian out;
    // The direction (0,0,2) need not be unit length: projecting (3,4,5) keeps only z, and the
    // plane projection leaves the remainder (3,4,0).
    EXPECT_EQ(pmProject({3, 4, 5}, {0, 0, 2}, &out), PM_OK);
    expectNear(out, {0, 0, 5});
    EXPECT_EQ(pmPlaneProject({3, 4, 5}, {0, 0, 2}, &out), PM_OK);
    expectNear(out, {3, 4, 0});
}

TEST(PoseMath, NormalizingZeroFailsWithLargestDouble) {
    PmCartesian out;
    EXPECT_EQ(pmNormalize({0, 0, 0}, &out), PM_NORM_ERR);
    // On failure the output is expected to be filled with DBL_MAX rather than left as it was.
    EXPECT_EQ(out.x, DBL_MAX);
    EXPECT_EQ(pmProject({1, 2, 3}, {0, 0, 0}, &out), PM_NORM_ERR);
    EXPECT_EQ(pmNormalize({0, 3, 4}, &out), PM_OK);
    expectNear(out, {0, 0.6, 0.8});
}

TEST(PoseMath, EqualityWithinFuzz) {
    // The fuzz lies between 5e-7 and 2e-6: a difference of 5e-7 still counts as equal, and 2e-6
    // does not.
    EXPECT_TRUE(pmCartEqual({1, 2, 3}, {1 + 5e-7, 2, 3}));
    EXPECT_FALSE(pmCartEqual({1, 2, 3}, {1, 2, 3 + 2e-6}));
    PmPose p = at(1, 2, 3), q = at(1, 2, 3);
    q.rot = {-1, 0, 0, 0}; // the same rotation
    EXPECT_TRUE(pmPoseEqual(p, q));
    q.rot = {0, 1, 0, 0};
    EXPECT_FALSE(pmPoseEqual(p, q));
}

TEST(PoseMath, LineSetupAndPoints) {
    PmLine line;
    // The travel (3,4,0) gives tmag 5 and unit vector (0.6,0.8,0); with no rotation, the rotation
    // part is flagged as zero.
    ASSERT_EQ(pmLineSetup(&line, at(1, 1, 1), at(4, 5, 1)), PM_OK);
    EXPECT_DOUBLE_EQ(line.tmag, 5);
    expectNear(line.uVec, {0.6, 0.8, 0});
    EXPECT_EQ(line.tmag_zero, 0);
    EXPECT_EQ(line.rmag_zero, 1);
    PmPose p;
    // Worked: (1,1,1) + 2.5 * (0.6,0.8,0) = (2.5,3,1).
    pmLinePointAt(line, 2.5, &p);
    expectNear(p.tran, {2.5, 3, 1});
    pmLinePointAt(line, 10, &p); // not clamped
    expectNear(p.tran, {7, 9, 1});
}

TEST(PoseMath, ZeroLineEvaluatesToItsEnd) {
    PmLine line;
    pmLineSetup(&line, at(0, 0, 0), at(0, 0, 0));
    // A zero-length line still gets a unit direction, +X, and evaluating it at any distance
    // returns its end point.
    expectNear(line.uVec, {1, 0, 0});
    EXPECT_EQ(line.tmag, 0);
    EXPECT_EQ(line.tmag_zero, 1);
    PmPose p;
    pmLinePointAt(line, 3, &p);
    expectNear(p.tran, {0, 0, 0});
}

TEST(PoseMath, QuarterCircle) {
    PmCircle c;
    // The last argument is the turn count; 0 means one counterclockwise pass about the given
    // normal.
    ASSERT_EQ(pmCircleSetup(&c, at(10, 0, 0), at(0, 10, 0), {0, 0, 0}, {0, 0, 1}, 0), PM_OK);
    EXPECT_DOUBLE_EQ(c.radius, 10);
    EXPECT_NEAR(c.angle, pi / 2, 1e-12);
    PmPose p;
    pmCirclePointAt(c, pi / 4, &p);
    expectNear(p.tran, {10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0});
    pmCirclePointAt(c, c.angle, &p);
    expectNear(p.tran, {0, 10, 0});
}

TEST(PoseMath, ClockwiseQuarterIsThreeQuartersCounterClockwise) {
    PmCircle c;
    // A turn count of -1 flips the normal to -Z, so the same end points now span 3*pi/2 instead of
    // pi/2.
    ASSERT_EQ(pmCircleSetup(&c, at(10, 0, 0), at(0, 10, 0), {0, 0, 0}, {0, 0, 1}, -1), PM_OK);
    expectNear(c.normal, {0, 0, -1});
    EXPECT_NEAR(c.angle, 3 * pi / 2, 1e-12);
    PmPose p;
    pmCirclePointAt(c, pi / 2, &p); // clockwise from +X reaches -Y first
    expectNear(p.tran, {0, -10, 0});
}

TEST(PoseMath, FullCircleAndTurns) {
    struct Case {
        int turn;
        double angle;
        double normalZ;
    } cases[] = {{0, 2 * pi, 1}, {1, 4 * pi, 1}, {-1, 2 * pi, -1}, {-2, 4 * pi, -1}};
    for (const Case& k : cases) {
        PmCircle c;
        ASSERT_EQ(pmCircleSetup(&c, at(5, 0, 0), at(5, 0, 0), {0, 0, 0}, {0, 0, 1}, k.turn), PM_OK);
        EXPECT_NEAR(c.angle, k.angle, 1e-12) << "turn " << k.turn;
        EXPECT_DOUBLE_EQ(c.normal.z, k.normalZ) << "turn " << k.turn;
    }
}

TEST(PoseMath, HelixRisesAlongTheNormal) {
    PmCircle c;
    // The points differ only along the normal, so the 5 mm rise is kept in rHelix. Halfway round,
    // at pi, the point is at z 2.5.
    ASSERT_EQ(pmCircleSetup(&c, at(10, 0, 0), at(10, 0, 5), {0, 0, 0}, {0, 0, 1}, 0), PM_OK);
    EXPECT_DOUBLE_EQ(c.radius, 10);
    expectNear(c.rHelix, {0, 0, 5});
    EXPECT_DOUBLE_EQ(c.spiral, 0);
    EXPECT_NEAR(c.angle, 2 * pi, 1e-12);
    PmPose p;
    pmCirclePointAt(c, pi, &p);
    expectNear(p.tran, {-10, 0, 2.5});
}

TEST(PoseMath, CentreMovesIntoTheStartPlaneAndSpiralGrows) {
    PmCircle c;
    // The centre (0,0,-7) is moved along the normal into the start plane at z 3. The start radius
    // is 10 and the end radius 12, so spiral holds the difference 2, and at pi/2 the radius is
    // halfway, 11.
    ASSERT_EQ(pmCircleSetup(&c, at(10, 0, 3), at(-12, 0, 3), {0, 0, -7}, {0, 0, 2}, 0), PM_OK);
    expectNear(c.center, {0, 0, 3});
    EXPECT_DOUBLE_EQ(c.spiral, 2);
    EXPECT_NEAR(c.angle, pi, 1e-12);
    PmPose p;
    pmCirclePointAt(c, pi / 2, &p);
    expectNear(p.tran, {0, 11, 3});
    pmCirclePointAt(c, pi, &p);
    expectNear(p.tran, {-12, 0, 3}, 1e-9);
}

TEST(PoseMath, DegenerateCirclesAreRefused) {
    PmCircle c;
    // Start on the centre: no radius to turn with.
    EXPECT_NE(pmCircleSetup(&c, at(1, 1, 0), at(2, 1, 0), {1, 1, 0}, {0, 0, 1}, 0), PM_OK);
    // Both points lie within 1e-7 of the centre, so the radius is too small and setup refuses.
    EXPECT_NE(pmCircleSetup(&c, at(1e-7, 0, 0), at(0, 1e-7, 0), {0, 0, 0}, {0, 0, 1}, 0), PM_OK);
    // No normal.
    EXPECT_NE(pmCircleSetup(&c, at(1, 0, 0), at(0, 1, 0), {0, 0, 0}, {0, 0, 0}, 0), PM_OK);
}

TEST(PoseMath, EndOnTheAxisStaysFinite) {
    PmCircle c;
    // An end point on the centre gives no end direction, yet setup succeeds and evaluating at the
    // full angle lands on the centre.
    ASSERT_EQ(pmCircleSetup(&c, at(10, 0, 0), at(0, 0, 0), {0, 0, 0}, {0, 0, 1}, 0), PM_OK);
    EXPECT_TRUE(std::isfinite(c.angle));
    PmPose p;
    EXPECT_EQ(pmCirclePointAt(c, c.angle, &p), PM_OK);
    EXPECT_NEAR(pmLength(p.tran), 0, 1e-9);
}
