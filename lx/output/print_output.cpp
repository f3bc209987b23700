// Per-model output arrays, their travel order and their tools.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>

namespace lx {
namespace {

void forAllLayers(TVQSuperRegionArrayInt& layers, int32_t tool) {
    for (TVQRegionArrayInt& layer : layers)
        LXISetRegionsToolAll(layer, tool);
}

double distance2(int64_t ax, int64_t ay, int64_t bx, int64_t by) {
    const double dx = double(ax - bx), dy = double(ay - by);
    return dx * dx + dy * dy;
}

// Each closed region starts at its point nearest the previous region's
// start, which shortens the hops between rings without changing their order.
void startNearest(TVQRegionArrayInt& regions) {
    int64_t x = 0, y = 0;
    bool first = true;
    for (TVQRegionInt& r : regions) {
        auto& ents = r.Entities;
        if (ents.empty()) continue;
        if (!first && !r.Open) {
            size_t best = 0;
            double bestD = distance2(ents[0].X, ents[0].Y, x, y);
            for (size_t e = 1; e < ents.size(); ++e) {
                const double d = distance2(ents[e].X, ents[e].Y, x, y);
                if (d < bestD) {
                    bestD = d;
                    best = e;
                }
            }
            std::rotate(ents.begin(), ents.begin() + long(best), ents.end());
        }
        first = false;
        x = ents.front().X;
        y = ents.front().Y;
    }
}

} // namespace

void LXIInitPrintOutput(TVQModel& model, TVQModelOutput& output, TVQLXParameters /*pars*/) {
    const size_t size = static_cast<size_t>(std::max(0, model.EndL)) + 2;
    output = TVQModelOutput{};
    output.GFillI.assign(size, {});
    output.GPerimetersI.assign(size, {});
    output.GSupportI.assign(size, {});
    output.GSupportPillarI.assign(size, {});
    output.GBridgesI.assign(size, {});
}

void LXIProcessModelToolpaths(TVQModelOutput& output, TVQLXParameters /*pars*/) {
    // Walls keep their inside/out order; fill and supports already zig-zag.
    for (TVQRegionArrayInt& walls : output.GPerimetersI)
        startNearest(walls);
}

void LXISetOutputTooling(TVQModelOutput& output, int32_t modelTool, int32_t supportTool, int32_t fillTool) {
    forAllLayers(output.GPerimetersI, modelTool);
    forAllLayers(output.GBridgesI, modelTool);
    forAllLayers(output.GFillI, fillTool);
    forAllLayers(output.GSupportI, supportTool);
    forAllLayers(output.GSupportPillarI, supportTool);
    LXISetRegionsToolAll(output.GPillarI, supportTool);
}

} // namespace lx
