// What the canonical layer reads and writes of the machine definition and the
// driver, in one place. Axis limits are read with the same floors that
// CheckAllAxis applies, so a definition that was never checked cannot make a
// move divide by zero.
#pragma once

#include <cstdint>

#include "diz/core/nml_types.h"

namespace diz {

class TCNCHardware;
class TBaseMechanicalDef;

namespace machine {

TBaseMechanicalDef* DefinitionOf(TCNCHardware* hardware);
TNMLPosInt PositionSteps(TCNCHardware& hardware);
TNMLPosInt ProbedPositionSteps(TCNCHardware& hardware);

double StepsMM(const TBaseMechanicalDef& md, int axis);
// steps / steps per mm; 0 when the axis has no step resolution.
double StepsToMM(const TBaseMechanicalDef& md, int axis, double steps);
double MaxVel(const TBaseMechanicalDef& md, int axis);
double MaxAccel(const TBaseMechanicalDef& md, int axis);
double Backlash(const TBaseMechanicalDef& md, int axis);
double MachineAccel(const TBaseMechanicalDef& md);
double PauseAccel(const TBaseMechanicalDef& md);

void SetStepsMM(TBaseMechanicalDef& md, int axis, double value);
void SetMaxVel(TBaseMechanicalDef& md, int axis, double value);
void SetMaxAccel(TBaseMechanicalDef& md, int axis, double value);
void SetBacklash(TBaseMechanicalDef& md, int axis, double value);
void SetSoftLimMin(TBaseMechanicalDef& md, int axis, double value);
void SetSoftLimMax(TBaseMechanicalDef& md, int axis, double value);
void SetMachineAccel(TBaseMechanicalDef& md, double value);
void SetMachineVel(TBaseMechanicalDef& md, double value);
void CheckAllAxis(TBaseMechanicalDef& md);

} // namespace machine
} // namespace diz
