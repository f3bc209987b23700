#pragma once

// Timing belt data: pitch, pitch-line offset, tooth height and the shape of
// one belt tooth seen along the pulley axis.

#include "print3d/gears/gear_parameters.h"
#include "print3d/gears/planar.h"

namespace print3d {

// Outside diameter of a pulley of `teeth` teeth for the belt type, mm.
double PulleyOutsideDiameter(int32_t type, int32_t teeth);
double BeltToothHeight(int32_t type);
double BeltPitch(int32_t type);
// Appends the type's tooth profile points in order: from (w, lowest y) up to
// (w, 0), over the tooth, to (-w, 0) and (-w, lowest y).
void PulleyToothProfile(int32_t type, TContour& nodes);
bool IsBeltType(int32_t type);

} // namespace print3d
