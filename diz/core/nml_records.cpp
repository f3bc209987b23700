// Canonical operations that send one non-motion record to the controller:
// spindle, outputs, pins, probing, stops, messages and axis positions.
#include <cmath>
#include <numbers>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_machine_access.h"

namespace diz {

namespace {

// The first failure of a sequence of records is the one to report.
int32_t FirstFailure(int32_t a, int32_t b) {
    // Both arguments are evaluated before the call, so the second record is sent even when the
    // first failed. Example: (3, 0) gives 3, and (0, 5) gives 5.
    return a != 0 ? a : b;
}

} // namespace

// ---- spindle and outputs ----

int32_t TNMLInterface::SET_SPINDLE_SPEED(double R, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The stored speed is R rounded to an integer. Below 1 RPM the PWM stays 0. Otherwise the RPM
    // is clamped to [fMinRPM, fMaxRPM] and mapped linearly onto the PWM range, with a zero span
    // replaced by 1. Example: 0–24000 RPM onto 0–1000 at 12000 RPM gives 500.
    fInterpStatus.fSpindleSpeed = std::nearbyint(R);
    int32_t pwm = 0;
    if (R >= 1) {
        int64_t rpm = RoundToInt32(R);
        if (rpm < fMinRPM) rpm = fMinRPM;
        if (rpm > fMaxRPM) rpm = fMaxRPM;
        int64_t span = int64_t(fMaxRPM) - fMinRPM;
        if (span == 0) span = 1;
        pwm = RoundToInt32(double(rpm - fMinRPM) / double(span) * (double(fMaxPWM) - fMinPWM)) + fMinPWM;
        if (pwm > fMaxPWM) pwm = fMaxPWM;
    }
    TNMLCommand NML;
    SetID(NML, ncSetPWM, ID, ctNonMotion);
    NML.Generic.LaserPower = pwm;
    NML.Generic.PinMask = 1;
    // The record reuses Dwell to carry the spindle PWM frequency.
    NML.Generic.Dwell = fSpindleFreq;
    return Send(NML);
}

int32_t TNMLInterface::START_SPINDLE_CLOCKWISE(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The opposite direction pin is cleared before this one is set, so this sequence never sets
    // both pins together.
    const int32_t r = SendOutputBit(PinSpindleCounterClockwise, false, ID);
    return FirstFailure(r, SendOutputBit(PinSpindleClockwise, true, ID));
}

int32_t TNMLInterface::START_SPINDLE_COUNTERCLOCKWISE(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    const int32_t r = SendOutputBit(PinSpindleClockwise, false, ID);
    return FirstFailure(r, SendOutputBit(PinSpindleCounterClockwise, true, ID));
}

int32_t TNMLInterface::STOP_SPINDLE_TURNING(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // Both direction pins are cleared; the first failure is reported.
    const int32_t r = SendOutputBit(PinSpindleClockwise, false, ID);
    return FirstFailure(r, SendOutputBit(PinSpindleCounterClockwise, false, ID));
}

int32_t TNMLInterface::MIST_ON(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(PinMist, true, ID);
}
int32_t TNMLInterface::MIST_OFF(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(PinMist, false, ID);
}
int32_t TNMLInterface::FLOOD_ON(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(PinFlood, true, ID);
}
int32_t TNMLInterface::FLOOD_OFF(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(PinFlood, false, ID);
}

// Motion and aux bit operations send the same output-bit record; only the pin and the state
// differ.
int32_t TNMLInterface::SET_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(pinID, true, ID);
}

int32_t TNMLInterface::CLEAR_MOTION_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(pinID, false, ID);
}

int32_t TNMLInterface::SET_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(pinID, true, ID);
}

int32_t TNMLInterface::CLEAR_AUX_OUTPUT_BIT(int32_t pinID, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendOutputBit(pinID, false, ID);
}

// The output value travels in OnOff and the pin mask in PinMask.
int32_t TNMLInterface::SET_AUX_OUTPUT_PORT(int32_t Output, int32_t mask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncAuxOutputPort, ID, ctNonMotion);
    NML.Generic.PinMask = mask;
    NML.Generic.OnOff = Output;
    return Send(NML);
}

// Generic fields are reused: Dwell carries the frequency and LaserPower the duty.
int32_t TNMLInterface::SET_PWM_FREQUENCY_DUTY(double frequency, double duty, int32_t mask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncSetPWM, ID, ctNonMotion);
    NML.Generic.PinMask = mask;
    NML.Generic.Dwell = frequency;
    NML.Generic.LaserPower = duty;
    return Send(NML);
}

