// Canonical operations that change only the layer's state or the machine
// definition.
#include <algorithm>
#include <cmath>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_machine_access.h"
#include "diz/core/nml_post_processor.h"

namespace diz {

namespace {

// Floor, in per-second units, for the current linear feed rate in both SET_FEED_RATE variants; the
// angular rate has no floor.
constexpr double kMinLinearFeed = 0.001;

// Packs the nine per-axis arguments into an array in AxisIndex order, X at 0 through W at 8, so
// the setters below can loop over axis numbers and test AxisBit(i) against a mask.
std::array<double, AxisCount> Values(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W) {
    return {X, Y, Z, A, B, C, U, V, W};
}

} // namespace

// Replaces all nine program origin values with no mask, each passed through FROM_EXT_LEN; the _MM
// variant below stores the values unchanged. Like the other state changes here, it holds the
// operation lock while writing.
void TNMLInterface::SET_ORIGIN_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                       double V, double W, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        fInterpStatus.fProgramOrigin[i] = FROM_EXT_LEN(v[i]);
}

void TNMLInterface::SET_ORIGIN_OFFSETS_MM(double X, double Y, double Z, double A, double B, double C,
                                          double U, double V, double W, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        fInterpStatus.fProgramOrigin[i] = v[i];
}

// Writes the axis origin only for axes whose bit is set in flags: flags 5 (X 1 plus Z 4) changes X
// and Z and leaves the other seven as they were.
void TNMLInterface::SET_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, int32_t flags, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        if (flags & AxisBit(i)) fInterpStatus.fAxisOrigin[i] = FROM_EXT_LEN(v[i]);
}

void TNMLInterface::SET_AXIS_OFFSETS_MM(double X, double Y, double Z, double A, double B, double C, double U,
                                        double V, double W, int32_t flags, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        if (flags & AxisBit(i)) fInterpStatus.fAxisOrigin[i] = v[i];
}

// Picks each selected axis origin so that the current end point, less every offset, reads as the
// given coordinate. Worked X case: end point 100, program origin 10, tool width offset 2 and a
// given 5 after FROM_EXT_LEN give 100 - 12 - 5 = 83.
void TNMLInterface::ADJUST_AXIS_OFFSETS(double X, double Y, double Z, double A, double B, double C, double U,
                                        double V, double W, int32_t flags, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    // The end point is a machine position: take away the other offsets that
    // moves add, so the end point reads as the given coordinate afterwards.
    TNMLPos others;
    for (int i = 0; i < AxisCount; ++i)
        others[i] = fInterpStatus.fProgramOrigin[i];
    // Only Z carries the tool length offset and only X the tool width offset; the other axes
    // subtract just the program origin.
    others.z += fInterpStatus.fCurrentToolLengthOffset;
    others.x += fInterpStatus.fCurrentToolWidthOffset;
    for (int i = 0; i < AxisCount; ++i)
        if (flags & AxisBit(i))
            fInterpStatus.fAxisOrigin[i] = fEndPointWithOffsets[i] - others[i] - FROM_EXT_LEN(v[i]);
}

// Stores both offsets as given, without FROM_EXT_LEN; ADJUST_AXIS_OFFSETS later subtracts them
// from Z and X.
void TNMLInterface::USE_TOOL_LENGTH_OFFSET(double TLO, double TWO) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fCurrentToolLengthOffset = TLO;
    fInterpStatus.fCurrentToolWidthOffset = TWO;
}

// Keeps the programmed rate raw and derives per-second rates by dividing by 60, so a rate of 600
// becomes 10 before unit conversion.
void TNMLInterface::SET_FEED_RATE(double rate, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fProgrammedFeedrate = rate;
    fInterpStatus.fCurrentLinearFeedRate = FROM_EXT_LEN(rate / 60);
    fInterpStatus.fCurrentAngularFeedRate = FROM_EXT_ANG(rate / 60);
    // The negated >= makes NaN, zero and negative rates fall to kMinLinearFeed as well; a
    // converted rate of 0.0005 is raised to 0.001.
    if (!(fInterpStatus.fCurrentLinearFeedRate >= kMinLinearFeed))
        fInterpStatus.fCurrentLinearFeedRate = kMinLinearFeed;
}

