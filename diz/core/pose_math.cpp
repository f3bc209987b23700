/*
 * Implements the vector arithmetic and the line and arc geometry declared in the header.
 * pmLineSetup and pmCircleSetup compute a segment's unit vectors, length or radius and swept angle
 * once. The PointAt functions then turn a distance or an angle along the segment into a point,
 * using only those stored fields. The vector helpers build on each other: normalising feeds
 * projection, which feeds plane projection, and each failure is passed up as a status code.
 */
#include "diz/core/pose_math.h"

#include <cfloat>
#include <cmath>
#include <numbers>

namespace diz {

// NaN, zero and negative inputs all give 0, since x > 0 is false for each.
double pmSafeSqrt(double x) {
    return x > 0 ? std::sqrt(x) : 0.0;
}

double pmDot(const PmCartesian& a, const PmCartesian& b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

PmCartesian pmCross(const PmCartesian& a, const PmCartesian& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}

double pmLength(const PmCartesian& a) {
    return std::sqrt(pmDot(a, a));
}

double pmDistance(const PmCartesian& a, const PmCartesian& b) {
    return pmLength(pmSub(b, a));
}

PmCartesian pmAdd(const PmCartesian& a, const PmCartesian& b) {
    return {a.x + b.x, a.y + b.y, a.z + b.z};
}

PmCartesian pmSub(const PmCartesian& a, const PmCartesian& b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

PmCartesian pmScale(const PmCartesian& a, double s) {
    return {a.x * s, a.y * s, a.z * s};
}

// The zero test is exact, so a vector only slightly longer than zero is still scaled to unit
// length.
int pmNormalize(const PmCartesian& a, PmCartesian* out) {
    if (!out) return PM_ERR;
    const double len = pmLength(a);
    if (len == 0.0) {
        *out = {DBL_MAX, DBL_MAX, DBL_MAX};
        return PM_NORM_ERR;
    }
    *out = pmScale(a, 1.0 / len);
    return PM_OK;
}

// Example: a (3,4,0) on b (10,0,0) gives unit (1,0,0) and out (3,0,0). On failure out is left
// untouched.
int pmProject(const PmCartesian& a, const PmCartesian& b, PmCartesian* out) {
    if (!out) return PM_ERR;
    PmCartesian unit;
    if (pmNormalize(b, &unit) != PM_OK) return PM_NORM_ERR;
    *out = pmScale(unit, pmDot(a, unit));
    return PM_OK;
}

// Example: a (3,4,5) with n (0,0,2) gives (3,4,0).
int pmPlaneProject(const PmCartesian& a, const PmCartesian& n, PmCartesian* out) {
    if (!out) return PM_ERR;
    PmCartesian along;
    if (pmProject(a, n, &along) != PM_OK) return PM_NORM_ERR;
    *out = pmSub(a, along);
    return PM_OK;
}

// Each component must differ by less than PM_FUZZ; this is a box test rather than a distance test.
bool pmCartEqual(const PmCartesian& a, const PmCartesian& b) {
    return std::fabs(a.x - b.x) < PM_FUZZ && std::fabs(a.y - b.y) < PM_FUZZ && std::fabs(a.z - b.z) < PM_FUZZ;
}

bool pmQuatEqual(const PmQuaternion& a, const PmQuaternion& b) {
    auto close = [](double p, double q) { return std::fabs(p - q) < PM_FUZZ; };
    if (close(a.s, b.s) && close(a.x, b.x) && close(a.y, b.y) && close(a.z, b.z)) return true;
    // q and -q describe the same rotation.
    return close(a.s, -b.s) && close(a.x, -b.x) && close(a.y, -b.y) && close(a.z, -b.z);
}

bool pmPoseEqual(const PmPose& p, const PmPose& q) {
    return pmQuatEqual(p.rot, q.rot) && pmCartEqual(p.tran, q.tran);
}

// rmag is fixed at 0, so rmag_zero is always set and tmag_is_greater_than_rmag is set for any
// positive length. A line shorter than PM_FUZZ gets direction (1,0,0), so uVec never holds a
// blown-up tiny vector.
int pmLineSetup(PmLine* line, const PmPose& start, const PmPose& end) {
    if (!line) return PM_ERR;
    line->start = start;
    line->end_1 = end;
    line->qVec = end.rot;
    line->rmag = 0.0;
    line->uVec = pmSub(end.tran, start.tran);
    line->tmag = pmLength(line->uVec);
    if (line->tmag < PM_FUZZ)
        line->uVec = {1.0, 0.0, 0.0};
    else
        line->uVec = pmScale(line->uVec, 1.0 / line->tmag);
    line->tmag_zero = line->tmag <= PM_FUZZ;
    line->rmag_zero = line->rmag <= PM_FUZZ;
    line->tmag_is_greater_than_rmag = line->tmag > line->rmag;
    return PM_OK;
}

// len is a distance from the start along uVec and is not clamped to tmag. The rotation is always
// the end rotation, and a zero-length line returns the end pose for any len.
int pmLinePointAt(const PmLine& line, double len, PmPose* out) {
    if (!out) return PM_ERR;
    if (line.tmag_zero) {
        *out = line.end_1;
        return PM_OK;
    }
    out->tran = pmAdd(line.start.tran, pmScale(line.uVec, len));
    out->rot = line.end_1.rot;
    return PM_OK;
}

int pmCircleSetup(PmCircle* circle, const PmPose& start, const PmPose& end, const PmCartesian& center,
                  const PmCartesian& normal, int turn) {
    if (!circle) return PM_ERR;
    constexpr double twoPi = 2.0 * std::numbers::pi;

    // The centre moves along the normal into the plane of the start point.
    PmCartesian lift;
    if (pmProject(pmSub(start.tran, center), normal, &lift) != PM_OK) return PM_ERR;
    circle->center = pmAdd(center, lift);
    if (pmNormalize(normal, &circle->normal) != PM_OK) return PM_NORM_ERR;
    if (turn < 0) {
        circle->normal = pmScale(circle->normal, -1.0);
        turn = -1 - turn;
    }

    circle->rTan = pmSub(start.tran, circle->center);
    circle->radius = pmLength(circle->rTan);
    // Without a radius there is no plane to turn in, and every later division
    // by the radius would spread NaN along the path.
    if (circle->radius < PM_FUZZ) return PM_ERR;
    // rPerp is rTan turned a quarter turn about the unit normal, with the same length, so rTan cos
    // θ + rPerp sin θ traces the start circle. Normal (0,0,1) and rTan (10,0,0) give rPerp
    // (0,10,0).
    circle->rPerp = pmCross(circle->normal, circle->rTan);

    // h is the end relative to the centre. Its in-plane part fixes the spiral, and its part along
    // the normal becomes rHelix: a start radius of 10 and an end 12 from the axis and 5 above the
    // plane give spiral 2 and a 5-long rHelix.
    const PmCartesian h = pmSub(end.tran, circle->center);
    PmCartesian rEnd;
    pmPlaneProject(h, circle->normal, &rEnd);
    circle->spiral = pmLength(rEnd) - circle->radius;
    circle->rHelix = pmSub(h, rEnd);
    PmCartesian unitEnd;
    // Only the direction of rEnd matters for the angle, so it is rescaled to the radius and the
    // dot product below can be divided by the radius squared.
    if (pmNormalize(rEnd, &unitEnd) == PM_OK)
        rEnd = pmScale(unitEnd, circle->radius);
    else // the end lies on the axis: nudge it off so the angle is defined
        rEnd = pmScale(circle->normal, DBL_EPSILON);

    // With both vectors of length radius, c is the cosine of the angle. The clamping catches
    // rounding just past ±1, where acos would return NaN.
    const double c = pmDot(circle->rTan, rEnd) / (circle->radius * circle->radius);
    if (c > 1.0)
        circle->angle = 0.0;
    else if (c < -1.0)
        circle->angle = std::numbers::pi;
    else
        circle->angle = std::acos(c);
    // acos only covers 0 to π, so the sign of (rTan × rEnd)·normal picks the far side. Start
    // (10,0,0) and end (0,-10,0) about normal (0,0,1) give π/2 from acos, a negative sign, and
    // finally 3π/2.
    if (pmDot(pmCross(circle->rTan, rEnd), circle->normal) < 0.0) circle->angle = twoPi - circle->angle;
    if (std::fabs(circle->angle) < PM_FUZZ) circle->angle = twoPi; // end on start: a full circle
    if (turn > 0) circle->angle += turn * twoPi;
    return PM_OK;
}

// angle runs from 0 at the start to circle.angle at the end, and k is the fraction covered, so
// radius and rise grow linearly. Halfway round, with spiral 2 and rHelix (0,0,5), the point lies 1
// further out and 2.5 higher. The rotation is reset to the identity quaternion.
int pmCirclePointAt(const PmCircle& circle, double angle, PmPose* out) {
    if (!out) return PM_ERR;
    PmCartesian p = pmAdd(pmScale(circle.rTan, std::cos(angle)), pmScale(circle.rPerp, std::sin(angle)));
    if (circle.angle == 0.0) return PM_DIV_ERR;
    const double k = angle / circle.angle;
    PmCartesian radial;
    if (pmNormalize(p, &radial) == PM_OK) p = pmAdd(p, pmScale(radial, k * circle.spiral));
    p = pmAdd(p, pmScale(circle.rHelix, k));
    out->tran = pmAdd(p, circle.center);
    out->rot = PmQuaternion{};
    return PM_OK;
}

} // namespace diz