// Here tol carries the frequency, Dwell the minimum duty and LaserPower the maximum duty.
int32_t TNMLInterface::SET_VECTOR_LASER(double freq, double minduty, double maxduty, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncVectorLaser, ID, ctNonMotion);
    NML.Generic.tol = freq;
    NML.Generic.Dwell = minduty;
    NML.Generic.LaserPower = maxduty;
    return Send(NML);
}

int32_t TNMLInterface::SET_PWM_TICKLE(double frequency, double duty, int32_t OnOff, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncPWMTickle, ID, ctNonMotion);
    NML.Generic.OnOff = OnOff;
    NML.Generic.Dwell = frequency;
    NML.Generic.LaserPower = duty;
    return Send(NML);
}

// The flag is rounded to the nearest integer before it is sent.
int32_t TNMLInterface::SET_USER_FLAG(double Flag, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncSetUserFlag, ID, ctNonMotion);
    NML.Generic.OnOff = RoundToInt32(Flag);
    return Send(NML);
}

// Branch carries the current spindle and Style the selection.
int32_t TNMLInterface::DECLARE_TOOL(int32_t slot, int32_t sel, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncDeclareTool, ID, ctNonMotion);
    NML.Generic.Tool = slot;
    NML.Generic.Branch = fInterpStatus.fCurrentSpindle;
    NML.Generic.Style = sel;
    return Send(NML);
}

// ---- program flow ----

int32_t TNMLInterface::WAIT_FOR_INPUT_BIT(int32_t BitMask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncWaitForInputBit, ID, ctNonMotion);
    NML.Generic.PinMask = BitMask;
    // The wait is for the masked inputs with OnOff set to OutputOn.
    NML.Generic.OnOff = OutputOn;
    return Send(NML);
}

int32_t TNMLInterface::WAIT_FOR_USER_INPUT(int32_t code, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncWaitForUserInput, ID, ctNonMotion);
    NML.Generic.PinMask = code;
    return Send(NML);
}

int32_t TNMLInterface::PROGRAM_STOP(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // Sent as a user-input wait whose code is OutputOn.
    return WAIT_FOR_USER_INPUT(OutputOn, ID);
}

int32_t TNMLInterface::PROGRAM_MESSAGE_STOP(const std::string& Msg, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncProgramMessageStop, ID, ctNonMotion);
    // fMsgCode is post-incremented, so each message stop carries a new code. Its text is appended
    // to fMsgs.
    NML.Generic.PinMask = fMsgCode++;
    fMsgs.push_back(Msg);
    return Send(NML);
}

int32_t TNMLInterface::DWELL(double seconds, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncDwell, ID, ctNonMotion);
    NML.Generic.Dwell = seconds;
    return Send(NML);
}

int32_t TNMLInterface::COMMENT(const std::string& s, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // Numbered like every record, but the controller has no use for it.
    TNMLCommand NML;
    SetID(NML, ncComment, ID, ctNonMotion);
    NML.Generic.Msg = s;
    return 0;
}

int32_t TNMLInterface::SET_MOTION_CONTROL_MODE(int32_t mode, double tol, double angle, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncMotionControlMode, ID, ctPlannerMode);
    NML.Planner.MotionMode = mode;
    NML.Planner.tol = tol;
    // Degrees become radians, and a negative angle becomes 0. Example: 90 gives π/2.
    NML.Planner.angle = angle < 0 ? 0 : angle * std::numbers::pi / 180;
    return Send(NML);
}

int32_t TNMLInterface::WAIT_FOR_NO_MOTION(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncWaitForNoMotion, ID);
}

// ---- axis positions ----

namespace {

// Packs the nine values in axis order X through W.
std::array<double, AxisCount> Values(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W) {
    return {X, Y, Z, A, B, C, U, V, W};
}

} // namespace

int32_t TNMLInterface::SET_AXIS_POSITION(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, uint16_t AxisFlags, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    auto v = Values(X, Y, Z, A, B, C, U, V, W);
    // Values are converted from external units only; no origins or tool offsets are added, unlike
    // a straight move.
    for (double& x : v)
        x = FROM_EXT_LEN(x);
    return SetAxisPositionMM(v, AxisFlags, ID);
}

int32_t TNMLInterface::SET_AXIS_POSITION_MM(double X, double Y, double Z, double A, double B, double C,
                                            double U, double V, double W, uint16_t AxisFlags,
                                            const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SetAxisPositionMM(Values(X, Y, Z, A, B, C, U, V, W), AxisFlags, ID);
}