void TNMLInterface::SET_FEED_RATE_DIRECT_MM(double rate, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fProgrammedFeedrate = rate;
    // No unit conversion here: one per-second value serves as both the linear and the angular
    // rate, so 1200 gives 20 for each.
    fInterpStatus.fCurrentLinearFeedRate = rate / 60;
    fInterpStatus.fCurrentAngularFeedRate = rate / 60;
    if (!(fInterpStatus.fCurrentLinearFeedRate >= kMinLinearFeed))
        fInterpStatus.fCurrentLinearFeedRate = kMinLinearFeed;
}

void TNMLInterface::SET_FEED_RATE_STEPS_PER_SECOND(double, const TNMLid&) {}

void TNMLInterface::SELECT_PLANE(int32_t in_plane, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fActivePlane = in_plane;
}

// Only ever sets flags: a clear bit for A, B or C leaves the earlier value, so this call cannot
// mark an axis rotary again. Bits for X, Y, Z and U to W are ignored.
void TNMLInterface::SET_LINEAR_AXES(int32_t Axes, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    if (Axes & AxisBit(axA)) fInterpStatus.fLinearA = true;
    if (Axes & AxisBit(axB)) fInterpStatus.fLinearB = true;
    if (Axes & AxisBit(axC)) fInterpStatus.fLinearC = true;
}

// Records the spindle number and its PWM, RPM and frequency values exactly as passed.
void TNMLInterface::SELECT_SPINDLE(int32_t spindle, int32_t MinPWM, int32_t MaxPWM, int32_t MinRPM,
                                   int32_t MaxRPM, int32_t Freq, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fCurrentSpindle = spindle;
    fMinPWM = MinPWM;
    fMaxPWM = MaxPWM;
    fMinRPM = MinRPM;
    fMaxRPM = MaxRPM;
    fSpindleFreq = Freq;
}

void TNMLInterface::SET_WORKING_DIRECTORY(const std::string& Dir) {
    const TOperationLock lock = LockOperation();
    fWorkingDirectory = Dir;
}

void TNMLInterface::SET_FILE_NAME(const std::string& fn) {
    const TOperationLock lock = LockOperation();
    fFileName = fn;
}

void TNMLInterface::SET_NUM_SPINDLES(int32_t, const TNMLid&) {}
void TNMLInterface::SELECT_TOOL(int32_t, const TNMLid&) {}
void TNMLInterface::OPTIONAL_PROGRAM_STOP(const TNMLid&) {}
void TNMLInterface::PALLET_SHUTTLE(const TNMLid&) {}
void TNMLInterface::START_SPEED_FEED_SYNCH(const TNMLid&) {}
void TNMLInterface::STOP_SPEED_FEED_SYNCH(const TNMLid&) {}
void TNMLInterface::ENABLE_SPEED_OVERRIDE(const TNMLid&) {}
void TNMLInterface::ENABLE_FEED_OVERRIDE(const TNMLid&) {}
void TNMLInterface::DISABLE_SPEED_OVERRIDE(const TNMLid&) {}
void TNMLInterface::DISABLE_FEED_OVERRIDE(const TNMLid&) {}
void TNMLInterface::ORIENT_SPINDLE(double, int32_t, const TNMLid&) {}

// ---- machine definition ----

int32_t TNMLInterface::SET_AXIS_ACCEL(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, int32_t AxisMask, const TNMLid& ID) {
    // Returns 0 without changing anything when there is no machine definition; otherwise it
    // returns what Send gives for the command built below.
    const TOperationLock lock = LockOperation();
    TBaseMechanicalDef* md = MachineDef();
    if (!md) return 0;
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        if (AxisMask & AxisBit(i)) machine::SetMaxAccel(*md, i, FROM_EXT_LEN(v[i]));
    // Floors zero or negative accelerations before anything divides by them.
    machine::CheckAllAxis(*md);
    // The machine acceleration is the largest floored X, Y or Z limit: 500, 800 and 200 give 800.
    // The planner is reconfigured only after this, so it sees the final values.
    machine::SetMachineAccel(*md, std::max({machine::MaxAccel(*md, axX), machine::MaxAccel(*md, axY),
                                            machine::MaxAccel(*md, axZ)}));
    if (fPlanner) fPlanner->SetupFromMachDef(*md);

    TNMLCommand NML;
    SetID(NML, ncSetAxisAccel, ID, ctNonMotion);
    // RoundToInt32 saturates, so an oversized acceleration cannot wrap. The rounded value fills
    // the X and Y slots of Axes, while the pause acceleration and the X maximum velocity travel as
    // doubles.
    const int32_t acc = RoundToInt32(machine::MachineAccel(*md));
    NML.Axes[axX] = acc;
    NML.Axes[axY] = acc;
    NML.AccMMSecSec = machine::PauseAccel(*md);
    NML.FeedMMSec = machine::MaxVel(*md, axX);
    // The mask names X through C (63), whatever AxisMask the caller passed.
    NML.AxisMask = XYZABCMask;
    return Send(NML);
}

