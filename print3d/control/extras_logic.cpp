/*
 * Holds the logic behind the control window's extras: gear and pulley building, key filters for
 * numeric fields, relief file paths, and text detail printing. Gear building reads the typed texts
 * with fallbacks, builds the part into a separate cube, and moves its children into the temporary
 * scene object only when the builder reports no problem. Text detail printing turns the texts
 * under the top and bottom detail cubes into raster regions on one layer. It then hands that layer
 * to the pipeline as a special print.
 */
#include "print3d/control/extras_logic.h"

#include "common/core/StringUtilities.h"
#include "lx/lx.h"
#include "print3d/gears/gear_builders.h"
#include "print3d/pipeline/print_pipeline.h"
#include "print3d/regions/text_regions.h"
#include "print3d/scene/lx_layer_paths.h"
#include "print3d/scene/scene.h"

#include <cmath>

namespace print3d {
namespace {

// Indices into GearStyleEntries: 0 is the spur gear, 1 to 8 are the timing pulleys, and 9 is the
// epicycloid.
constexpr int kSpurGear = 0;
constexpr int kFirstPulley = 1;
constexpr int kLastPulley = 8;
constexpr int kEpicycloid = 9;

// A number typed with any accepted separator; the fallback when the text
// holds none.
double number(const QString& text, double fallback) {
    bool ok = false;
    // Text that does not parse, including empty text, gives the fallback.
    const double v = NormalizeNumberText(text.trimmed(), QString()).toDouble(&ok);
    return ok ? v : fallback;
}

int wholeNumber(const QString& text, int fallback) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : fallback;
}

int32_t roundToInt(double v) {
    // Rounds in the current rounding mode, which by default sends halves to even: 2.5 gives 2 and
    // 3.5 gives 4.
    return static_cast<int32_t>(std::nearbyint(v));
}

// The plate's texts under one detail cube as regions in raster units,
// mirrored for printing face down and placed at the cube.
lx::TVQRegionArrayInt detailRegions(const TSpaceText& text, const TDummyCube& cube, double modelScale,
                                    const lx::TVQLXParameters& pars) {
    lx::TVQRegionArrayInt regions;
    TextToRegions(text, regions, pars, pars.RasterDPI);
    // A scale of -1 on x mirrors the text, because the detail is printed face down.
    lx::LXIScaleRegions(regions, -1, 1, 0);
    lx::LXISetRegionsDirection(regions, false);
    // For example, with LinearUnits 1, cubeSize 100 and modelScale 1, c is 25.4 / 1 * 1 * 1 =
    // 25.4.
    const double c = 25.4 / pars.LinearUnits * (cube.cubeSize / 100) * modelScale;
    lx::LXIScaleRegions(regions, c, c, 0);
    const Vec3d at = cube.absolutePosition();
    // The cube position is converted to raster units. At x 10 with RasterDPI 300 and LinearUnits
    // 25.4, this gives 10 * 300 / 25.4 = 118.1, which rounds to 118.
    lx::LXITranslateRegions(regions, roundToInt(at.x * pars.RasterDPI / pars.LinearUnits),
                            roundToInt(at.y * pars.RasterDPI / pars.LinearUnits));
    return regions;
}

template <typename F> void forEachSpaceText(const TSceneObject& cube, F f) {
    // Only direct children of the cube are visited; texts nested deeper are not included.
    for (const auto& child : cube.children())
        if (child->kind() == SceneObjectKind::SpaceText) f(static_cast<const TSpaceText&>(*child));
}

} // namespace

const QStringList& GearStyleEntries() {
    static const QStringList entries{"20 Degree Spur Gear",   "MXL Timing Pulley ",
                                     "XL Timing Pulley",      "HTD 3mm Timing Pulley",
                                     "HTD 5mm Timing Pulley", "HTD 8mm Timing Pulley",
                                     "GT2 2mm Timing Pulley", "GT2 3mm Timing Pulley",
                                     "GT2 5mm Timing Pulley", "Epicycloid"};
    return entries;
}

TGearTypeView GearTypeView(int index) {
    TGearTypeView view;
    // Pitch can be typed only for the spur gear and the epicycloid; pins only for the epicycloid.
    view.pitchVisible = index == kSpurGear || index == kEpicycloid;
    view.pinsVisible = index == kEpicycloid;
    // The epicycloid also presets the pitch field's text.
    if (index == kEpicycloid) view.pitchText = "14.51428";
    view.saveText = index == kSpurGear ? "Save GEAR Stl" : "Save PULLEY Stl";
    return view;
}

