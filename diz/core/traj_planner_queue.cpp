// The planner turns each queued command into a ring item: a line or arc with
// its limits and blend settings, or a whole command kept in order.
#include "diz/core/traj_planner.h"

#include <algorithm>
#include <cmath>

#include "diz/core/nml_codes.h"
#include "diz/core/segment_profile.h"

namespace diz {

namespace {

constexpr double SpeedShare = 0.95; // of the velocity and acceleration limits
constexpr double MinLineLength = 1e-4;

PmPose poseOf(double x, double y, double z) {
    PmPose p;
    p.tran = {x, y, z};
    return p;
}

void setupLines(const EmcPose& from, const EmcPose& to, PmLine* xyz, PmLine* abc, PmLine* uvw) {
    if (xyz)
        pmLineSetup(xyz, poseOf(from.tran.x, from.tran.y, from.tran.z),
                    poseOf(to.tran.x, to.tran.y, to.tran.z));
    pmLineSetup(abc, poseOf(from.a, from.b, from.c), poseOf(to.a, to.b, to.c));
    pmLineSetup(uvw, poseOf(from.u, from.v, from.w), poseOf(to.u, to.v, to.w));
}

// A planned segment advances only with a positive velocity and acceleration;
// anything else would never finish and stall the queue for good.
bool canAdvance(const TC_STRUCT& tc) {
    return std::isfinite(tc.reqvel) && tc.reqvel > 0 && std::isfinite(tc.maxaccel) && tc.maxaccel > 0 &&
           std::isfinite(tc.target);
}

// How far each axis other than X, Y and Z moves per unit of the segment's
// path; they all move in proportion along it.
void extraAxisRates(const TC_STRUCT& tc, double rates[6]) {
    const bool arc = tc.motion_type == tcPlannedArc;
    const PmLine& abc = arc ? tc.coords.circle.abc : tc.coords.line.abc;
    const PmLine& uvw = arc ? tc.coords.circle.uvw : tc.coords.line.uvw;
    const PmCartesian dabc = pmSub(abc.end_1.tran, abc.start.tran);
    const PmCartesian duvw = pmSub(uvw.end_1.tran, uvw.start.tran);
    const double d[6] = {dabc.x, dabc.y, dabc.z, duvw.x, duvw.y, duvw.z};
    for (int i = 0; i < 6; ++i)
        rates[i] = tc.target > 0 ? d[i] / tc.target : 0.0;
}

constexpr double SameRate = 1e-9;

// Whether the segment may blend into the next one, and by how much the
// other axes' rates change there. An axis that reverses would have its turn
// cut short by a blend, so the path stops there; on an exact path the other
// axes must keep their pace.
bool mayBlend(const TC_STRUCT& first, const TC_STRUCT& second, double* axisTurn) {
    double r1[6], r2[6];
    extraAxisRates(first, r1);
    extraAxisRates(second, r2);
    double turn = 0;
    for (int i = 0; i < 6; ++i) {
        if (r1[i] * r2[i] < 0 && std::fabs(r1[i] - r2[i]) > SameRate) return false;
        turn = std::max(turn, std::fabs(r1[i] - r2[i]));
    }
    *axisTurn = turn;
    return !first.exact_path || turn <= SameRate;
}

// The fastest a segment may go once it keeps half its acceleration, as it
// does next to a joint it runs through.
double topSpeed(const TC_STRUCT& tc) {
    double v = std::min(tc.reqvel * tc.feed_override, tc.maxvel);
    if (tc.motion_type == tcPlannedArc) v = std::min(v, arcSpeedLimit(0.5 * tc.maxaccel, tc));
    return v;
}

// Speed at which an exact path runs through a joint without leaving either
// segment: no faster than either may go or the second can stop within its
// length, and so slow that the turn of direction, taken within one cycle,
// costs at most a quarter of the acceleration either has left.
double handOverSpeed(const TC_STRUCT& first, const TC_STRUCT& second, double T) {
    double v = std::min(topSpeed(first), topSpeed(second));
    v = std::min(v, std::sqrt(tcPathAccel(second) * second.target));
    v = std::min(v, 0.5 * second.target / T);
    const double kink = pmDistance(tcEndDirection(first), tcStartDirection(second));
    if (kink > 0) v = std::min(v, 0.25 * 0.5 * std::min(first.maxaccel, second.maxaccel) * T / kink);
    return v;
}

} // namespace

int32_t TEMCTrajPlannerNew::tpAddNMLCommand(const TNMLCommand& NML) {
    if (NML.CommandType == ctNonMotion && NML.ComCode == ncComment) return tpOk;
    if (tpFull()) return tpQueueFull;
    switch (NML.CommandType) {
    case ctFileLine:
        return queueLine(NML, tcPlannedLine, NML.AccMMSecSec);
    case ctFileArc:
        return queueArc(NML);
    case ctWholeLine:
        return queueLine(NML, tcWholeLine, NML.AccMMSecSec);
    case ctProbeLine:
        return queueLine(NML, tcProbeLine, NML.AccMMSecSec);
    case ctNonMotion:
        return queueItem(NML, tcNonMotion);
    case ctAxisPosition:
        return queueLine(NML, tcAxisPosition, 1.0);
    case tcAxisPositionSilent:
        return queueLine(NML, tcAxisPositionSilent, 1.0);
    case ctPlannerMode:
        return queueItem(NML, tcPlannerMode);
    default:
        // Includes arcs that are not part of a file job: dropping them would
        // let the next move cut a chord from the arc's start.
        return tpRefused;
    }
}

int32_t TEMCTrajPlannerNew::queueLine(const TNMLCommand& NML, int kind, double accel) {
    TC_STRUCT tc;
    TC_LINE_COORDS& line = tc.coords.line;
    setupLines(fTP.goalPos, NML.EndPos, &line.xyz, &line.abc, &line.uvw);
    if (line.xyz.tmag >= PM_FUZZ)
        tc.target = line.xyz.tmag;
    else if (line.uvw.tmag >= PM_FUZZ)
        tc.target = line.uvw.tmag;
    else
        tc.target = line.abc.tmag;
    if (std::fabs(tc.target) < MinLineLength && kind != tcAxisPosition && kind != tcAxisPositionSilent)
        return tpNothingToMove;

    tc.progress = 0;
    tc.reqvel = NML.FeedMMSec;
    tc.reqSPS = NML.Steps.maxSPS;
    tc.power = NML.SpindleSpeed;
    tc.maxaccel = SpeedShare * accel;
    tc.maxvel = SpeedShare * fTP.vLimit;
    tc.feed_override = fTP.vScale;
    tc.id = NML.ID;
    tc.motion_type = kind;
    tc.canon_motion_type = NML.CommandType;
    tc.tolerance = fTP.tolerance;
    tc.blend_angle = fTP.motionAngle;
    tc.is_rapid = NML.EndPos.IsRapid;
    tc.axis_mask = NML.AxisMask & AllAxesMask;
    tc.exact_path = fTP.exactPath;
    tc.blend_with_next = kind == tcPlannedLine && fTP.termCond == 2;
    if (kind == tcPlannedLine) limitByAxes(tc, fTP.goalPos, NML.EndPos);
    if (kind == tcPlannedLine && !canAdvance(tc)) return tpRefused;
    return finishQueueing(tc, NML.EndPos);
}

int32_t TEMCTrajPlannerNew::queueArc(const TNMLCommand& NML) {
    TC_STRUCT tc;
    TC_CIRCLE_COORDS& arc = tc.coords.circle;
    const EmcPose& from = fTP.goalPos;
    const EmcPose& to = NML.EndPos;
    if (pmCircleSetup(&arc.xyz, poseOf(from.tran.x, from.tran.y, from.tran.z),
                      poseOf(to.tran.x, to.tran.y, to.tran.z), NML.Center, NML.Normal, NML.Turn) != PM_OK)
        return tpRefused;
    setupLines(from, to, nullptr, &arc.abc, &arc.uvw);
    arc.xyzEnd = to.tran;

    // Measured on the larger of the start and end radius, growth included, so
    // that a spiral, stepped evenly in angle, never runs faster than planned;
    // a circle or helix keeps its exact length.
    const double swept = arc.xyz.angle * std::max(arc.xyz.radius, arc.xyz.radius + arc.xyz.spiral);
    tc.target =
        std::sqrt(swept * swept + arc.xyz.spiral * arc.xyz.spiral + pmDot(arc.xyz.rHelix, arc.xyz.rHelix));
    tc.progress = 0;
    tc.reqvel = NML.FeedMMSec;
    tc.maxaccel = SpeedShare * NML.AccMMSecSec;
    tc.maxvel = SpeedShare * fTP.vLimit;
    tc.feed_override = fTP.vScale;
    tc.id = NML.ID;
    tc.motion_type = tcPlannedArc;
    tc.canon_motion_type = ctFileArc;
    tc.axis_mask = 255;
    tc.tolerance = fTP.tolerance;
    tc.blend_angle = fTP.motionAngle;
    tc.exact_path = fTP.exactPath;
    tc.blend_with_next = fTP.termCond == 2;
    limitByAxes(tc, from, to);
    if (!canAdvance(tc)) return tpRefused;
    return finishQueueing(tc, NML.EndPos);
}

int32_t TEMCTrajPlannerNew::queueItem(const TNMLCommand& NML, int kind) {
    TC_STRUCT tc;
    tc.id = NML.ID;
    tc.motion_type = kind;
    tc.canon_motion_type = NML.CommandType;
    tc.NML = NML;
    if (tcqAppend(&fTP.queue, tc) != 0) return tpRefused;
    fTP.done = 0;
    fTP.depth = tcqLength(&fTP.queue);
    return tpOk;
}

void TEMCTrajPlannerNew::limitByAxes(TC_STRUCT& tc, const EmcPose& from, const EmcPose& to) const {
    // Share of the path speed each axis takes at most.
    double share[AxisCount];
    for (int axis = axX; axis < AxisCount; ++axis)
        share[axis] = std::fabs(to[axis] - from[axis]) / tc.target;
    if (tc.motion_type == tcPlannedArc) {
        // Around the circle each axis of its plane may take the whole in-plane
        // speed; the one along the normal takes the helix's rise.
        const PmCircle& c = tc.coords.circle.xyz;
        const double rise = std::min(1.0, pmLength(c.rHelix) / tc.target);
        const double around = std::sqrt(1.0 - rise * rise);
        const double n[3] = {c.normal.x, c.normal.y, c.normal.z};
        for (int axis = axX; axis <= axZ; ++axis)
            share[axis] = std::min(1.0, std::sqrt(std::max(0.0, 1.0 - n[axis] * n[axis])) * around +
                                            std::fabs(n[axis]) * rise);
    }
    for (int axis = axX; axis < AxisCount; ++axis) {
        if (!(share[axis] > 1e-12)) continue;
        tc.maxvel = std::min(tc.maxvel, fTP.axisVelocity[axis] / share[axis]);
        tc.maxaccel = std::min(tc.maxaccel, SpeedShare * fTP.axisAccel[axis] / share[axis]);
    }
}

int32_t TEMCTrajPlannerNew::finishQueueing(const TC_STRUCT& tc, const EmcPose& end) {
    TC_STRUCT* previous = tcqLast(&fTP.queue);
    if (tcqAppend(&fTP.queue, tc) != 0) return tpRefused;
    if (previous && previous->blend_with_next &&
        (previous->motion_type == tcPlannedLine || previous->motion_type == tcPlannedArc)) {
        double axisTurn = 0;
        const bool blends = mayBlend(*previous, tc, &axisTurn);
        previous->axis_turn = axisTurn;
        if (blends && previous->exact_path)
            previous->final_vel = handOverSpeed(*previous, tc, fTP.cycleTime * 1e-6);
        if (!blends || (previous->exact_path && !(previous->final_vel > 0))) previous->blend_with_next = 0;
    }
    fTP.goalPos = end;
    fTP.done = 0;
    fTP.depth = tcqLength(&fTP.queue);
    return tpOk;
}

} // namespace diz
