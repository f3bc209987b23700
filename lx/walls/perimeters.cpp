// The first wall's path area of each layer, and from it the fill area
// inside the innermost wall and the overhangs that need bridging or support.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"
#include "lx/slice/parallel_layers.h"

#include <algorithm>

namespace lx {

void LXMakeFirstPerimeterAreas(const TPolyTree& outline, TPolyTree& areas, TVQLXParameters pars,
                               int32_t /*option*/) {
    // The first wall's centre runs half a nozzle inside the outline; the
    // adjustment moves it outwards to correct the part's size.
    const double delta = -double(pars.InitOffsetI) + pars.OffsetAdjustI;
    areas = clip::offsetTree(clip::treePaths(outline), delta, outline.Depth);
}

namespace {

// Fill and skin lines reach this share of a line width into the innermost
// wall, so they bond to it instead of just touching it.
constexpr double kFillOverlap = 0.15;

// A part whose lowest layers came out empty (a contact patch too thin to
// hold a wall, or a model above the table) would start printing in the
// air: its layers move down so that the first one holding anything is
// printed on the table at the first layer's height.
void settleOnTable(TBoundaryModel& bmodel, const TVQLXParameters& pars) {
    const int32_t start = std::max(0, bmodel.StartL);
    const int32_t end = std::min<int32_t>(bmodel.EndL, static_cast<int32_t>(bmodel.Areas.size()) - 1);
    int32_t first = start;
    while (first <= end && bmodel.Areas[static_cast<size_t>(first)].empty())
        ++first;
    if (first == start || first > end) return;
    const int32_t shift = first - start;
    for (int32_t i = start; i <= end; ++i) {
        TPolyTree& to = bmodel.Areas[static_cast<size_t>(i)];
        if (i + shift <= end)
            to = std::move(bmodel.Areas[static_cast<size_t>(i + shift)]);
        else
            to = TPolyTree{};
        to.Depth = LayerNozzleHeight(pars, i);
    }
    bmodel.EndL -= shift;
}

} // namespace

void LXMakeNextFillAreas(TBoundaryModel& bmodel, TVQLXParameters pars) {
    settleOnTable(bmodel, pars);
    const size_t size = static_cast<size_t>(std::max(0, bmodel.EndL)) + 2;
    bmodel.NextFillArea.assign(size, TPaths{});
    bmodel.BridgeSupport.assign(size, TPaths{});
    const int32_t walls = std::max(0, pars.WallThickness);
    const double step = std::max(1, pars.StepOffsetI);
    const bool overhangs = pars.MakeSupports || pars.AddBridging;
    // A layer may stand out one layer thickness beyond the one below
    // without help (a 45 degree slope at square layers).
    const double reach = std::max(1, pars.Heights.LayerThickness);

    auto areaPaths = [&](int32_t layer) -> TPaths {
        if (layer < 0 || static_cast<size_t>(layer) >= bmodel.Areas.size()) return {};
        return clip::treePaths(bmodel.Areas[static_cast<size_t>(layer)]);
    };

    // Each layer reads the areas and writes only its own entries.
    const int32_t start = std::max(0, bmodel.StartL);
    ForEachLayer(start, bmodel.EndL, [&](int32_t i) {
        const TPaths here = areaPaths(i);
        const double inset = walls > 0 ? walls - kFillOverlap : 0;
        bmodel.NextFillArea[static_cast<size_t>(i)] = clip::offset(here, -inset * step);
        if (overhangs && i > bmodel.StartL) {
            const TPaths below = i > start ? areaPaths(i - 1) : TPaths{};
            const TPaths free = clip::subtract(here, clip::offset(below, reach));
            bmodel.BridgeSupport[static_cast<size_t>(i)] = clip::dropSmall(free, step * step);
        }
    });
}

} // namespace lx
