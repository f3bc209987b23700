#include "diz/core/traj_planner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "diz/core/hardware.h"
#include "diz/core/machine_definition.h"
#include "diz/core/nml_codes.h"
#include "diz/core/segment_profile.h"

namespace diz {

namespace {

constexpr double SpeedShare = 0.95; // of the velocity and acceleration limits
constexpr double MinLineLength = 1e-4;

bool isPlanned(const TC_STRUCT* tc) {
    return tc && (tc->motion_type == tcPlannedLine || tc->motion_type == tcPlannedArc);
}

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

const PmLine& abcLine(const TC_STRUCT& tc) {
    return tc.motion_type == tcPlannedArc ? tc.coords.circle.abc : tc.coords.line.abc;
}

// A joint that turns by more than 60 degrees or jumps in the rotary axes.
bool isSharpJoint(const TC_STRUCT& first, const TC_STRUCT& second) {
    if (!pmCartEqual(abcLine(first).end_1.tran, abcLine(second).start.tran)) return true;
    return pmDot(tcEndDirection(first), tcStartDirection(second)) < 0.5;
}

// 1 / radius of an arc segment (the tighter end of a spiral), 0 for a line.
double arcCurvature(const TC_STRUCT& tc) {
    if (tc.motion_type != tcPlannedArc) return 0.0;
    const PmCircle& c = tc.coords.circle.xyz;
    const double tightest = std::min(c.radius, c.radius + c.spiral);
    return tightest > PM_FUZZ ? 1.0 / tightest : 1.0 / PM_FUZZ;
}

void setAxes(EmcPose& pose, const EmcPose& from) {
    pose.tran = from.tran;
    pose.a = from.a;
    pose.b = from.b;
    pose.c = from.c;
    pose.u = from.u;
    pose.v = from.v;
    pose.w = from.w;
}

void addAxes(EmcPose& pose, const EmcPose& after, const EmcPose& before) {
    for (int axis = axX; axis < AxisCount; ++axis)
        pose[axis] += after[axis] - before[axis];
}

void zeroAxes(EmcPose& pose) {
    for (int axis = axX; axis < AxisCount; ++axis)
        pose[axis] = 0.0;
}

} // namespace

TEMCTrajPlannerNew::TEMCTrajPlannerNew() {
    if (tcqAllocate(&fTP.queue, RingSize) == 0) {
        fTP.queueSize = RingSize;
        fTP.cycleTime = 1000;
        Init();
    }
}

void TEMCTrajPlannerNew::Init() {
    fTP.termCond = 2;
    fTP.tolerance = 0.1;
    fTP.motionAngle = 0;
    fTP.cycleTime = 1000;
    fTP.vScale = 1.0;
    fTP.vLimit = 10.0;
    fDrain = false;
    Clear();
}

void TEMCTrajPlannerNew::Clear() {
    tcqReset(&fTP.queue);
    zeroAxes(fTP.currentPos);
    zeroAxes(fTP.goalPos);
    fTP.execId.NMLid = 0;
    fTP.execId.GCid = 0;
    fTP.execId.SubGCid = 0;
    fTP.motionType = 0;
    fTP.done = 1;
    fTP.depth = 0;
    fTP.activeDepth = 0;
    fTP.aborting = 0;
    fTP.vScale = 1.0;
}

void TEMCTrajPlannerNew::SetCurrentPosition(const EmcPose& pos) {
    fTP.currentPos = pos;
    fTP.goalPos = pos;
}

EmcPose TEMCTrajPlannerNew::GetCurrentPosition() {
    return fTP.currentPos;
}

EmcPose TEMCTrajPlannerNew::GetCurrentDeltaPosition() {
    return fTP.curDeltaPos;
}

void TEMCTrajPlannerNew::SetOptions(int32_t) {}

void TEMCTrajPlannerNew::SetupFromMachDef(TBaseMechanicalDef& MachDef) {
    MachDef.CheckAllAxis();
    // The path may go no faster than X and Y together can.
    const double vx = MachDef.AxisX().MaxVelMMSec();
    const double vy = MachDef.AxisY().MaxVelMMSec();
    const double xy = std::sqrt(vx * vx + vy * vy);
    if (MachDef.MaxVelocityMMSec() > xy) MachDef.SetMaxVelocityMMSec(xy);
    fTP.vLimit = MachDef.MaxVelocityMMSec();
}

bool TEMCTrajPlannerNew::tpFull() const {
    return tcqIsFull(&fTP.queue);
}

void TEMCTrajPlannerNew::applyMode(const TNMLCommand& NML) {
    fTP.termCond = NML.Planner.MotionMode == 3 ? 2 : NML.Planner.MotionMode;
    fTP.tolerance = NML.Planner.tol;
    fTP.motionAngle = NML.Planner.angle;
}

int32_t TEMCTrajPlannerNew::ProcessNMLCommand(const TNMLCommand& NML) {
    TNMLPostProcessor::ProcessNMLCommand(NML);
    if (NML.ID.ComOptions == coCheckOnly && NML.ComCode != ncEstop) return 0;

    int32_t result;
    if (NML.ID.ComOptions == coDirect) {
        result = send(NML);
    } else {
        const int32_t added = tpAddNMLCommand(NML);
        const int32_t ran = RunBuffer();
        result = added != tpOk ? added : ran;
    }
    // The mode applies once, here: queued segments keep the blend settings
    // they were queued with.
    if (NML.ComCode == ncMotionControlMode) applyMode(NML);
    fLastResult = result;
    return result;
}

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
        return tpRefused;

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
    tc.axis_mask = static_cast<unsigned char>(NML.AxisMask & 255);
    tc.blend_with_next = kind == tcPlannedLine && fTP.termCond == 2;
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