QString BuildGearModel(int index, const TGearEditTexts& t, double linearUnits, TSceneObject& temp) {
    // An index outside 0 to 9, such as -1 when nothing is selected, returns the prompt as the
    // problem text.
    if (index < 0 || index > kEpicycloid) return "Please select a Gear Type above";
    // The fallbacks are in typed units and are then scaled. An empty face with linearUnits 25.4
    // gives 0.375 * 25.4 = 9.525.
    const double face = number(t.face, 0.375) * linearUnits;
    const double hubDia = number(t.hubDia, 0.5) * linearUnits;
    const double hubWidth = number(t.hubWidth, 0.375) * linearUnits;
    const double bore = number(t.bore, 0.25) * linearUnits;
    const int teeth = wholeNumber(t.teeth, 20);
    std::string problem;
    // The new part must be checked before the old one goes.
    TDummyCube built;
    if (index >= kFirstPulley && index <= kLastPulley) {
        TPulleyParameters p;
        // Pulley styles count from 0, so index 3 gives Style 2.
        p.Style = index - kFirstPulley;
        p.Teeth = teeth;
        p.Face = face;
        p.HubDia = hubDia;
        p.HubWidth = hubWidth;
        p.Bore = bore;
        p.LinearUnits = linearUnits;
        problem = BuildPulley(p, built);
    } else {
        TGearParameters g;
        g.Style = index == kEpicycloid ? 1 : 0;
        // The pitch, unlike the lengths, is not multiplied by linearUnits.
        g.Pitch = number(t.pitch, 24);
        g.Teeth = teeth;
        g.Face = face;
        g.HubDia = hubDia;
        g.HubWidth = hubWidth;
        g.Bore = bore;
        g.PressureAngle = 20.0;
        g.LinearUnits = linearUnits;
        g.NumPins = wholeNumber(t.numPins, 8);
        // The typed value is a diameter; halving it gives the radius the builder takes.
        g.PinRadius = number(t.pinDia, 0.125) * linearUnits / 2;
        problem = index == kEpicycloid ? BuildEpicycloidGear(g, built) : BuildInvoluteGear(g, built);
    }
    if (!problem.empty()) return QString::fromStdString(problem);
    // The old part is cleared only after the new one was built without a problem, so a failed
    // build leaves the previous part in place.
    temp.deleteChildren();
    while (built.childCount() > 0)
        temp.addChild(built.removeChild(built.child(0)));
    return {};
}

bool DecimalKeyAccepted(QChar key, bool backspace) {
    // Both '.' and ',' are let through, since number() normalises either separator.
    return backspace || key.isDigit() || key == u'.' || key == u',';
}

bool TeethKeyAccepted(QChar key, bool backspace) {
    return backspace || key.isDigit();
}

std::filesystem::path ReliefStlPath(const std::filesystem::path& dataFolder,
                                    const std::filesystem::path& picture) {
    // The picture's full file name is kept, so "logo.png" gives "logo.png.stl" in the Startup
    // folder.
    return dataFolder / "Startup" / (picture.filename().string() + ".stl");
}

QString PrintDetails(TScene& scene, TPrintPipeline& pipeline, lx::TVQLXParameters pars, bool oneHead,
                     const std::filesystem::path& fileName) {
    pars.PrintStyle = oneHead ? 0 : 1;
    auto* top = dynamic_cast<TDummyCube*>(scene.root().findByName("topdetail"));
    auto* bottom = dynamic_cast<TDummyCube*>(scene.root().findByName("botdetail"));
    // Without both detail cubes, the function returns an empty string and prints nothing.
    if (!top || !bottom) return {};
    lx::TVQModel a, b;
    // Five outline layers are allocated, but only layer 1 is filled and printed.
    a.Outlines.resize(5);
    b.Outlines.resize(5);
    const auto models = scene.Models();
    // The first model's x scale sizes the text; with no models the scale is 1.
    const double s = models.empty() ? 1 : models.front()->scale.x;
    forEachSpaceText(*top, [&](const TSpaceText& text) {
        lx::LXProcessModelOutlines(a.Outlines[1], detailRegions(text, *top, s, pars));
    });
    forEachSpaceText(*bottom, [&](const TSpaceText& text) {
        lx::LXProcessModelOutlines(b.Outlines[1], detailRegions(text, *bottom, s, pars));
        // Each bottom text is combined into the top model on layer 1, so the single print carries
        // both sides.
        lx::LXCombineModelOutlines(b, a, 1);
    });
    // Nothing was produced from either cube, so nothing is printed.
    if (a.Outlines[1].Childs.empty()) return "Text Detail not Created";
    lx::LXCalcModelArrayExtents(a);
    lx::LXInitModelLayering(a, pars);
    a.StartL = 1;
    a.EndL = 1;
    pars.ID = 1;
    pars.Foundation.MakeFoundation = false;
    pars.MakeSupports = false;
    pars.AddBridging = false;
    lx::LXICalcLayerHeight(pars);
    // Foundation, supports and bridging were turned off above, and only layer 1 (StartL and EndL)
    // is sent.
    pipeline.DoPrintSpecial(TablePartsOf(scene), a, pars, 1, fileName);
    return {};
}

} // namespace print3d
