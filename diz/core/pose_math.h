// Vectors, straight lines and circular, helical or spiral arcs in space, as the
// planner uses them to describe its segments. Plain functions over value
// records; they keep no state and report a status code instead of throwing.
#pragma once

#include "diz/core/nml_types.h"

namespace diz {

// Status codes of the pose functions.
enum PmStatus : int {
    PM_OK = 0,
    PM_ERR = -1,      // bad argument
    PM_NORM_ERR = -3, // a normalisation or projection failed
    PM_DIV_ERR = -4,  // a circle whose angle is 0
};

// Below this, lengths and differences count as zero.
constexpr double PM_FUZZ = 1e-6;

struct PmRotationVector {
    double s = 0, x = 0, y = 0, z = 0; // angle and axis
};

struct PmQuaternion {
    double s = 1, x = 0, y = 0, z = 0;
};

struct PmPose {
    PmCartesian tran;
    PmQuaternion rot; // carried along, never interpreted
};

struct PmLine {
    PmPose start;
    PmPose end_1;
    PmCartesian uVec; // unit direction
    PmQuaternion qVec;
    double tmag = 0; // length
    double rmag = 0; // rotation magnitude, always 0
    int tmag_is_greater_than_rmag = 0;
    int tmag_zero = 0;
    int rmag_zero = 0;
};

struct PmCircle {
    PmCartesian center;
    PmCartesian normal;
    PmCartesian rTan;   // centre to start
    PmCartesian rPerp;  // normal x rTan
    PmCartesian rHelix; // rise along the normal over the whole arc
    double radius = 0;
    double angle = 0;  // swept angle, radians
    double spiral = 0; // growth of the radius over the whole arc
};

double pmSafeSqrt(double x);
double pmDot(const PmCartesian& a, const PmCartesian& b);
PmCartesian pmCross(const PmCartesian& a, const PmCartesian& b);
double pmLength(const PmCartesian& a);
double pmDistance(const PmCartesian& a, const PmCartesian& b);
PmCartesian pmAdd(const PmCartesian& a, const PmCartesian& b);
PmCartesian pmSub(const PmCartesian& a, const PmCartesian& b);
PmCartesian pmScale(const PmCartesian& a, double s);
// out = a / |a|. A zero vector fills out with the largest finite double and
// gives PM_NORM_ERR.
int pmNormalize(const PmCartesian& a, PmCartesian* out);
// out = (a . b^) b^; PM_NORM_ERR when b is zero.
int pmProject(const PmCartesian& a, const PmCartesian& b, PmCartesian* out);
// out = a minus its projection on n.
int pmPlaneProject(const PmCartesian& a, const PmCartesian& n, PmCartesian* out);
bool pmCartEqual(const PmCartesian& a, const PmCartesian& b);
bool pmQuatEqual(const PmQuaternion& a, const PmQuaternion& b);
bool pmPoseEqual(const PmPose& p, const PmPose& q);

int pmLineSetup(PmLine* line, const PmPose& start, const PmPose& end);
int pmLinePointAt(const PmLine& line, double len, PmPose* out);

// turn > 0 adds whole turns; turn < 0 runs the other way round with -1 - turn
// extra turns.
int pmCircleSetup(PmCircle* circle, const PmPose& start, const PmPose& end, const PmCartesian& center,
                  const PmCartesian& normal, int turn);
int pmCirclePointAt(const PmCircle& circle, double angle, PmPose* out);

} // namespace diz