// Works like SET_AXIS_ACCEL but sends no command. The machine velocity is the diagonal of the X
// and Y limits, so 300 and 400 give 500, and Z takes no part.
void TNMLInterface::SET_AXIS_VEL(double X, double Y, double Z, double A, double B, double C, double U,
                                 double V, double W, int32_t AxisMask, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    TBaseMechanicalDef* md = MachineDef();
    if (!md) return;
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    for (int i = 0; i < AxisCount; ++i)
        if (AxisMask & AxisBit(i)) machine::SetMaxVel(*md, i, FROM_EXT_LEN(v[i]));
    machine::CheckAllAxis(*md);
    machine::SetMachineVel(*md, std::hypot(machine::MaxVel(*md, axX), machine::MaxVel(*md, axY)));
    if (fPlanner) fPlanner->SetupFromMachDef(*md);
}

// Backlash and both soft limits go through SetAxisLengths and differ only in the machine setter
// passed in.
void TNMLInterface::SET_AXIS_BACKLASH(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, int32_t AxisMask, const TNMLid&) {
    SetAxisLengths(machine::SetBacklash, Values(X, Y, Z, A, B, C, U, V, W), AxisMask);
}

void TNMLInterface::SET_SOFTLIM_MIN(double X, double Y, double Z, double A, double B, double C, double U,
                                    double V, double W, int32_t AxisMask, const TNMLid&) {
    SetAxisLengths(machine::SetSoftLimMin, Values(X, Y, Z, A, B, C, U, V, W), AxisMask);
}

void TNMLInterface::SET_SOFTLIM_MAX(double X, double Y, double Z, double A, double B, double C, double U,
                                    double V, double W, int32_t AxisMask, const TNMLid&) {
    SetAxisLengths(machine::SetSoftLimMax, Values(X, Y, Z, A, B, C, U, V, W), AxisMask);
}

// Takes the lock itself, so its three callers need none. Unlike the acceleration and velocity
// setters, it neither runs CheckAllAxis nor reconfigures the planner.
void TNMLInterface::SetAxisLengths(void (*set)(TBaseMechanicalDef&, int, double),
                                   const std::array<double, AxisCount>& v, int32_t AxisMask) {
    const TOperationLock lock = LockOperation();
    TBaseMechanicalDef* md = MachineDef();
    if (!md) return;
    for (int i = 0; i < AxisCount; ++i)
        if (AxisMask & AxisBit(i)) set(*md, i, FROM_EXT_LEN(v[i]));
}

void TNMLInterface::SET_STEPS_PER_UNIT(double X, double Y, double Z, double A, double B, double C, double U,
                                       double V, double W, int32_t AxisMask, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    TBaseMechanicalDef* md = MachineDef();
    if (!md) return;
    const auto v = Values(X, Y, Z, A, B, C, U, V, W);
    // Steps skip FROM_EXT_LEN and are divided by fLinearUnits instead. A zero input counts as 1,
    // so with fLinearUnits 2 the inputs 0 and 400 give 0.5 and 200.
    for (int i = 0; i < AxisCount; ++i)
        if (AxisMask & AxisBit(i))
            machine::SetStepsMM(*md, i, (v[i] == 0 ? 1.0 : v[i]) / fInterpStatus.fLinearUnits);
    machine::CheckAllAxis(*md);
}

} // namespace diz
