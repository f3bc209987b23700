/*
 * Turns the texts of the model group into a placement, and the placement back into texts.
 * ApplyModelEdits resets the model, applies scale and rotation, measures the box in scene
 * coordinates and then shifts the model so the box lands at the typed point. The Display functions
 * read the position, box, rotation and scale back as three-decimal texts. ParseEditNumber and
 * FormatFixed do not depend on the locale. Lengths are divided or multiplied by linearUnits, and a
 * value of 0 or less is taken as 1.
 */
#include "print3d/control/model_edits.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>

namespace print3d {
namespace {

double numberOr(const std::string& text, double fallback) {
    return ParseEditNumber(text).value_or(fallback);
}

// The box of the model in scene coordinates.
Box3 placedBox(const TSceneObject& model) {
    return model.absoluteBox();
}

std::array<double, 3> sizeOf(const Box3& box, double linearUnits) {
    const Vec3d s = box.size();
    // With linearUnits 25.4, a box 50.8 wide gives a size of 2.
    const double l = linearUnits > 0 ? linearUnits : 1.0;
    return {s.x / l, s.y / l, s.z / l};
}

} // namespace

// Trims blanks and tabs, turns every comma into a point and drops one leading plus, which
// from_chars would reject. from_chars must then use the whole text. For example, " 1,5 " gives
// 1.5, while "1.5mm", "1,234.5" and blank text give none.
std::optional<double> ParseEditNumber(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::nullopt;
    std::string t = text.substr(first, text.find_last_not_of(" \t") - first + 1);
    std::replace(t.begin(), t.end(), ',', '.');
    if (!t.empty() && t.front() == '+') t.erase(0, 1);
    double value = 0;
    const auto [end, ec] = std::from_chars(t.data(), t.data() + t.size(), value);
    if (ec != std::errc() || end != t.data() + t.size()) return std::nullopt;
    return value;
}

// to_chars in fixed format always writes a point. A result that does not fit the buffer gives "0".
std::string FormatFixed(double value, int decimals) {
    // Never the locale's separator: these texts also go into files.
    char text[400];
    const auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, decimals);
    if (ec != std::errc()) return "0";
    std::string out(text, end);
    // "%.3f" shows a tiny negative value as "-0.000"; so does this.
    return out;
}

std::array<double, 3> ApplyModelEdits(TSceneObject& model, const TModelEditTexts& edits,
                                      PositionAlignment alignment, int head, double linearUnits) {
    // Position, rotation and scale are reset first, so the box measured below depends only on the
    // typed edits and not on an earlier placement.
    const double l = linearUnits > 0 ? linearUnits : 1.0;
    model.position = {};
    model.rotationDegrees = {};
    model.scale = {1, 1, 1};

    // A scale of 0 or less would flatten or mirror the model: taken as 1.
    const double s = PositiveScale(edits.scale).value_or(1);
    model.scale = {s, s, s};
    model.rotationDegrees = {numberOr(edits.rotX, 0), numberOr(edits.rotY, 0), numberOr(edits.rotZ, 0)};

    // Measured after scale and rotation but with position zero, so the shift below is relative to
    // the model's own origin.
    const Box3 b = placedBox(model);
    const Vec3d at{numberOr(edits.posX, 0) * l, numberOr(edits.posY, 0) * l, numberOr(edits.posZ, 0) * l};
    // Corner puts the box minimum at the typed point. Center puts the middle of the box at the
    // typed point in X and Y, while Z still uses the box bottom. For example, a box from x -2 to 6
    // with typed X 1 and units 25.4 gives 27.4 for Corner and 25.4+2-4=23.4 for Center. An empty
    // box leaves the position at zero.
    if (!b.empty()) {
        if (alignment == PositionAlignment::Center)
            model.position = {at.x - b.min.x - (b.max.x - b.min.x) / 2,
                              at.y - b.min.y - (b.max.y - b.min.y) / 2, at.z - b.min.z};
        else
            model.position = {at.x - b.min.x, at.y - b.min.y, at.z - b.min.z};
    }
    // The head number is kept in tag, and DisplayModelProperties reads it back as head.
    model.tag = head;
    return sizeOf(b, l);
}