int32_t TNMLInterface::SetAxisPositionMM(const std::array<double, AxisCount>& v, uint16_t AxisFlags,
                                         const TNMLid& ID) {
    // Only the flagged axes take a new position; the others keep theirs, in
    // the record as well, because the planner continues from its end position.
    for (int i = 0; i < AxisCount; ++i)
        if (AxisFlags & AxisBit(i)) fEndPointWithOffsets[i] = v[i];
    TNMLCommand NML;
    SetID(NML, ncSetAxisPosition, ID, ctAxisPosition);
    for (int i = 0; i < AxisCount; ++i)
        NML.EndPos[i] = fEndPointWithOffsets[i];
    NML.AxisMask = AxisFlags;
    NML.Relative = false;
    return Send(NML);
}

// Without a machine definition the end point keeps its old values, but the record still goes out
// with the raw steps. The record's EndPos then holds the unchanged millimetre positions.
int32_t TNMLInterface::SET_AXIS_POSITION_RAW(int32_t X, int32_t Y, int32_t Z, int32_t A, int32_t B, int32_t C,
                                             int32_t U, int32_t V, int32_t W, uint8_t AxisFlags,
                                             const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    const TAxes steps{X, Y, Z, A, B, C, U, V, W};
    // The end point stays in millimetres: steps / steps per mm.
    if (const TBaseMechanicalDef* md = MachineDef())
        for (int i = 0; i < AxisCount; ++i)
            if (AxisFlags & AxisBit(i)) fEndPointWithOffsets[i] = machine::StepsToMM(*md, i, steps[i]);
    TNMLCommand NML;
    SetID(NML, ncSetAxisPosition, ID, ctAxisPosition);
    NML.Steps.Dist = steps;
    for (int i = 0; i < AxisCount; ++i)
        NML.EndPos[i] = fEndPointWithOffsets[i];
    NML.AxisMask = AxisFlags;
    NML.Relative = false;
    return Send(NML);
}

// ---- stops, pins and probing ----

int32_t TNMLInterface::SET_STOP_MODE(int32_t XMask, int32_t YMask, int32_t ZMask, int32_t AMask,
                                     int32_t BMask, int32_t CMask, int32_t UMask, int32_t VMask,
                                     int32_t WMask, int32_t IsHard, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    const TAxes masks{XMask, YMask, ZMask, AMask, BMask, CMask, UMask, VMask, WMask};
    // The sum is kept in 64 bits so nine 32-bit masks cannot overflow it. Any positive total turns
    // on the probing flag, which changes the line type of later moves.
    int64_t sum = 0;
    for (int32_t m : masks)
        sum += m;
    fInterpStatus.fProbing = sum > 0;
    TNMLCommand NML;
    SetID(NML, ncSetStopMode, ID, ctNonMotion);
    NML.Axes = masks;
    NML.Index = IsHard;
    // The same record is sent twice. The second copy gets the next record number and the repeat
    // code, and both are sent whatever the first result.
    const int32_t r = Send(NML);
    ++fNMLidNo;
    NML.ID.NMLid = fNMLidNo;
    NML.ComCode = ncSetStopModeRepeat;
    return FirstFailure(r, Send(NML));
}

int32_t TNMLInterface::TURN_PROBE_ON(int32_t State, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The flag is set before sending, so later moves are typed as probe lines even if this send
    // fails.
    fInterpStatus.fProbing = true;
    TNMLCommand NML;
    SetID(NML, ncProbe, ID, ctNonMotion);
    NML.Generic.OnOff = State;
    return Send(NML);
}

int32_t TNMLInterface::TURN_PROBE_OFF(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // Clearing the flag returns later file moves to ordinary file-line types.
    fInterpStatus.fProbing = false;
    TNMLCommand NML;
    SetID(NML, ncProbe, ID, ctNonMotion);
    NML.Generic.OnOff = 0;
    return Send(NML);
}

int32_t TNMLInterface::ENABLE_ESTOP_PIN(int32_t Enable, int32_t IO, int32_t IOMask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncEnableEstopPin, ID, ctNonMotion);
    NML.Generic.OnOff = Enable;
    NML.Generic.Style = IO;
    NML.Generic.PinMask = IOMask;
    return Send(NML);
}

int32_t TNMLInterface::ENABLE_PAUSE_PIN(int32_t Enable, int32_t Style, int32_t IO, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncEnablePausePin, ID, ctNonMotion);
    NML.Generic.OnOff = Enable;
    NML.Generic.Style = Style;
    NML.Generic.PinMask = IO;
    return Send(NML);
}

