// Supports: overhangs projected down to the table or to the model below,
// kept clear of the model, filled with a comb.

#include "lx/fill/fill_lines.h"
#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <deque>

namespace lx {

void LXProjectAreaNeedingSupport(TBoundaryModel& bmodel, TVQLXParameters pars) {
    const size_t size = static_cast<size_t>(std::max(0, bmodel.EndL)) + 2;
    bmodel.Pillar.assign(size, TPolyTree{});
    if (!pars.MakeSupports) return;
    const double step = std::max(1, pars.StepOffsetI);
    const double gap = step + std::max(0, pars.InitOffsetI);

    const double reach = std::max(1, pars.Heights.LayerThickness);
    auto areaAt = [&](int32_t i) -> TPaths {
        return i >= 0 && static_cast<size_t>(i) < bmodel.Areas.size()
                   ? clip::treePaths(bmodel.Areas[static_cast<size_t>(i)])
                   : TPaths{};
    };

    // Supports stop this many layers below the part they hold, so they
    // break away from it instead of fusing to it.
    constexpr size_t kTopGapLayers = 1;
    TPaths falling;             // overhangs of the layers above, still in the air
    std::deque<TPaths> waiting; // overhangs of the layers in the gap above
    TPaths here = areaAt(bmodel.EndL);
    for (int32_t i = bmodel.EndL; i >= std::max(0, bmodel.StartL); --i) {
        const size_t li = static_cast<size_t>(i);
        const TPaths below = areaAt(i - 1);
        if (!falling.empty()) {
            const TPaths pillar =
                clip::dropSmall(clip::subtract(falling, clip::offset(here, gap)), step * step);
            bmodel.Pillar[li] = clip::toTree(pillar);
            // Where the model lies below, the support stands on it.
            falling = clip::subtract(falling, here);
        }
        TPaths overhang;
        if (li < bmodel.BridgeSupport.size() && !bmodel.BridgeSupport[li].empty()) {
            // The whole step out from the layer below next to a steep
            // overhang: steps of neighbouring layers then meet edge to edge
            // and their union stays as simple as the model.
            const TPaths stepOut = clip::subtract(here, below);
            overhang = clip::intersect(stepOut, clip::offset(bmodel.BridgeSupport[li], reach + 1));
        }
        waiting.push_back(std::move(overhang));
        if (waiting.size() > kTopGapLayers) {
            if (!waiting.front().empty()) falling = clip::unite(falling, waiting.front());
            waiting.pop_front();
        }
        here = below;
    }
}

void LXDoAddSupport(TBoundaryModel& bmodel, TVQModelOutput& output, TClipMeshFill& meshes,
                    TVQLXParameters& pars) {
    const int32_t i = pars.ID;
    if (!pars.MakeSupports || i < 0 || static_cast<size_t>(i) >= bmodel.Pillar.size()) return;
    LXICalcLayerHeight(pars);
    const TPaths pillar = clip::treePaths(bmodel.Pillar[static_cast<size_t>(i)]);
    if (pillar.empty()) return;
    const double step = std::max(1, pars.StepOffsetI);
    const TPaths inner = clip::offset(pillar, -step / 2);
    const size_t li = static_cast<size_t>(i);
    if (output.GSupportI.size() <= li) output.GSupportI.resize(li + 1);
    if (output.GSupportPillarI.size() <= li) output.GSupportPillarI.resize(li + 1);
    output.GSupportI[li].clear();
    output.GSupportPillarI[li].clear();
    const double depth = pars.Heights.LayerHeight;
    clip::appendRegions(output.GSupportPillarI[li], inner, true, depth, pars.Feedrates.Fill,
                        pars.Ratios.VolumeRatio);
    clip::appendRegions(output.GSupportI[li], fill::clipOrdered(meshes.SupportComb, inner), false, depth,
                        pars.Feedrates.Fill, pars.Ratios.VolumeRatio);
}

} // namespace lx
