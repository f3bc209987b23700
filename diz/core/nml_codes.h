// Command codes (TNMLCommand::ComCode) and command types (CommandType).
#pragma once

#include <cstdint>

namespace diz {

enum NMLComCode : int32_t {
    ncEnableEstopPin = 3,
    ncEnablePausePin = 4,
    ncEnableCycleStartPin = 5,
    ncSetInputPolarities = 6,
    ncFeedHold = 7,
    ncFeedHoldRelease = 8,
    ncResetEstopPin = 9,
    ncEstop = 10,
    ncSetStopMode = 11,
    ncAutonomousMode = 13,
    ncSetAxisAccel = 28,
    ncPosition = 30, // one planner interpolation cycle
    ncStraightMove = 32,
    ncSaveScan = 33,
    ncPerformScanXY = 34,
    ncPerformScanXYStart = 35, // second record of a surface scan
    ncEnableTerrainFollow = 40,
    ncProbe = 41,
    ncFeedrateOverride = 42,
    ncSetBaseFrequencies = 43,
    ncUserFeedHoldRelease = 45,
    ncSetAxisPosition = 46,
    ncOutputBit = 53,
    ncStopMotion = 55,
    ncSavePosition = 57,
    ncRestorePosition = 58,
    ncMotionControlMode = 61,
    ncComment = 62,
    ncArcMove = 63,
    ncDwell = 66,
    ncWaitForInputBit = 67,
    ncWaitForUserInput = 68,
    ncProgramEnd = 69,
    ncStepsMove = 71,
    ncStraightMoveUVW = 72,
    ncDeclareTool = 73,
    ncRunRasterLaser = 75,
    ncSetPWM = 76,
    ncVectorLaser = 77,
    ncTraverseImage = 78,
    ncPWMTickle = 79,
    ncSetOutputPolarities = 80,
    ncSetStopModeRepeat = 82, // SET_STOP_MODE sends its record a second time under this code
    ncAuxOutputPort = 83,
    ncWaitForNoMotion = 84,
    ncProgramMessageStop = 85,
    ncSetUserFlag = 86,
};

enum NMLCommandType : int32_t {
    ctFileLine = 1,     // line of a G-code file job: interpolated and blended
    ctFileArc = 3,      // arc of a G-code file job: interpolated
    ctWholeLine = 4,    // passed whole to the controller
    ctProbeLine = 5,    // line made while probing in a file job, passed whole
    ctOtherArc = 6,     // arc not from a file job
    ctNonMotion = 7,    // kept in order, passed on unchanged
    ctAxisPosition = 8, // axis position setting
    ctPlannerMode = 10, // applied by the planner, not passed on
};

// Output pins of the code-53 record.
constexpr int32_t PinSpindleClockwise = 1;
constexpr int32_t PinSpindleCounterClockwise = 2;
constexpr int32_t PinFlood = 3;
constexpr int32_t PinMist = 4;
constexpr int32_t OutputOn = 65535;

// First number of the program messages of PROGRAM_MESSAGE_STOP.
constexpr int32_t FirstProgramMessage = 30000;

} // namespace diz
