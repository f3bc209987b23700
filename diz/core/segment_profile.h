// One interpolation cycle of a single segment: a trapezoidal velocity profile
// that stops exactly at the segment's end.
#pragma once

#include "diz/core/segment_queue.h"

namespace diz {

struct TCStepResult {
    double velocity = 0;            // velocity after the cycle
    bool finalDeceleration = false; // the stop at the end limits the velocity
};

// Advances tc.progress by one cycle of tc.cycle_time. Needs tc.maxaccel > 0.
TCStepResult tcStep(TC_STRUCT& tc);

} // namespace diz
