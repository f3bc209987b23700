// One planner segment and the fixed-size ring that holds the queued segments.
#pragma once

#include <vector>

#include "diz/core/nml_types.h"
#include "diz/core/pose_math.h"

namespace diz {

// Kinds of queued items (TC_STRUCT::motion_type). Kinds below tcNonMotion are
// motion; kinds from tcWholeLine up are consumed whole in one cycle.
enum TCMotionType : int {
    tcPlannedLine = 1,
    tcPlannedArc = 3,
    tcWholeLine = 4,    // executed by the controller itself
    tcProbeLine = 5,    // executed by the controller itself
    tcNonMotion = 7,    // passed on unchanged
    tcAxisPosition = 8, // passed on as an axis-position setting
    tcAxisPositionSilent = 9,
    tcPlannerMode = 10,
};

struct TC_LINE_COORDS {
    PmLine xyz, abc, uvw;
};

struct TC_CIRCLE_COORDS {
    PmCircle xyz;
    PmLine abc, uvw;
    // The programmed end, so that a finished arc lands on it exactly instead of
    // on the rounded end of the circle evaluation.
    PmCartesian xyzEnd;
};

struct TC_COORDS {
    TC_LINE_COORDS line;
    TC_CIRCLE_COORDS circle;
};

struct TC_STRUCT {
    double cycle_time = 0; // seconds
    double progress = 0;   // distance covered
    double target = 0;     // segment length
    double maxaccel = 0;
    double reqvel = 0;
    int reqSPS = 0;
    double maxvel = 0;
    double currentvel = 0;
    double feed_override = 0;
    double power = 0;
    TNMLid id;
    TC_COORDS coords;
    int motion_type = 0;
    int active = 0;
    int canon_motion_type = 0;
    int blend_with_next = 0;
    int blending = 0;
    double blend_vel = 0;
    double blend_angle = 0;
    int is_rapid = 0;
    double vel_at_blend_start = 0;
    double tolerance = 0;
    int exact_path = 0; // 1 = no corner may be rounded: stop unless the joint is tangent
    // Largest change, at the joint with the next segment, of how far an axis
    // other than X, Y and Z moves per unit of path.
    double axis_turn = 0;
    // On an exact path, the speed at which the segment hands over to the next
    // one at their joint; 0 stops there or blends.
    double final_vel = 0;
    int32_t axis_mask = 0; // all nine axis bits, so a W move keeps its W
    TNMLCommand NML;       // whole command, for non-motion and mode items
};

struct TC_QUEUE_STRUCT {
    std::vector<TC_STRUCT> queue;
    int size = 0;
    int _len = 0;
    int start = 0; // oldest item
    int end_1 = 0; // next free slot
    int allFull = 0;
};

// The nine-axis position of a segment at its progress; the exact end once the
// segment is finished.
EmcPose tcPosition(const TC_STRUCT& tc);
// Unit direction of travel at the start or end of the xyz path (0 when the xyz
// path has no length).
PmCartesian tcStartDirection(const TC_STRUCT& tc);
PmCartesian tcEndDirection(const TC_STRUCT& tc);

int tcqAllocate(TC_QUEUE_STRUCT* q, int n);
int tcqReset(TC_QUEUE_STRUCT* q);
int tcqAppend(TC_QUEUE_STRUCT* q, const TC_STRUCT& tc);
int tcqDrop(TC_QUEUE_STRUCT* q, int n);
int tcqLength(const TC_QUEUE_STRUCT* q);
// The item appended last, or nullptr when the ring is empty.
TC_STRUCT* tcqLast(TC_QUEUE_STRUCT* q);
// The n-th item from the front, or nullptr. A look-ahead (n > 0) never passes
// a non-motion item. Sets the item's cycle_time from the period in
// microseconds.
TC_STRUCT* tcqPeek(TC_QUEUE_STRUCT* q, int n, int period);
bool tcqIsFull(const TC_QUEUE_STRUCT* q);

} // namespace diz