void FormatSizes(const std::array<double, 3>& size, TModelDisplay& display) {
    const char* axes[] = {"X: ", "Y: ", "Z: "};
    for (size_t k = 0; k < 3; ++k) {
        display.sizeLabels[k] = axes[k] + FormatFixed(size[k], 3);
        display.sizeEdits[k] = FormatFixed(size[k], 3);
    }
}

std::pair<std::string, std::string> DisplayModelPosition(const TSceneObject& model,
                                                         PositionAlignment alignment, double linearUnits) {
    const double l = linearUnits > 0 ? linearUnits : 1.0;
    const Vec3d p = model.absolutePosition();
    // Center shows the absolute position itself. Corner subtracts half the box size. For example,
    // x 30 with a box 10 wide and units 1 gives "25.000".
    if (alignment == PositionAlignment::Center) return {FormatFixed(p.x / l, 3), FormatFixed(p.y / l, 3)};
    const Vec3d size = placedBox(model).size();
    return {FormatFixed((p.x - size.x / 2) / l, 3), FormatFixed((p.y - size.y / 2) / l, 3)};
}

TModelDisplay DisplayModelProperties(const TSceneObject& model, PositionAlignment alignment,
                                     double linearUnits) {
    const double l = linearUnits > 0 ? linearUnits : 1.0;
    TModelDisplay d;
    d.caption = "3D Model:  " + std::filesystem::path(model.hint).filename().string();
    size_t triangles = 0;
    // Only FreeForm objects report triangles; any other kind shows 0.
    if (model.kind() == SceneObjectKind::FreeForm)
        triangles = static_cast<const TFreeForm&>(model).triangleCount();
    d.triangles = "Triangles: " + std::to_string(triangles);
    const Box3 box = placedBox(model);
    FormatSizes(sizeOf(box, l), d);
    std::tie(d.edits.posX, d.edits.posY) = DisplayModelPosition(model, alignment, l);
    const Vec3d p = model.absolutePosition();
    // Z always subtracts half the box height, whichever alignment is chosen.
    d.edits.posZ = FormatFixed((p.z - box.size().z / 2) / l, 3);
    d.edits.rotX = FormatFixed(model.rotationDegrees.x, 3);
    d.edits.rotY = FormatFixed(model.rotationDegrees.y, 3);
    d.edits.rotZ = FormatFixed(model.rotationDegrees.z, 3);
    d.edits.scale = FormatFixed(model.scale.x, 3);
    d.head = model.tag;
    return d;
}

TModelDisplay DisplayDefaultProperties() {
    TModelDisplay d;
    d.caption = "3D Model:  No Model";
    d.triangles = "Triangles: 0";
    FormatSizes({0, 0, 0}, d);
    const std::string zero = "0.000";
    // Filled in the field order of TModelEditTexts, so the scale shows "1.000" and the position
    // and rotation edits show "0.000".
    d.edits = {"1.000", zero, zero, zero, zero, zero, zero};
    d.head = 0;
    return d;
}

// For example, typed 50 at size 200 gives "0.2500". Typed 0.01 at size 1000 gives "0.0000", which
// is rejected.
std::optional<std::string> ScaleForTypedSize(const std::string& typed, double sizeAtScaleOne) {
    const auto v = ParseEditNumber(typed);
    if (!v || !(*v > 0) || !std::isfinite(*v) || !(sizeAtScaleOne > 0)) return std::nullopt;
    const std::string scale = FormatFixed(*v / sizeAtScaleOne, 4);
    // A size so small that the scale shows as 0 would flatten the model.
    if (!(ParseEditNumber(scale).value_or(0) > 0)) return std::nullopt;
    return scale;
}

std::optional<double> PositiveScale(const std::string& text) {
    const auto v = ParseEditNumber(text);
    // Rejects zero, negative values, infinity and NaN.
    if (!v || !(*v > 0) || !std::isfinite(*v)) return std::nullopt;
    return v;
}

} // namespace print3d
