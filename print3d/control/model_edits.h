#pragma once

// The maths behind the "Model:" group of the control window: placing a
// model from the typed scale, position and rotation, and the texts that
// show a model's size and place. No widgets here.

#include "print3d/scene/scene_object.h"

#include <array>
#include <optional>
#include <string>

namespace print3d {

enum class PositionAlignment { Corner, Center };

// The texts of the scale, position and rotation edits.
struct TModelEditTexts {
    std::string scale = "1.0";
    std::string posX = "0.0", posY = "0.0", posZ = "0.0";
    std::string rotX = "0.0", rotY = "0.0", rotZ = "0.0";
};

// What the group shows about a model.
struct TModelDisplay {
    std::string caption;                   // "3D Model:  " + file name
    std::string triangles;                 // "Triangles: %d"
    std::array<std::string, 3> sizeLabels; // "X: %.3f" ...
    std::array<std::string, 3> sizeEdits;  // "%.3f"
    TModelEditTexts edits;
    int head = 0;
};

// The number a user typed ("." or "," as separator, blanks around);
// none when the text is no number.
std::optional<double> ParseEditNumber(const std::string& text);
std::string FormatFixed(double value, int decimals);

// Places the model from the edits: scale on all axes, pitch/turn/roll, then
// moved so its box's corner (or its centre in X and Y) lies at the typed
// position, in user units of linearUnits millimetres. Returns the size of
// the placed model per axis in user units.
std::array<double, 3> ApplyModelEdits(TSceneObject& model, const TModelEditTexts& edits,
                                      PositionAlignment alignment, int head, double linearUnits);

// The size labels and edits for sizes in user units.
void FormatSizes(const std::array<double, 3>& size, TModelDisplay& display);

// Everything the group shows about a model on the table.
TModelDisplay DisplayModelProperties(const TSceneObject& model, PositionAlignment alignment,
                                     double linearUnits);
// The X and Y position edits only, as DisplayModelProperties writes them.
std::pair<std::string, std::string> DisplayModelPosition(const TSceneObject& model,
                                                         PositionAlignment alignment, double linearUnits);
// The group with no model.
TModelDisplay DisplayDefaultProperties();

// The scale that makes a model of size currentSize (at scale 1) typed long
// along one axis: typed / currentSize as "%.4f"; none when the typed text is
// no number, not above 0, or the size is 0.
std::optional<std::string> ScaleForTypedSize(const std::string& typed, double sizeAtScaleOne);

// The typed scale when it is a number above 0.
std::optional<double> PositiveScale(const std::string& text);

} // namespace print3d
