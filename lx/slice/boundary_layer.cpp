// One layer's walls, skins, bridges and infill as tool regions.

#include "lx/fill/fill_lines.h"
#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>

namespace lx {
namespace {

template <typename T> T& at(std::vector<T>& v, int32_t i) {
    if (static_cast<size_t>(i) >= v.size()) v.resize(static_cast<size_t>(i) + 1);
    return v[static_cast<size_t>(i)];
}

TPaths pathsAt(const TPathsArray& a, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : TPaths{};
}

} // namespace

void LXProcessBoundaryLayer(TBoundaryModel& bmodel, TVQModelOutput& output, TClipMeshFill& meshes,
                            TVQLXParameters pars) {
    const int32_t i = pars.ID;
    if (i < 0 || static_cast<size_t>(i) >= bmodel.Areas.size()) return;
    const double depth = pars.Heights.LayerHeight;
    const double step = std::max(1, pars.StepOffsetI);
    const int32_t walls = std::max(0, pars.WallThickness);

    // Walls part by part, outermost first unless printed from the inside out.
    const TPaths areas = clip::treePaths(bmodel.Areas[static_cast<size_t>(i)]);
    TVQRegionArrayInt& perimeters = at(output.GPerimetersI, i);
    perimeters.clear();
    for (const TPaths& island : clip::islands(areas)) {
        std::vector<TPaths> rings(static_cast<size_t>(walls));
        for (int32_t k = 0; k < walls; ++k)
            rings[static_cast<size_t>(k)] = clip::offset(island, -k * step);
        if (pars.InsideOut) std::reverse(rings.begin(), rings.end());
        for (const TPaths& ring : rings)
            clip::appendRegions(perimeters, ring, true, depth, pars.Feedrates.Perimeter,
                                pars.Ratios.VolumeRatio);
    }

    // Skins: where the fill area is not covered by as many layers as there
    // are walls, above and below, it is filled solid.
    const TPaths area = pathsAt(bmodel.NextFillArea, i);
    TPaths core = area;
    const int32_t skins = std::max(1, walls);
    for (int32_t k = 1; k <= skins && !core.empty(); ++k) {
        core = clip::intersect(core, pathsAt(bmodel.NextFillArea, i + k));
        if (i - k < bmodel.StartL)
            core.clear();
        else
            core = clip::intersect(core, pathsAt(bmodel.NextFillArea, i - k));
    }
    TPaths solid = clip::subtract(area, core);

    const bool across = pars.LayFillDir == 2;
    const TPaths& solidMesh = across ? meshes.SurfaceFillVI : meshes.SurfaceFillHI;

    TVQRegionArrayInt& bridges = at(output.GBridgesI, i);
    bridges.clear();
    if (pars.AddBridging) {
        const TPaths bridge = clip::intersect(pathsAt(bmodel.BridgeSupport, i), area);
        if (!bridge.empty()) {
            clip::appendRegions(bridges, fill::clipOrdered(solidMesh, bridge), false, depth,
                                pars.Feedrates.Fill, pars.Ratios.VolumeRatio);
            solid = clip::subtract(solid, bridge);
            core = clip::subtract(core, bridge);
        }
    }

    // A layer's outline moves by a unit or so against its neighbours' on
    // curved sides, which leaves skin slivers along the innermost wall.
    // Parts of the skin narrower than a line cannot be printed: drop them.
    solid = clip::opening(solid, step / 2);

    TVQRegionArrayInt& fills = at(output.GFillI, i);
    fills.clear();
    TPaths sparseLines;
    switch (pars.LayFillStyle) {
    case 1:
        solid = clip::unite(solid, core);
        break;
    case 2:
        sparseLines = fill::clipOrdered(across ? meshes.MeshVI : meshes.MeshHI, core);
        break;
    case 3:
        sparseLines = fill::clipOrdered(
            across ? fill::lineMesh(pars.AllExtsI, fill::sparseSpacing(pars), 120) : meshes.ArcMeshI, core);
        break;
    default:
        break;
    }
    clip::appendRegions(fills, fill::clipOrdered(solidMesh, solid), false, depth, pars.Feedrates.Fill,
                        pars.Ratios.VolumeRatio);
    clip::appendRegions(fills, sparseLines, false, depth, pars.Feedrates.Fill, pars.Ratios.VolumeRatio);
}

} // namespace lx
