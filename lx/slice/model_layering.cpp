// Extents, layer ranges and outline sets of whole models.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace lx {

void LXCalcModelArrayExtents(TVQModel& model) {
    TVQExtents e;
    // With no triangles every extent keeps its default. Width and Height span x and y only.
    if (!model.Tris.empty()) {
        constexpr double inf = std::numeric_limits<double>::infinity();
        e.xmin = e.ymin = e.zmin = inf;
        e.xmax = e.ymax = e.zmax = -inf;
        for (const TVQTriangle& t : model.Tris)
            for (const TVQVertex* v : {&t.Vert1, &t.Vert2, &t.Vert3}) {
                e.xmin = std::min<double>(e.xmin, v->x);
                e.xmax = std::max<double>(e.xmax, v->x);
                e.ymin = std::min<double>(e.ymin, v->Y);
                e.ymax = std::max<double>(e.ymax, v->Y);
                e.zmin = std::min<double>(e.zmin, v->z);
                e.zmax = std::max<double>(e.zmax, v->z);
            }
        e.xmid = (e.xmin + e.xmax) / 2;
        e.ymid = (e.ymin + e.ymax) / 2;
        e.zmid = (e.zmin + e.zmax) / 2;
        e.Width = e.xmax - e.xmin;
        e.Height = e.ymax - e.ymin;
    }
    model.Exts = e;
}

void LXInitModelLayering(TVQModel& model, TVQLXParameters pars) {
    const int32_t t = std::max(1, pars.Heights.LayerThickness);
    // This is one more than the top's height in layers: zmax 95 at thickness 10 gives floor(10.5)
    // = 10. It is then capped by a positive pars.EndL and raised to at least 1.
    int32_t last = static_cast<int32_t>(std::floor(std::max(0.0, model.Exts.zmax) / t + 1));
    if (pars.EndL > 0) last = std::min(last, pars.EndL);
    model.StartL = 1;
    model.EndL = std::max(1, last);
    // FillSpecs gets EndL + 2 entries and Outlines gets EndL + 1, both indexed by layer number
    // from 0. The first field of each spec is true on odd indices only, so it alternates per
    // layer.
    model.FillSpecs.assign(static_cast<size_t>(model.EndL) + 2, TVQLXFill{});
    for (size_t i = 0; i < model.FillSpecs.size(); ++i)
        model.FillSpecs[i] = {i % 2 == 1, pars.DefFillStyle, pars.DefFillDensity};
    model.Outlines.assign(static_cast<size_t>(model.EndL) + 1, TPolyTree{});
}

void LXPrepareModelForPrinting(TVQModel& model, TVQLXParameters pars) {
    // Extents must come first, because the layering step reads Exts.zmax.
    LXCalcModelArrayExtents(model);
    LXInitModelLayering(model, pars);
}

void LXCombineModelOutlines(TVQModel& first, TVQModel& second, int32_t layer) {
    if (layer < 0) layer = 0;
    if (second.Outlines.size() < first.Outlines.size()) second.Outlines.resize(first.Outlines.size());
    // Layers below layer are left untouched. The second model's outline list is grown first, so
    // every index of the first exists in it.
    for (size_t i = static_cast<size_t>(layer); i < first.Outlines.size(); ++i) {
        if (first.Outlines[i].empty()) continue;
        TPolyTree& target = second.Outlines[i];
        // A target with no outline takes the first model's depth, so the result still carries the
        // layer's depth.
        const double depth = target.empty() ? first.Outlines[i].Depth : target.Depth;
        // The first model's outlines become holes in the second's: the
        // detail is printed on its own (by another head, or before a
        // filament change), and the second model must not print over it.
        target =
            clip::toTree(clip::subtract(clip::treePaths(target), clip::treePaths(first.Outlines[i])), depth);
    }
    // EndL and FillSpecs grow to cover any added outlines, with new specs copying the last
    // existing one.
    second.EndL = std::max(second.EndL, static_cast<int32_t>(second.Outlines.size()) - 1);
    if (second.FillSpecs.size() < second.Outlines.size() + 1)
        second.FillSpecs.resize(second.Outlines.size() + 1,
                                second.FillSpecs.empty() ? TVQLXFill{} : second.FillSpecs.back());
}

} // namespace lx
