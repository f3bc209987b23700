#pragma once

// Outlines of involute and epicycloid gears and of timing pulleys, mm.

#include "print3d/gears/gear_parameters.h"
#include "print3d/gears/planar.h"

#include <string>

namespace print3d {

// 25.4 / Pitch when the pitch is diametral (LinearUnits not 1), else Pitch.
double GearModule(const TGearParameters& p);

// Empty when the numbers make a gear, else the reason for the operator.
std::string CheckGearParameters(const TGearParameters& p);
std::string CheckPulleyParameters(const TPulleyParameters& p);

// One flank of the tooth gap on the +X axis, from the root outwards.
TContour InvoluteFlank(const TGearParameters& p);
TContour EpicycloidFlank(const TGearParameters& p);
// The whole outline: per tooth the mirrored flank reversed, then the flank,
// turned to the tooth's angle.
TContour GearOutline(const TContour& flank, int32_t teeth);

// The pulley's contours as built: the rim circle (72 corners), the tooth
// profiles turned round it, the bore.
TContours PulleyContours(const TPulleyParameters& p);
// The rim circle minus the union of the tooth profiles: no tooth sticks out
// past the rim.
TContours PulleyRim(const TPulleyParameters& p);

} // namespace print3d
