/*
 * Each public builder checks its parameters, builds the outline contours, and hands them to
 * addSolid. addSolid extrudes them to the face width and adds the result under the parent as a
 * red, non-pickable TFreeForm. When the hub's width and diameter are both above 0, the hub is a
 * second extrusion attached as a child of the gear. A returned text is a reason for the operator,
 * and an empty one means the part was added.
 */
#include "print3d/gears/gear_builders.h"

#include "print3d/gears/extrusion.h"
#include "print3d/gears/gear_outlines.h"
#include "print3d/scene/scene_object.h"

namespace print3d {
namespace {

constexpr int kCircleSegments = 36;

void paint(TFreeForm& solid) {
    solid.material.frontDiffuse = colours::red;
    solid.material.backDiffuse = colours::red;
    solid.pickable = false;
}

// When the body mesh comes out empty, it returns before anything is created or added.
std::string addSolid(TSceneObject& parent, const TContours& contours, double face, double hubDia,
                     double hubWidth, double bore) {
    Mesh body = ExtrudeEvenOdd(contours, face);
    if (body.triangleCount() == 0) return "The numbers give no printable outline.";
    auto gear = std::make_unique<TFreeForm>("gear");
    gear->hint = "New Gear";
    paint(*gear);
    gear->setMeshes({std::move(body)});
    // The hub needs both a width and a diameter. The bore becomes a second circle inside it, and
    // the odd rule turns that circle into a hole.
    if (hubWidth > 0 && hubDia > 0) {
        TContours hubContours{CirclePolygon(hubDia, kCircleSegments)};
        if (bore > 0) hubContours.push_back(CirclePolygon(bore, kCircleSegments));
        auto hub = std::make_unique<TFreeForm>("hub");
        hub->hint = "New Gear";
        paint(*hub);
        hub->setMeshes({ExtrudeEvenOdd(hubContours, hubWidth)});
        // The position is relative to the gear, so the hub stands on the gear's top face at z =
        // face.
        hub->position = {0, 0, face};
        gear->addChild(std::move(hub));
    }
    parent.addChild(std::move(gear));
    return {};
}

// The bore circle lies inside the toothed outline, so the odd rule in ExtrudeEvenOdd makes it a
// hole.
std::string buildGear(const TGearParameters& params, TSceneObject& parent, const TContour& flank) {
    TContours contours{GearOutline(flank, params.Teeth)};
    if (params.Bore > 0) contours.push_back(CirclePolygon(params.Bore, kCircleSegments));
    return addSolid(parent, contours, params.Face, params.HubDia, params.HubWidth, params.Bore);
}

} // namespace

std::string BuildInvoluteGear(const TGearParameters& params, TSceneObject& parent) {
    TGearParameters p = params;
    // Style is set before the check, so CheckGearParameters tests the pressure angle for involute
    // gears and the pin numbers for epicycloid ones.
    p.Style = 0;
    if (std::string problem = CheckGearParameters(p); !problem.empty()) return problem;
    return buildGear(p, parent, InvoluteFlank(p));
}

std::string BuildEpicycloidGear(const TGearParameters& params, TSceneObject& parent) {
    TGearParameters p = params;
    p.Style = 1;
    if (std::string problem = CheckGearParameters(p); !problem.empty()) return problem;
    return buildGear(p, parent, EpicycloidFlank(p));
}

std::string BuildPulley(const TPulleyParameters& params, TSceneObject& parent) {
    if (std::string problem = CheckPulleyParameters(params); !problem.empty()) return problem;
    // PulleyRim returns the rim circle with the tooth gaps already cut out.
    TContours rim = PulleyRim(params);
    if (params.Bore > 0) rim.push_back(CirclePolygon(params.Bore, kCircleSegments));
    return addSolid(parent, rim, params.Face, params.HubDia, params.HubWidth, params.Bore);
}

} // namespace print3d
