/*
 * Steps one segment per cycle: the velocity that can still brake to the hand-over speed within the
 * remaining distance, capped by request, limits and arc speed, moves progress by the trapezoid of
 * old and new velocity.
 */
#include "diz/core/segment_profile.h"

#include <algorithm>
#include <cmath>

namespace diz {

double arcSpeedLimit(double a, const TC_STRUCT& arc) {
    const PmCircle& c = arc.coords.circle.xyz;
    // v^2 / r = 0.8 a at the tighter end of a spiral: a = 1000, r = 10 gives about 89.4.
    const double tightest = std::max(0.0, std::min(c.radius, c.radius + c.spiral));
    return std::sqrt(ArcNormalShare * a * tightest);
}

double tcPathAccel(const TC_STRUCT& tc) {
    return tc.motion_type == tcPlannedArc ? ArcTangentShare * tc.maxaccel : tc.maxaccel;
}

TCStepResult tcStep(TC_STRUCT& tc) {
    const double T = tc.cycle_time;
    const double v = tc.currentvel;
    const bool arc = tc.motion_type == tcPlannedArc;
    const double a = tcPathAccel(tc);
    if (!tc.blending) tc.vel_at_blend_start = v;

    // Highest velocity from which the segment can still stop at its end, or
    // slow down to the speed at which it hands over to the next one.
    const double e = 0.5 * T * v - (tc.target - tc.progress) - tc.final_vel * tc.final_vel / (2.0 * a);
    // Solves (next + v) T / 2 + (next^2 - final_vel^2) / (2a) = distance left; T = 0.001, v = 0,
    // 10 left, a = 1000 give about 140.9.
    double next = e > 0 ? 0.0 : -0.5 * a * T + a * pmSafeSqrt(0.25 * T * T - (2.0 / a) * e);
    const double unclamped = next;

    if (next <= 0.0) {
        next = 0.0;
        tc.progress = tc.target;
    } else {
        next = std::min(next, tc.reqvel * tc.feed_override);
        next = std::min(next, tc.maxvel);
        if (arc) next = std::min(next, arcSpeedLimit(tc.maxaccel, tc));
        // Speed changes by at most a T per cycle: with the numbers above, anything the caps leave
        // above 1 becomes 1.
        const double accel = std::clamp((next - v) / T, -a, a);
        next = v + accel * T;
        tc.progress += (next + v) * 0.5 * T;
    }
    tc.currentvel = next;
    double beyond = 0;
    if (tc.final_vel > 0 && tc.progress > tc.target) {
        beyond = tc.progress - tc.target;
        tc.progress = tc.target;
    }
    return {next, std::fabs(unclamped - next) < 0.001, beyond};
}

} // namespace diz
