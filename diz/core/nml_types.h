// Command records that travel from the canonical layer through the planner to
// the controller driver.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace diz {

// Axis order used by every per-axis array of the motion core.
enum AxisIndex : int { axX = 0, axY, axZ, axA, axB, axC, axU, axV, axW, AxisCount };

// Axis bits of masks and flags: X 1, Y 2, Z 4, A 8, B 16, C 32, U 64, V 128, W 256.
constexpr int32_t AxisBit(int axis) {
    return int32_t(1) << axis;
}
constexpr int32_t AllAxesMask = 511;
constexpr int32_t XYZABCMask = 63;

// One integer per axis X..W.
using TAxes = std::array<int32_t, AxisCount>;

struct PmCartesian {
    double x = 0, y = 0, z = 0;
};

// A nine-axis position in mm (degrees for rotary axes) with the motion data
// that travels with it.
struct EmcPose {
    PmCartesian tran;
    double a = 0, b = 0, c = 0;
    double u = 0, v = 0, w = 0;
    double vel = 0;
    double acc = 0;
    double velocityRatio = 0;
    double power = 0;
    int32_t IsRapid = 0;
    int32_t mask = 0;

    double& operator[](int axis);
    double operator[](int axis) const;
};
static_assert(sizeof(EmcPose) == 112, "EmcPose is copied field by field into the 112-byte exported slot");

struct TNMLid {
    int32_t NMLid = 0;
    int32_t GCid = 0;
    int32_t SubGCid = 0;
    int32_t ComOptions = 0;
};

// Routing values of TNMLid::ComOptions.
enum NMLComOptions : int32_t {
    coCheckOnly = 0, // checked, never executed
    coQueued = 1,
    coDirect = 2,  // sent to the controller as a direct command
    coFileJob = 3, // part of a G-code file job, queued
};

struct TNMLSteps {
    TAxes Dist{};
    TAxes DeltaDist{};
    TAxes SPS{};
    int32_t maxSPS = 0;
    int32_t domAxis = 0;
};

struct TNMLGenericCommand {
    double LaserPower = 0;
    int32_t PinMask = 0;
    int32_t OnOff = 0;
    int32_t Tool = 0;
    int32_t Style = 0;
    double Dwell = 0;
    int32_t Branch = 0;
    int32_t MotionMode = 0;
    double tol = 0;
    std::string Msg; // UTF-8
};

struct TNMLTrajPlannerCommand {
    int32_t MotionMode = 0;
    double tol = 0;
    double angle = 0; // radians
};

// The canonical command record. It owns its text and data array, so copies are
// deep copies. A default-constructed record is all zero and empty.
struct TNMLCommand {
    int32_t ComCode = 0;
    int32_t CommandType = 0;
    TNMLid ID;
    int32_t Index = 0;
    int32_t AxisMask = 0;
    TAxes StartAxes{};
    TAxes Axes{};
    EmcPose DeltaPos;
    EmcPose EndPos;
    EmcPose LaserStartPos;
    PmCartesian Center;
    PmCartesian Normal;
    int32_t Turn = 0;
    double FeedMMSec = 0;
    double AccMMSecSec = 0;
    int32_t SpindleSpeed = 0;
    bool Relative = false;
    std::vector<int32_t> Data; // filled only by the driver for its own traffic
    TNMLSteps Steps;
    TNMLGenericCommand Generic;
    TNMLTrajPlannerCommand Planner;
};

// Nine doubles, X..W.
struct TNMLPos {
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0, u = 0, v = 0, w = 0;

    double& operator[](int axis);
    double operator[](int axis) const;
};

// The nine axes X..W as one position.
TNMLPos MakePos(double X, double Y, double Z, double A, double B, double C, double U, double V, double W);
// Sets the nine axes of pose from p; its other fields stay.
void ToPose(const TNMLPos& p, EmcPose& pose);

// Nine positions in steps, X..W.
struct TNMLPosInt {
    int32_t x = 0, y = 0, z = 0, a = 0, b = 0, c = 0, u = 0, v = 0, w = 0;

    int32_t& operator[](int axis);
    int32_t operator[](int axis) const;
};

// The canonical end point and the origins: nine doubles in mm.
using TCANON_POSITION = TNMLPos;

struct TAxisExtent {
    double Min = 0;
    double Max = 0;
    double Width = 0;
    double Mid = 0;
};

// Per-axis extents X..W (XMin, XMax, XWidth, XMid, then Y and so on).
struct TMachineExtents {
    std::array<TAxisExtent, AxisCount> Axis{};
    bool PartHasLocation = false;
};

// Converts a position to steps: rounded half to even, saturated to the
// 32-bit range (NaN gives 0), so that a huge value cannot wrap around.
int32_t RoundToInt32(double value);

} // namespace diz