int32_t TNMLInterface::ENABLE_CYCLESTART_PIN(int32_t Enable, int32_t RepeatEnabled, int32_t FileStartLocation,
                                             const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncEnableCycleStartPin, ID, ctNonMotion);
    NML.Generic.OnOff = Enable;
    NML.Generic.Style = RepeatEnabled;
    NML.Generic.Branch = FileStartLocation;
    return Send(NML);
}

int32_t TNMLInterface::ENABLE_TERRAIN_FOLLOW_PINS(int32_t Enable, double MinZ, double MaxZ, double Vel,
                                                  const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncEnableTerrainFollow, ID, ctNonMotion);
    NML.Generic.OnOff = Enable;
    // The Z limits ride in the end pose's x and y, converted from external units.
    NML.EndPos.tran.x = FROM_EXT_LEN(MinZ);
    NML.EndPos.tran.y = FROM_EXT_LEN(MaxZ);
    // Velocity per minute becomes per second, e.g. 600 becomes 10. The floor also catches NaN or
    // negative values.
    NML.FeedMMSec = FROM_EXT_LEN(Vel) / 60;
    if (!(NML.FeedMMSec >= 0.001)) NML.FeedMMSec = 0.001;
    return Send(NML);
}

int32_t TNMLInterface::SET_INPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncSetInputPolarities, ID, ctNonMotion);
    NML.Generic.PinMask = PolaritiesMask;
    return Send(NML);
}

int32_t TNMLInterface::SET_OUTPUT_POLARITIES(int32_t PolaritiesMask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncSetOutputPolarities, ID, ctNonMotion);
    NML.Generic.PinMask = PolaritiesMask;
    return Send(NML);
}

int32_t TNMLInterface::SET_AUTONAMOUS_MODE(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncAutonomousMode, ID);
}
int32_t TNMLInterface::FEEDHOLD(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncFeedHold, ID);
}
int32_t TNMLInterface::FEEDHOLD_RELEASE(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncFeedHoldRelease, ID);
}
int32_t TNMLInterface::USER_FEEDHOLD_RELEASE(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncUserFeedHoldRelease, ID);
}

int32_t TNMLInterface::ESTOP(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The flag is set before sending and stays set even if the send fails.
    fESTOP = true;
    // An e-stop must never wait behind queued motion, nor be dropped as a
    // check-only command: it always goes to the controller at once.
    TNMLid id = ID;
    id.ComOptions = coDirect;
    return SendSimple(ncEstop, id);
}

int32_t TNMLInterface::RESET_ESTOP_PIN(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The flag is cleared before sending, whatever the controller answers.
    fESTOP = false;
    return SendSimple(ncResetEstopPin, ID);
}

int32_t TNMLInterface::SAVE_POSITION(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncSavePosition, ID);
}
int32_t TNMLInterface::STOP_MOTION(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    return SendSimple(ncStopMotion, ID);
}

int32_t TNMLInterface::RESTORE_POSITION(double FeedRate, int32_t mask, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The controller holds the saved position; a queue would plan the record as
    // a line to zero.
    if (!DirectOrCheckOnly(ID)) return ResultRefused;
    TNMLCommand NML;
    // Typed as a file line; the feed rate is passed through unconverted.
    SetID(NML, ncRestorePosition, ID, ctFileLine);
    NML.AxisMask = mask;
    NML.FeedMMSec = FeedRate;
    return Send(NML);
}

int32_t TNMLInterface::SET_BASE_FREQUENCIES(int32_t InterpolationPeriod, int32_t BasePWMFrequency,
                                            int32_t StepInverted, int32_t PWMInverted, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    SetID(NML, ncSetBaseFrequencies, ID, ctNonMotion);
    // Fields are reused: Index carries the interpolation period, SpindleSpeed the base PWM
    // frequency, Turn the step inversion and AxisMask the PWM inversion.
    NML.Index = InterpolationPeriod;
    NML.SpindleSpeed = BasePWMFrequency;
    NML.Turn = StepInverted;
    NML.AxisMask = PWMInverted;
    return Send(NML);
}

int32_t TNMLInterface::FEEDRATE_OVERRIDE(int32_t Percent, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // The percentage is stored before sending, so it is kept even when the send fails.
    fInterpStatus.fFeedrateOverride = Percent;
    TNMLCommand NML;
    SetID(NML, ncFeedrateOverride, ID, ctNonMotion);
    NML.Index = Percent;
    return Send(NML);
}

} // namespace diz
