// Command records that travel from the canonical layer through the
// post-processor or planner to the controller driver.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "diz.h"

namespace diz {

// These share their layout with the exported copy, so they are the C records.
using TNMLid = ::TNMLidRecord;
using PmCartesian = ::TPmCartesianRecord;
using EmcPose = ::TEmcPoseRecord;
using TNMLSteps = ::TNMLStepsRecord;
using TNMLTrajPlannerCommand = ::TNMLTrajPlannerRecord;

// Index of each axis in the nine-element arrays.
enum TAxisIndex : int { AxisX = 0, AxisY, AxisZ, AxisA, AxisB, AxisC, AxisU, AxisV, AxisW, AxisCount };

// ComOptions routing values.
enum TComOptions : int32_t { ComCheckOnly = 0, ComQueued = 1, ComDirect = 2, ComFileJob = 3 };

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

struct TNMLCommand {
    int32_t ComCode = 0;
    int32_t CommandType = 0;
    TNMLid ID{};
    int32_t Index = 0;
    int32_t AxisMask = 0;
    std::array<int32_t, 9> StartAxes{};
    std::array<int32_t, 9> Axes{};
    EmcPose DeltaPos{};
    EmcPose EndPos{};
    EmcPose LaserStartPos{};
    PmCartesian Center{};
    PmCartesian Normal{};
    int32_t Turn = 0;
    double FeedMMSec = 0;
    double AccMMSecSec = 0;
    int32_t SpindleSpeed = 0;
    uint8_t Relative = 0;
    std::vector<int32_t> Data;
    TNMLSteps Steps{};
    TNMLGenericCommand Generic;
    TNMLTrajPlannerCommand Planner{};
};

struct TNMLPos {
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0, u = 0, v = 0, w = 0;
};

struct TNMLPosInt {
    int32_t x = 0, y = 0, z = 0, a = 0, b = 0, c = 0, u = 0, v = 0, w = 0;
};

struct TAxisExtent {
    double Min = 0, Max = 0, Width = 0, Mid = 0;
};

// Per axis X..W; the named fields of the record map to Axis[i].
struct TMachineExtents {
    std::array<TAxisExtent, 9> Axis{};
    bool PartHasLocation = false;
};

// The byte-exact copy that DIZGetLastNMLCommand hands out; the text and
// array references are written as 0.
TNMLCommandRecord ToExportRecord(const TNMLCommand& cmd);

} // namespace diz
