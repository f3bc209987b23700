/*
 * Turns a segment's progress into a nine-axis pose and end directions, and keeps queued items in a
 * ring of fixed slots. One path leads, xyz unless it has no length, by distance along a line or a
 * proportional share of an arc's angle, and the others follow to reach their ends with it. The
 * ring appends at end_1 and drops from start, both wrapping modulo size; allFull tells full from
 * empty, where start equals end_1.
 */
#include "diz/core/segment_queue.h"

#include <cmath>

namespace diz {

namespace {

PmCartesian lineAt(const PmLine& line, double len) {
    PmPose p;
    pmLinePointAt(line, len, &p);
    return p.tran;
}

// Position along a secondary line that ends together with the leading path.
PmCartesian followerAt(const PmLine& line, double progress, double target) {
    // Scales progress by the line's length over the segment's: progress 10 of target 20 puts a
    // 5-long abc line at 2.5; callers reach it only with target > 0.
    return lineAt(line, progress * (line.tmag / target));
}

EmcPose assemble(const PmCartesian& xyz, const PmCartesian& abc, const PmCartesian& uvw) {
    EmcPose pose;
    pose.tran = xyz;
    pose.a = abc.x;
    pose.b = abc.y;
    pose.c = abc.z;
    pose.u = uvw.x;
    pose.v = uvw.y;
    pose.w = uvw.z;
    return pose;
}

} // namespace

EmcPose tcPosition(const TC_STRUCT& tc) {
    const bool arc = tc.motion_type == tcPlannedArc;
    const PmLine& abc = arc ? tc.coords.circle.abc : tc.coords.line.abc;
    const PmLine& uvw = arc ? tc.coords.circle.uvw : tc.coords.line.uvw;
    // A finished or zero-length segment returns the stored end points, so it lands on them exactly
    // and no division by target happens below.
    if (tc.progress >= tc.target || tc.target <= 0.0) {
        const PmCartesian xyz = arc ? tc.coords.circle.xyzEnd : tc.coords.line.xyz.end_1.tran;
        return assemble(xyz, abc.end_1.tran, uvw.end_1.tran);
    }
    if (arc) {
        PmPose p;
        // Angle grows with progress: half the target is half the sweep.
        pmCirclePointAt(tc.coords.circle.xyz, tc.progress * tc.coords.circle.xyz.angle / tc.target, &p);
        return assemble(p.tran, followerAt(abc, tc.progress, tc.target),
                        followerAt(uvw, tc.progress, tc.target));
    }
    const PmLine& xyz = tc.coords.line.xyz;
    if (xyz.tmag >= PM_FUZZ)
        return assemble(lineAt(xyz, tc.progress), followerAt(abc, tc.progress, tc.target),
                        followerAt(uvw, tc.progress, tc.target));
    // No xyz travel: the longer of uvw and abc set the length and leads.
    if (uvw.tmag >= PM_FUZZ)
        return assemble(xyz.start.tran, followerAt(abc, tc.progress, tc.target), lineAt(uvw, tc.progress));
    // Neither xyz nor uvw has length: abc leads.
    return assemble(xyz.start.tran, lineAt(abc, tc.progress), followerAt(uvw, tc.progress, tc.target));
}

namespace {

PmCartesian lineDirection(const PmLine& line) {
    PmCartesian d;
    // A zero-length line fails to normalize and gives the zero vector.
    if (pmNormalize(pmSub(line.end_1.tran, line.start.tran), &d) != PM_OK) return {};
    return d;
}

// The true tangent of the arc at `angle`, rise and spiral growth included:
// a steep helix turns far less in space than its plane projection suggests.
PmCartesian arcDirection(const PmCircle& circle, double angle) {
    // Zero sweep or radius has no direction, and both are divisors below.
    if (circle.angle == 0.0 || circle.radius <= 0.0) return {};
    const PmCartesian radial =
        pmAdd(pmScale(circle.rTan, std::cos(angle)), pmScale(circle.rPerp, std::sin(angle)));
    const PmCartesian around =
        pmAdd(pmScale(circle.rTan, -std::sin(angle)), pmScale(circle.rPerp, std::cos(angle)));
    // k is the sweep fraction done; the other two terms add radius growth and rise per unit angle.
    const double k = angle / circle.angle;
    PmCartesian tangent = pmScale(around, 1.0 + k * circle.spiral / circle.radius);
    tangent = pmAdd(tangent, pmScale(radial, circle.spiral / (circle.angle * circle.radius)));
    tangent = pmAdd(tangent, pmScale(circle.rHelix, 1.0 / circle.angle));
    PmCartesian d;
    if (pmNormalize(tangent, &d) != PM_OK) return {};
    return d;
}

} // namespace

PmCartesian tcStartDirection(const TC_STRUCT& tc) {
    if (tc.motion_type == tcPlannedArc) return arcDirection(tc.coords.circle.xyz, 0.0);
    return lineDirection(tc.coords.line.xyz);
}

PmCartesian tcEndDirection(const TC_STRUCT& tc) {
    if (tc.motion_type == tcPlannedArc) return arcDirection(tc.coords.circle.xyz, tc.coords.circle.xyz.angle);
    return lineDirection(tc.coords.line.xyz);
}

int tcqAllocate(TC_QUEUE_STRUCT* q, int n) {
    if (!q || n <= 0) return -1;
    q->queue.assign(static_cast<size_t>(n), TC_STRUCT{});
    q->size = n;
    return tcqReset(q);
}

int tcqReset(TC_QUEUE_STRUCT* q) {
    if (!q) return -1;
    q->_len = 0;
    q->start = 0;
    q->end_1 = 0;
    q->allFull = 0;
    return 0;
}

int tcqAppend(TC_QUEUE_STRUCT* q, const TC_STRUCT& tc) {
    if (!q || q->queue.empty() || q->size <= 0 || q->allFull) return -1;
    if (tc.motion_type == tcPlannedLine && tc.coords.line.xyz.tmag_zero && tc.coords.line.abc.tmag_zero)
        return -1;
    // The controller runs such a line on its own, so nothing may blend into it.
    if (tc.motion_type == tcWholeLine && q->_len > 0)
        q->queue[static_cast<size_t>((q->end_1 + q->size - 1) % q->size)].blend_with_next = 0;
    q->queue[static_cast<size_t>(q->end_1)] = tc;
    q->_len++;
    q->end_1 = (q->end_1 + 1) % q->size;
    // After the increment, end_1 meeting start means every slot is taken.
    if (q->end_1 == q->start) q->allFull = 1;
    return 0;
}

int tcqDrop(TC_QUEUE_STRUCT* q, int n) {
    if (n <= 0) return 0;
    // n <= 0 changes nothing, even on a null ring; n above the count fails.
    if (!q || q->_len == 0 || q->_len < n) return -1;
    q->start = (q->start + n) % q->size;
    q->allFull = 0;
    q->_len -= n;
    return 0;
}

int tcqLength(const TC_QUEUE_STRUCT* q) {
    return q ? q->_len : 0;
}

TC_STRUCT* tcqLast(TC_QUEUE_STRUCT* q) {
    if (!q || q->_len == 0) return nullptr;
    // Adding size keeps the index non-negative: end_1 = 0 in 32 slots gives 31.
    return &q->queue[static_cast<size_t>((q->end_1 + q->size - 1) % q->size)];
}

TC_STRUCT* tcqPeek(TC_QUEUE_STRUCT* q, int n, int period) {
    if (!q || n < 0 || n >= q->_len) return nullptr;
    TC_STRUCT* item = &q->queue[static_cast<size_t>((q->start + n) % q->size)];
    // Only look-aheads stop at kinds from tcNonMotion up; whole and probe lines still pass.
    if (n > 0 && item->motion_type >= tcNonMotion) return nullptr;
    // 1000 microseconds become 0.001 s.
    item->cycle_time = period * 1e-6;
    return item;
}

bool tcqIsFull(const TC_QUEUE_STRUCT* q) {
    if (!q) return true;
    // Small rings are full only with every slot taken; larger ones keep 10 spare, so 32 slots
    // report full at 22 items.
    if (q->size <= 10) return q->allFull != 0;
    return q->_len >= q->size - 10;
}

} // namespace diz
