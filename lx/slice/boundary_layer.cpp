// One layer's walls, skins, bridges and infill as tool regions.

#include "lx/fill/fill_lines.h"
#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>

namespace lx {
namespace {

template <typename T> T& at(std::vector<T>& v, int32_t i) {
    if (static_cast<size_t>(i) >= v.size()) v.resize(static_cast<size_t>(i) + 1);
    return v[static_cast<size_t>(i)];
}

TPaths pathsAt(const TPathsArray& a, int32_t i) {
    return i >= 0 && static_cast<size_t>(i) < a.size() ? a[static_cast<size_t>(i)] : TPaths{};
}

// Tags each region with the part (1, 2, ...) whose outer wall holds its
// first point, the innermost such part where one lies in another's hole.
void tagParts(TVQRegionArrayInt& regions, const std::vector<TPaths>& parts) {
    if (parts.size() < 2) {
        for (size_t r = 0; r < regions.size(); ++r)
            regions[r].Island = 1;
        return;
    }
    std::vector<ClipperLib::Path> outers;
    std::vector<double> sizes;
    std::vector<ClipperLib::IntRect> boxes;
    for (const TPaths& part : parts) {
        outers.push_back(toClipper(part.front()));
        sizes.push_back(std::fabs(ClipperLib::Area(outers.back())));
        ClipperLib::IntRect b{outers.back().front().X, outers.back().front().Y, outers.back().front().X,
                              outers.back().front().Y};
        for (const ClipperLib::IntPoint& q : outers.back()) {
            b.left = std::min(b.left, q.X);
            b.right = std::max(b.right, q.X);
            b.top = std::min(b.top, q.Y);
            b.bottom = std::max(b.bottom, q.Y);
        }
        boxes.push_back(b);
    }
    for (size_t r = 0; r < regions.size(); ++r) {
        if (regions[r].Entities.empty()) continue;
        const ClipperLib::IntPoint p(regions[r].Entities.front().X, regions[r].Entities.front().Y);
        double best = -1;
        for (size_t k = 0; k < outers.size(); ++k) {
            const ClipperLib::IntRect& b = boxes[k];
            if (p.X < b.left || p.X > b.right || p.Y < b.top || p.Y > b.bottom) continue;
            if (ClipperLib::PointInPolygon(p, outers[k]) != 0 && (best < 0 || sizes[k] < best)) {
                best = sizes[k];
                regions[r].Island = static_cast<int32_t>(k + 1);
            }
        }
    }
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
    const std::vector<TPaths> parts = clip::islands(areas);
    for (size_t part = 0; part < parts.size(); ++part) {
        const TPaths& island = parts[part];
        std::vector<int32_t> order(static_cast<size_t>(walls));
        for (int32_t k = 0; k < walls; ++k)
            order[static_cast<size_t>(k)] = k;
        if (pars.InsideOut) std::reverse(order.begin(), order.end());
        const size_t first = perimeters.size();
        for (const int32_t k : order) {
            const size_t from = perimeters.size();
            clip::appendRegions(perimeters, clip::offset(island, -k * step), true, depth,
                                pars.Feedrates.Perimeter, pars.Ratios.VolumeRatio);
            // Which wall, 0 the outermost: travels keep inside the innermost.
            for (size_t r = from; r < perimeters.size(); ++r)
                perimeters[r].Pass = k;
        }
        for (size_t r = first; r < perimeters.size(); ++r)
            perimeters[r].Island = static_cast<int32_t>(part + 1);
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
    // The printing order finishes a part before going on to the next.
    tagParts(bridges, parts);
    tagParts(fills, parts);
}

} // namespace lx