    const double swept = arc.xyz.angle * arc.xyz.radius;
    tc.target = std::sqrt(swept * swept + pmDot(arc.xyz.rHelix, arc.xyz.rHelix));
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
    tc.blend_with_next = fTP.termCond == 2;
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

int32_t TEMCTrajPlannerNew::finishQueueing(const TC_STRUCT& tc, const EmcPose& end) {
    if (tcqAppend(&fTP.queue, tc) != 0) return tpRefused;
    fTP.goalPos = end;
    fTP.done = 0;
    fTP.depth = tcqLength(&fTP.queue);
    return tpOk;
}

void TEMCTrajPlannerNew::DrainBuffer() {
    fDrain = true;
    RunBuffer();
}

int32_t TEMCTrajPlannerNew::RunBuffer() {
    int32_t result = 0;
    while (fDrain || tcqLength(&fTP.queue) >= LookAhead) {
        const int32_t cycle = tpRunCycle();
        if (fTP.done == 1) break;
        switch (cycle) {
        case tpCycleMoved:
        case tcWholeLine:
        case tcProbeLine:
        case tcAxisPosition:
            result = send(outputFor(cycle));
            break;
        case tcNonMotion: {
            fNMLComInfo.ID = fTP.execId;
            result = send(fNMLComInfo);
            break;
        }
        default: // silent position settings, mode items and empty cycles send
                 // nothing
            break;
        }
    }
    return result;
}

TNMLCommand TEMCTrajPlannerNew::outputFor(int32_t cycle) const {
    // Built from scratch each time, so that nothing of an earlier output
    // (message, feed, mask) reaches the driver with this one.
    TNMLCommand out;
    out.ID = fTP.execId;
    out.EndPos = fTP.currentPos;
    switch (cycle) {
    case tpCycleMoved:
        out.ComCode = ncPosition;
        out.CommandType = fTP.motionType;
        break;
    case tcWholeLine:
    case tcProbeLine:
        out.ComCode = ncStraightMove;
        out.CommandType = cycle;
        out.DeltaPos = fTP.curDeltaPos;
        out.FeedMMSec = fTP.currentPos.vel;
        out.AccMMSecSec = fTP.currentPos.acc;
        out.AxisMask = fTP.currentPos.mask;
        out.Relative = false;
        break;
    case tcAxisPosition:
        out.ComCode = ncSetAxisPosition;
        out.CommandType = ctAxisPosition;
        out.AxisMask = fTP.currentPos.mask;
        out.Relative = false;
        break;
    default:
        break;
    }
    return out;
}

int32_t TEMCTrajPlannerNew::send(const TNMLCommand& out) {
    const int32_t result = fHardware ? fHardware->SendCommandToHardware(out) : 0;
    fLastResult = result;
    return result;
}

int32_t TEMCTrajPlannerNew::consumeWhole(TC_STRUCT& item) {
    fTP.execId = item.id;
    const int kind = item.motion_type;
    switch (kind) {
    case tcWholeLine:
    case tcProbeLine:
    case tcAxisPosition:
    case tcAxisPositionSilent: {
        const TC_LINE_COORDS& line = item.coords.line;
        EmcPose start;
        start.tran = line.xyz.start.tran;
        start.a = line.abc.start.tran.x;
        start.b = line.abc.start.tran.y;
        start.c = line.abc.start.tran.z;
        start.u = line.uvw.start.tran.x;
        start.v = line.uvw.start.tran.y;
        start.w = line.uvw.start.tran.z;
        item.progress = item.target;
        setAxes(fTP.currentPos, tcPosition(item));
        fTP.currentPos.vel = item.reqvel;
        fTP.currentPos.acc = item.maxaccel;
        fTP.currentPos.mask = item.axis_mask;
        fTP.currentPos.IsRapid = item.is_rapid ? 1 : 0;
        fTP.curDeltaPos = EmcPose{};
        addAxes(fTP.curDeltaPos, fTP.currentPos, start);
        break;
    }
    case tcNonMotion:
    case tcPlannerMode:
        fNMLComInfo = item.NML;
        break;
    default:
        break;
    }
    tcqDrop(&fTP.queue, 1);
    switch (kind) {
    case tcWholeLine:
    case tcProbeLine:
    case tcNonMotion:
    case tcAxisPosition:
    case tcAxisPositionSilent:
    case tcPlannerMode:
        return kind;
    default:
        return tpCycleUnknown;
    }
}

void TEMCTrajPlannerNew::firstCycleOfNext(TC_STRUCT& tc, TC_STRUCT& nexttc) {
    TC_STRUCT* after = tcqPeek(&fTP.queue, 2, static_cast<int>(std::nearbyint(fTP.cycleTime)));
    if (!isPlanned(after)) {
        after = nullptr;
        nexttc.blend_with_next = 0;
    }
    nexttc.currentvel = 0;
    fTP.depth = 1;
    fTP.activeDepth = 1;
    nexttc.active = 1;
    nexttc.blending = 0;
    nexttc.maxvel = std::min(nexttc.maxvel, fTP.vLimit);
    const bool sharpBefore = tc.blend_with_next && isSharpJoint(tc, nexttc);
    const bool sharpAfter = nexttc.blend_with_next && after && isSharpJoint(nexttc, *after);
    if (sharpBefore || sharpAfter) nexttc.maxaccel *= 0.5;
}

void TEMCTrajPlannerNew::computeBlendVelocity(TC_STRUCT& tc, const TC_STRUCT& nexttc) const {
    // Fast enough to blend, slow enough for the next segment to take over.
    double blendVel = std::sqrt(nexttc.target / nexttc.maxaccel) * nexttc.maxaccel;
    blendVel = std::min(blendVel, nexttc.reqvel * nexttc.feed_override);
    if (tc.maxaccel < nexttc.maxaccel) blendVel *= tc.maxaccel / nexttc.maxaccel;
    tc.blend_vel = blendVel;
    if (tc.tolerance == 0) return;

    const double d = std::clamp(pmDot(tcEndDirection(tc), tcStartDirection(nexttc)), -1.0, 1.0);
    const double theta = std::acos(-d) / 2.0;
    const double turn = std::numbers::pi - 2.0 * theta;
    if (std::fabs(turn) > tc.blend_angle) {
        // Keeps the rounded corner within the tolerance of the programmed one.
        const double limit = 2.0 * pmSafeSqrt(tc.maxaccel * tc.tolerance / std::cos(theta));
        tc.blend_vel = std::min(tc.blend_vel, limit);
    } else {
        tc.vel_at_blend_start = tc.reqvel;
        tc.blend_vel = tc.reqvel;
    }

    // While both segments move, the curved one is shifted along the other by
    // up to the blend distance D = v^2 / (2 a): its bulge D^2 / (2 r) adds to
    // the corner's D sin(turn) / 4. Together they must stay within the
    // tolerance, or tangent arcs would be cut inside by far more than it.
    const double curvature = arcCurvature(tc) + arcCurvature(nexttc);
    if (curvature > 0 && tc.tolerance > 0) {
        const double s = std::fabs(std::sin(turn)) / 4.0;
        const double blendDistance = (-s + std::sqrt(s * s + 2.0 * curvature * tc.tolerance)) / curvature;
        tc.blend_vel = std::min(tc.blend_vel, std::sqrt(2.0 * tc.maxaccel * blendDistance));
    }
}

int32_t TEMCTrajPlannerNew::tpRunCycle() {
    fTickCounter++;
    const int period = static_cast<int>(std::nearbyint(fTP.cycleTime));
    TC_STRUCT* tc = tcqPeek(&fTP.queue, 0, period);
    if (!tc) {
        tcqReset(&fTP.queue);
        fTP.goalPos = fTP.currentPos;
        fTP.done = 1;
        fTP.depth = 0;
        fTP.activeDepth = 0;
        fTP.aborting = 0;
        fTP.execId.NMLid = 0;
        fTP.execId.GCid = 0;
        fTP.execId.SubGCid = 0;
        fTP.motionType = 0;
        return tpCycleEmpty;
    }
    if (tc->motion_type >= tcWholeLine) return consumeWhole(*tc);
    if (tc->progress == tc->target) {
        tcqDrop(&fTP.queue, 1);
        tc = tcqPeek(&fTP.queue, 0, period);
        if (!tc) return tpCycleEmpty;
        if (tc->motion_type >= tcWholeLine) return consumeWhole(*tc);
    }
    fTP.execId = tc->id;

    TC_STRUCT* nexttc = nullptr;
    if (tc->blend_with_next) {
        nexttc = tcqPeek(&fTP.queue, 1, period);
        if (!isPlanned(nexttc)) nexttc = nullptr;
    }
    if (!nexttc) tc->blend_with_next = 0;

    if (!tc->active) {
        tc->currentvel = 0;
        fTP.depth = 0;
        fTP.activeDepth = 0;
        fTP.motionType = tc->canon_motion_type;
        tc->active = 1;
        tc->blending = 0;
        tc->maxvel = std::min(tc->maxvel, fTP.vLimit);
        if (tc->blend_with_next) tc->maxaccel *= 0.5;
    }
    if (nexttc && !nexttc->active) firstCycleOfNext(*tc, *nexttc);
    if (nexttc && nexttc->maxaccel != 0) computeBlendVelocity(*tc, *nexttc);

    const EmcPose before = tcPosition(*tc);
    const TCStepResult primary = tcStep(*tc);
    const EmcPose after = tcPosition(*tc);

    double velocity;
    if (nexttc && (tc->blending || (primary.finalDeceleration && primary.velocity < tc->blend_vel))) {
        tc->blending = 1;
        const TC_STRUCT& leading = tc->currentvel > nexttc->currentvel ? *tc : *nexttc;
        fTP.motionType = leading.canon_motion_type;
        fTP.distance_to_go = leading.target - leading.progress;
        fTP.execId = leading.id;

        // The next segment takes over what the current one gives up.
        const double requested = nexttc->reqvel;
        nexttc->reqvel = std::max(0.0, tc->vel_at_blend_start - primary.velocity) / nexttc->feed_override;
        const EmcPose nextBefore = tcPosition(*nexttc);
        tcStep(*nexttc);
        const EmcPose nextAfter = tcPosition(*nexttc);
        nexttc->reqvel = requested;

        addAxes(fTP.currentPos, after, before);
        addAxes(fTP.currentPos, nextAfter, nextBefore);
        velocity = tc->currentvel + nexttc->currentvel;
    } else {
        fTP.distance_to_go = tc->target - tc->progress;
        fTP.motionType = tc->canon_motion_type;
        setAxes(fTP.currentPos, after);
        velocity = primary.velocity;
    }
    fTP.currentPos.vel = velocity;
    fTP.currentPos.acc = 0;
    fTP.currentPos.mask = 0;
    fTP.currentPos.velocityRatio = velocity / tc->reqvel;
    fTP.currentPos.power = tc->power;
    fTP.currentPos.IsRapid = tc->is_rapid ? 1 : 0;
    return tpCycleMoved;
}

} // namespace diz
