// One 1 ms cycle of the planner: items taken off whole, or the head segment
// stepped and, near its end, blended into the next one.
#include "diz/core/traj_planner.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "diz/core/segment_profile.h"

namespace diz {

namespace {

bool isPlanned(const TC_STRUCT* tc) {
    return tc && (tc->motion_type == tcPlannedLine || tc->motion_type == tcPlannedArc);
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

} // namespace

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
    // Where either segment is an arc, its pull towards the centre adds to the
    // other's braking whatever the joint: each keeps half the limit.
    const bool curved = nexttc.motion_type == tcPlannedArc ||
                        (tc.blend_with_next && tc.motion_type == tcPlannedArc) ||
                        (nexttc.blend_with_next && after && after->motion_type == tcPlannedArc);
    // A joint run through at speed turns within one cycle: that turn takes
    // its share of the limit too.
    const bool handsOver = tc.final_vel > 0 || nexttc.final_vel > 0;
    if (sharpBefore || sharpAfter || curved || handsOver) nexttc.maxaccel *= 0.5;
}

void TEMCTrajPlannerNew::computeBlendVelocity(TC_STRUCT& tc, const TC_STRUCT& nexttc) const {
    // No faster than the next segment may go itself, or the pair would slow
    // down at both segments' rates once the current one has finished.
    double nextMayGo = std::min(nexttc.reqvel * nexttc.feed_override, nexttc.maxvel);
    if (nexttc.motion_type == tcPlannedArc)
        nextMayGo = std::min(nextMayGo, arcSpeedLimit(nexttc.maxaccel, nexttc));
    // Fast enough to blend, slow enough for the next segment to take over.
    double blendVel = std::sqrt(nexttc.target / nexttc.maxaccel) * nexttc.maxaccel;
    blendVel = std::min(blendVel, nextMayGo);
    if (tc.maxaccel < nexttc.maxaccel) blendVel *= tc.maxaccel / nexttc.maxaccel;
    tc.blend_vel = blendVel;
    if (tc.tolerance == 0) return;

    const double a1 = tcPathAccel(tc), a2 = tcPathAccel(nexttc);
    const double d = std::clamp(pmDot(tcEndDirection(tc), tcStartDirection(nexttc)), -1.0, 1.0);
    const double theta = std::acos(-d) / 2.0;
    const double turn = std::numbers::pi - 2.0 * theta;
    // The next segment must take the speed over within its own limits and,
    // once this one has braked, still stop within its length; a short one
    // would otherwise brake while this one still does, at both their rates.
    const double fits = std::sqrt(2.0 * nexttc.target / (1.0 / a1 + 1.0 / a2));
    if (std::fabs(turn) > tc.blend_angle) {
        // Keeps the rounded corner within the tolerance of the programmed one.
        const double limit = 2.0 * pmSafeSqrt(a1 * tc.tolerance / std::cos(theta));
        tc.blend_vel = std::min(tc.blend_vel, limit);
    } else {
        // A straight joint needs no slowing for a corner.
        tc.blend_vel = std::min({tc.reqvel, nextMayGo, fits});
        tc.vel_at_blend_start = tc.blend_vel;
    }
    // The other axes' corners, where their pace along the path changes, are
    // rounded within the same tolerance.
    if (tc.axis_turn > 0)
        tc.blend_vel = std::min(tc.blend_vel, std::sqrt(8.0 * a1 * tc.tolerance / tc.axis_turn));

    // While both segments move, the curved one is shifted along the other by
    // up to the blend distance D = v^2 / (2 a): its bulge D^2 / (2 r) adds to
    // the corner's D sin(turn) / 4. Together they must stay within the
    // tolerance, or tangent arcs would be cut inside by far more than it.
    const double curvature = arcCurvature(tc) + arcCurvature(nexttc);
    if (curvature > 0 && tc.tolerance > 0) {
        const double s = std::fabs(std::sin(turn)) / 4.0;
        const double blendDistance = (-s + std::sqrt(s * s + 2.0 * curvature * tc.tolerance)) / curvature;
        tc.blend_vel = std::min(tc.blend_vel, std::sqrt(2.0 * a1 * blendDistance));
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
    if (!nexttc) {
        tc->blend_with_next = 0;
        tc->final_vel = 0;
    }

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
    if (nexttc && tc->final_vel > 0)
        tc->blend_vel = 0; // an exact path never blends: it hands over at the joint
    else if (nexttc && nexttc->maxaccel != 0)
        computeBlendVelocity(*tc, *nexttc);

    const EmcPose before = tcPosition(*tc);
    const TCStepResult primary = tcStep(*tc);
    const EmcPose after = tcPosition(*tc);

    double velocity;
    if (nexttc && tc->final_vel > 0 && tc->progress == tc->target && tc->currentvel > 0) {
        // Handed over at speed: the next segment runs on from the joint for
        // the rest of the cycle.
        nexttc->currentvel = tc->currentvel;
        nexttc->progress = std::min(primary.beyond, nexttc->target);
        fTP.motionType = nexttc->canon_motion_type;
        fTP.distance_to_go = nexttc->target - nexttc->progress;
        fTP.execId = nexttc->id;
        setAxes(fTP.currentPos, tcPosition(*nexttc));
        velocity = nexttc->currentvel;
    } else if (nexttc && (tc->blending || (primary.finalDeceleration && primary.velocity < tc->blend_vel))) {
        if (!tc->blending) {
            // The pair moves no faster than the blend velocity: the cycle
            // before may have been up to one step above it, and the next
            // segment's length leaves no room for more.
            tc->vel_at_blend_start = std::min(tc->vel_at_blend_start, tc->blend_vel);
            tc->blending = 1;
        }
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
