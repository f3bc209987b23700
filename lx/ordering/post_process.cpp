// Flattening the outputs into one list of tool regions in printing order,
// and turning them into posting regions in user units.

#include "lx/lx.h"

#include <algorithm>

namespace lx {
namespace {

void append(TVQRegionArrayInt& to, const TVQRegionArrayInt& from) {
    for (const TVQRegionInt& r : from)
        if (!r.Entities.empty()) to.push_back(r);
}

size_t layerCount(const TVQModelOutput& out) {
    return std::max({out.GPerimetersI.size(), out.GFillI.size(), out.GSupportI.size(),
                     out.GSupportPillarI.size(), out.GBridgesI.size()});
}

void appendLayer(TVQRegionArrayInt& to, const TVQSuperRegionArrayInt& layers, size_t i) {
    if (i < layers.size()) append(to, layers[i]);
}

// Walls, bridges and fill of a layer part by part (by their Island tag, in
// the order of the walls), so the head finishes a part before moving on.
void appendParts(TVQRegionArrayInt& to, const std::vector<const TVQSuperRegionArrayInt*>& kinds, size_t i) {
    std::vector<int32_t> parts;
    for (const TVQSuperRegionArrayInt* kind : kinds)
        if (i < kind->size())
            for (const TVQRegionInt& r : (*kind)[i])
                if (std::find(parts.begin(), parts.end(), r.Island) == parts.end()) parts.push_back(r.Island);
    for (int32_t part : parts)
        for (const TVQSuperRegionArrayInt* kind : kinds)
            if (i < kind->size())
                for (const TVQRegionInt& r : (*kind)[i])
                    if (r.Island == part && !r.Entities.empty()) to.push_back(r);
}

// Layer by layer across all models so that the head only ever rises:
// foundation, then per layer supports, then walls, bridges and fill part by
// part; the brim
// goes before the first layer that holds anything.
void flatten(const std::vector<const TVQModelOutput*>& outputs, const TVQPrintFoundation& foundation,
             TVQRegionArrayInt& toolRegs) {
    toolRegs.clear();
    append(toolRegs, foundation.FoundBaseRegs);
    append(toolRegs, foundation.FoundMeshRegs);
    size_t layers = 0;
    for (const TVQModelOutput* out : outputs)
        layers = std::max(layers, layerCount(*out));
    bool brimDone = foundation.Brim.empty();
    for (size_t i = 0; i < layers; ++i) {
        TVQRegionArrayInt layer;
        for (const TVQModelOutput* out : outputs) {
            appendLayer(layer, out->GSupportPillarI, i);
            appendLayer(layer, out->GSupportI, i);
            appendParts(layer, {&out->GPerimetersI, &out->GBridgesI, &out->GFillI}, i);
        }
        if (!brimDone && !layer.empty()) {
            append(toolRegs, foundation.Brim);
            brimDone = true;
        }
        toolRegs.insert(toolRegs.end(), std::make_move_iterator(layer.begin()),
                        std::make_move_iterator(layer.end()));
    }
    if (!brimDone) append(toolRegs, foundation.Brim);
}

} // namespace

void LXIPostProcessPrint(TVQPrintOutput& output, TVQPrintFoundation& foundation, TVQRegionArrayInt& toolRegs,
                         TVQLXParameters /*pars*/) {
    std::vector<const TVQModelOutput*> outputs;
    for (const TVQModelOutput& out : output)
        outputs.push_back(&out);
    flatten(outputs, foundation, toolRegs);
}

void LXIPostProcessOneModel(TVQModelOutput& output, TVQPrintFoundation& foundation,
                            TVQRegionArrayInt& toolRegs, TVQLXParameters /*pars*/) {
    flatten({&output}, foundation, toolRegs);
}

void LXICopyRegionsToOutRegionsOffset(const TVQRegionArrayInt& toolRegs, TVQRegionArray& outRegs,
                                      TVQLXParameters pars) {
    const double k = pars.RasterDPI > 0 ? 1.0 / pars.RasterDPI : 1.0;
    outRegs.reserve(outRegs.size() + toolRegs.size());
    for (const TVQRegionInt& r : toolRegs) {
        double ox = 0, oy = 0;
        if (r.Tool >= 0 && static_cast<size_t>(r.Tool) < pars.Heads.size()) {
            ox = pars.Heads[static_cast<size_t>(r.Tool)].XOffset;
            oy = pars.Heads[static_cast<size_t>(r.Tool)].YOffset;
        }
        TVQRegion out;
        out.Parent = r.Parent;
        out.Direction = r.Direction;
        out.Box = {r.Box.xmin * k + ox, r.Box.ymin * k + oy, r.Box.ymax * k + oy, r.Box.xmax * k + ox};
        out.Feed = r.Feed;
        out.VolumeRatio = r.VolumeRatio;
        out.Tool = r.Tool;
        out.Depth = r.Depth * k;
        out.Open = r.Open;
        out.Island = r.Island;
        out.Selected = r.Selected;
        out.Up = r.Up;
        out.Approach = r.Approach;
        out.Pass = r.Pass;
        out.Entities.reserve(r.Entities.size());
        for (const TVQEntityInt& e : r.Entities) {
            TVQEntity q;
            q.X = e.X * k + ox;
            q.Y = e.Y * k + oy;
            q.X2 = e.X2 * k + ox;
            q.Y2 = e.Y2 * k + oy;
            q.Rad = e.Rad * k;
            q.Box = {e.Box.xmin * k + ox, e.Box.ymin * k + oy, e.Box.ymax * k + oy, e.Box.xmax * k + ox};
            q.Island = e.Island;
            out.Entities.push_back(q);
        }
        outRegs.push_back(std::move(out));
    }
}

} // namespace lx
