#pragma once

// Gears and pulleys as extruded solids in the scene: the toothed solid with
// its hub as a child standing on it.

#include "print3d/gears/gear_parameters.h"

#include <string>

namespace print3d {

class TSceneObject;
class TFreeForm;

// Each returns an empty text when the solid was added under parent, else
// the reason the numbers make no part (nothing is added).
std::string BuildInvoluteGear(const TGearParameters& params, TSceneObject& parent);
std::string BuildEpicycloidGear(const TGearParameters& params, TSceneObject& parent);
std::string BuildPulley(const TPulleyParameters& params, TSceneObject& parent);

} // namespace print3d
