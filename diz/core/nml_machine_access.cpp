/*
 * Thin accessors that let the canonical layer read and change the machine definition and the
 * hardware's step positions. The maximum speed and acceleration getters, per axis and
 * machine-wide, pass through Floored, so an unusable value reads back as 10. Every setter stores
 * its value unchanged, leaving checks to CheckAllAxis.
 */
#include "diz/core/nml_machine_access.h"

#include "diz/core/hardware.h"
#include "diz/core/machine_definition.h"

namespace diz::machine {

namespace {
// The same floors CheckAllAxis applies to unusable axis values.
constexpr double kSmallest = 0.1;
// Values below kSmallest, and NaN, are replaced by this.
constexpr double kFloor = 10;

double Floored(double v) {
    // v != v is true only for NaN. For example 0.05 becomes 10, 0.1 stays 0.1 and a negative value
    // becomes 10.
    return v < kSmallest || v != v ? kFloor : v;
}
} // namespace

// Null hardware gives a null definition rather than a call through it.
TBaseMechanicalDef* DefinitionOf(TCNCHardware* hardware) {
    return hardware ? hardware->MachineDef() : nullptr;
}

TNMLPosInt PositionSteps(TCNCHardware& hardware) {
    return hardware.GetPositionSteps();
}

TNMLPosInt ProbedPositionSteps(TCNCHardware& hardware) {
    return hardware.GetProbedPositionSteps();
}

double StepsMM(const TBaseMechanicalDef& md, int axis) {
    return md.Axis(axis).StepsMM();
}

double StepsToMM(const TBaseMechanicalDef& md, int axis, double steps) {
    const double spmm = md.Axis(axis).StepsMM();
    // Zero steps per mm returns 0 steps' worth of mm instead of dividing by zero.
    return spmm == 0 ? 0 : steps / spmm;
}

double MaxVel(const TBaseMechanicalDef& md, int axis) {
    return Floored(md.Axis(axis).MaxVelMMSec());
}

double MaxAccel(const TBaseMechanicalDef& md, int axis) {
    return Floored(md.Axis(axis).MaxAccel());
}

// Backlash and pause acceleration are not floored, so zero or negative values reach the caller.
double Backlash(const TBaseMechanicalDef& md, int axis) {
    return md.Axis(axis).BacklashMM();
}

double MachineAccel(const TBaseMechanicalDef& md) {
    return Floored(md.MaxAccelMMSec());
}

double PauseAccel(const TBaseMechanicalDef& md) {
    return md.PauseAccel();
}

// A value such as 0 is stored as is; only reads through MaxVel and MaxAccel show it as 10.
void SetStepsMM(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetStepsMM(value);
}
void SetMaxVel(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetMaxVelMMSec(value);
}
void SetMaxAccel(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetMaxAccel(value);
}
void SetBacklash(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetBacklashMM(value);
}
void SetSoftLimMin(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetSoftLimMinMM(value);
}
void SetSoftLimMax(TBaseMechanicalDef& md, int axis, double value) {
    md.Axis(axis).SetSoftLimMaxMM(value);
}
void SetMachineAccel(TBaseMechanicalDef& md, double value) {
    md.SetMaxAccelMMSec(value);
}
void SetMachineVel(TBaseMechanicalDef& md, double value) {
    md.SetMaxVelocityMMSec(value);
}
void CheckAllAxis(TBaseMechanicalDef& md) {
    md.CheckAllAxis();
}

} // namespace diz::machine
