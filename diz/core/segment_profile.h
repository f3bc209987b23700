// One interpolation cycle of a single segment: a trapezoidal velocity profile
// that stops exactly at the segment's end.
#pragma once

#include "diz/core/segment_queue.h"

namespace diz {

struct TCStepResult {
    double velocity = 0;            // velocity after the cycle
    bool finalDeceleration = false; // the stop at the end limits the velocity
    double beyond = 0;              // distance run past the end when handing over at speed
};

// Highest speed on an arc with acceleration limit a: the pull towards the
// centre takes this share of the limit, leaving the rest to speed changes
// along the path, so that together they stay within it.
constexpr double ArcNormalShare = 0.8;
constexpr double ArcTangentShare = 0.6; // sqrt(1 - ArcNormalShare^2)
double arcSpeedLimit(double a, const TC_STRUCT& arc);
// The rate at which the segment speeds up or brakes along its path.
double tcPathAccel(const TC_STRUCT& tc);

// Advances tc.progress by one cycle of tc.cycle_time. Needs tc.maxaccel > 0.
TCStepResult tcStep(TC_STRUCT& tc);

} // namespace diz
