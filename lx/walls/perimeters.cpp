// The first wall's path area of each layer, and from it the fill area
// inside the innermost wall and the overhangs that need bridging or support.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>

namespace lx {

void LXMakeFirstPerimeterAreas(const TPolyTree& outline, TPolyTree& areas, TVQLXParameters pars,
                               int32_t /*option*/) {
    // The first wall's centre runs half a nozzle inside the outline; the
    // adjustment moves it outwards to correct the part's size.
    const double delta = -double(pars.InitOffsetI) + pars.OffsetAdjustI;
    areas = clip::offsetTree(clip::treePaths(outline), delta, outline.Depth);
}

void LXMakeNextFillAreas(TBoundaryModel& bmodel, TVQLXParameters pars) {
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

    TPaths below;
    for (int32_t i = std::max(0, bmodel.StartL); i <= bmodel.EndL; ++i) {
        const TPaths here = areaPaths(i);
        bmodel.NextFillArea[static_cast<size_t>(i)] = clip::offset(here, -double(walls) * step);
        if (overhangs && i > bmodel.StartL) {
            const TPaths free = clip::subtract(here, clip::offset(below, reach));
            bmodel.BridgeSupport[static_cast<size_t>(i)] = clip::dropSmall(free, step * step);
        }
        below = here;
    }
}

} // namespace lx
