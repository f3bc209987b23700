// Brim rings around the first layer, and the foundation under all models.

#include "lx/fill/fill_lines.h"
#include "lx/lx.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"

#include <algorithm>

namespace lx {
namespace {

// Outer contours of every closed region of the output's first non-empty
// layer: walls and support outlines.
TPaths firstLayerFootprint(const TVQPrintOutput& outputs) {
    // Each model adds only its own first non-empty layer of walls and its first of support
    // pillars, which may be different layers.
    TPaths all;
    for (const TVQModelOutput& out : outputs) {
        for (const TVQSuperRegionArrayInt* layers : {&out.GPerimetersI, &out.GSupportPillarI}) {
            for (const TVQRegionArrayInt& layer : *layers) {
                if (layer.empty()) continue;
                for (const TVQRegionInt& r : layer)
                    if (!r.Open && r.Entities.size() >= 3) all.push_back(clip::regionToPath(r));
                // Stops at the first layer that holds any region, even if all of them were skipped
                // above.
                break;
            }
        }
    }
    // Regions of several models may overlap; only their outer contours are kept.
    return clip::outerContours(all);
}

// Fill density in percent of solid, 1 to 100.
double spacingFor(int32_t percent, double step) {
    // Spacing grows as density falls. For example, 25 percent with a step of 40 gives 40 * 100 /
    // 25 = 160. Values outside 1 to 100 are clamped, so 0 gives 4000 rather than a division by
    // zero.
    return step * 100.0 / std::clamp(percent, 1, 100);
}

TLXExtentsInt boxOf(const TPaths& paths) {
    TLXExtentsInt box;
    // The first point seeds all four bounds. With no points, the box keeps TLXExtentsInt's
    // defaults.
    bool first = true;
    for (const TPath& p : paths)
        for (const TIntPoint& q : p) {
            const auto x = static_cast<int32_t>(q.X), y = static_cast<int32_t>(q.Y);
            if (first) {
                box.xmin = box.xmax = x;
                box.ymin = box.ymax = y;
                first = false;
            }
            box.xmin = std::min(box.xmin, x);
            box.xmax = std::max(box.xmax, x);
            box.ymin = std::min(box.ymin, y);
            box.ymax = std::max(box.ymax, y);
        }
    return box;
}

} // namespace

void LXProcessBrim(TBoundaryModelArray& bmodels, TVQPrintFoundation& foundation, TVQLXParameters pars) {
    foundation.Brim.clear();
    // The brim was already cleared, so a zero thickness leaves it empty.
    if (pars.BrimThickness <= 0) return;
    const double step = std::max(1, pars.StepOffsetI);
    TPaths first;
    // After the loop this holds the layer found for the last model that had any content, and the
    // brim depth comes from it.
    int32_t startLayer = 1;
    for (const TBoundaryModel& b : bmodels) {
        auto at = [](const TPolyTreeArray& trees, int32_t i) {
            // Indices past the stored trees read as empty.
            return static_cast<size_t>(i) < trees.size() ? clip::treePaths(trees[static_cast<size_t>(i)])
                                                         : TPaths{};
        };
        for (int32_t i = std::max(0, b.StartL); i <= b.EndL; ++i) {
            const TPaths here = at(b.Areas, i);
            // Support lines run half a step inside their pillar; the brim
            // goes around them as around the first wall.
            const TPaths support = clip::offset(at(b.Pillar, i), -step / 2);
            if (here.empty() && support.empty()) continue;
            first.insert(first.end(), here.begin(), here.end());
            first.insert(first.end(), support.begin(), support.end());
            startLayer = i;
            break;
        }
    }
    if (first.empty()) return;
    // Footprints of different models merge here, so each ring runs around the union rather than
    // around each model.
    first = clip::outerContours(first);
    const double depth = LayerNozzleHeight(pars, startLayer);
    // Ring k runs k wall steps outside the first wall, nearest ring first.
    for (int32_t k = 1; k <= pars.BrimThickness; ++k)
        clip::appendRegions(foundation.Brim, clip::outerContours(clip::offset(first, k * step)), true, depth,
                            pars.Feedrates.Perimeter, pars.Ratios.VolumeRatio);
}

// The foundation has three parts: a closed base outline three wall steps outside the first layer
// and brim; base fill lines at 0 degrees, both at half the foundation height; and a top mesh at 90
// degrees at full height. Both fills sit one step inside the outline.
void LXIMakeFoundation(TVQPrintOutput& output, TVQPrintFoundation& foundation, TVQLXParameters pars) {
    foundation.FoundBaseRegs.clear();
    foundation.FoundMeshRegs.clear();
    if (pars.Foundation.Height <= 0) return;
    const double step = std::max(1, pars.StepOffsetI);
    TPaths footprint = firstLayerFootprint(output);
    if (!foundation.Brim.empty()) {
        TPaths brim;
        for (const TVQRegionInt& r : foundation.Brim)
            brim.push_back(clip::regionToPath(r));
        // The brim is united with the footprint, so the foundation reaches under the brim as well.
        footprint = clip::outerContours(clip::unite(footprint, brim));
    }
    if (footprint.empty()) return;
    // For example, a step of 40 grows the footprint by 120 units.
    const TPaths base = clip::offset(footprint, 3 * step);
    const TLXExtentsInt box = boxOf(base);
    const double feed = pars.Foundation.Feedrate;
    const double oozy = pars.Foundation.Oozy;
    const double baseDepth = pars.Foundation.Height / 2.0;
    const double meshDepth = pars.Foundation.Height;

    clip::appendRegions(foundation.FoundBaseRegs, base, true, baseDepth, feed, oozy);
    clip::appendRegions(foundation.FoundBaseRegs,
                        fill::clipOrdered(fill::lineMesh(box, spacingFor(pars.Foundation.Density, step), 0),
                                          clip::offset(base, -step)),
                        false, baseDepth, feed, oozy);
    clip::appendRegions(
        foundation.FoundMeshRegs,
        fill::clipOrdered(fill::lineMesh(box, spacingFor(pars.Foundation.TopDensity, step), 90),
                          clip::offset(base, -step)),
        false, meshDepth, feed, oozy);
}

} // namespace lx
