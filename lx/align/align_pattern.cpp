// Head alignment patterns: rows of parallel lines, one set per head.

#include "lx/lx.h"
#include "lx/slice/clip_ops.h"

#include <algorithm>
#include <cmath>

namespace lx {
namespace {

// Where the pattern's first line starts on the table, in millimetres, so the
// shifted pattern of a second head stays on the table too.
constexpr double kPatternOriginMm = 30.0;

TVQEntityInt line(int32_t x1, int32_t y1, int32_t x2, int32_t y2) {
    TVQEntityInt e;
    e.X = x1;
    e.Y = y1;
    e.X2 = x2;
    e.Y2 = y2;
    e.Box = {std::min(x1, x2), std::min(y1, y2), std::max(y1, y2), std::max(x1, x2)};
    return e;
}

} // namespace

void LXIChainEntities(const TVQEntityArrayInt& entities, TVQRegionArrayInt& regions, int32_t /*option*/) {
    TVQRegionInt current;
    auto finish = [&] {
        if (current.Entities.empty()) return;
        const TVQEntityInt& a = current.Entities.front();
        const TVQEntityInt& b = current.Entities.back();
        current.Open = !(a.X == b.X2 && a.Y == b.Y2 && current.Entities.size() > 1);
        current.Box = current.Entities.front().Box;
        for (const TVQEntityInt& e : current.Entities) {
            current.Box.xmin = std::min(current.Box.xmin, e.Box.xmin);
            current.Box.ymin = std::min(current.Box.ymin, e.Box.ymin);
            current.Box.xmax = std::max(current.Box.xmax, e.Box.xmax);
            current.Box.ymax = std::max(current.Box.ymax, e.Box.ymax);
        }
        regions.push_back(std::move(current));
        current = TVQRegionInt{};
    };
    for (const TVQEntityInt& e : entities) {
        if (!current.Entities.empty()) {
            const TVQEntityInt& last = current.Entities.back();
            if (last.X2 != e.X || last.Y2 != e.Y) finish();
        }
        current.Entities.push_back(e);
    }
    finish();
}

// count lines spacing apart and length long, every other one drawn back,
// from the pattern origin moved by (offsetX, offsetY); all in millimetres.
// Angle 0 gives lines along Y (a vertical pattern), 90 lines along X.
void LXICreateAlignMeshEnts(TVQEntityArrayInt& entities, TVQLXParameters pars, int32_t angleDegrees,
                            int32_t count, int32_t spacing, int32_t offsetX, int32_t offsetY,
                            int32_t length) {
    entities.clear();
    const double k = clip::unitsPerMm(pars);
    auto u = [k](double mm) { return static_cast<int32_t>(std::nearbyint(mm * k)); };
    const bool alongX = ((angleDegrees % 180) + 180) % 180 == 90;
    for (int32_t j = 0; j < std::max(0, count); ++j) {
        const double across = kPatternOriginMm + double(j) * spacing;
        const double from = kPatternOriginMm, to = kPatternOriginMm + length;
        const double a = j % 2 == 0 ? from : to, b = j % 2 == 0 ? to : from;
        if (alongX)
            entities.push_back(
                line(u(a + offsetX), u(across + offsetY), u(b + offsetX), u(across + offsetY)));
        else
            entities.push_back(
                line(u(across + offsetX), u(a + offsetY), u(across + offsetX), u(b + offsetY)));
    }
}

void LXIPrepareOutputForAlignment(TVQPrintOutput& output, TVQLXParameters pars) {
    const size_t layers = static_cast<size_t>(std::max(4, pars.EndL)) + 1;
    output.assign(1, TVQModelOutput{});
    TVQModelOutput& out = output.front();
    out.GFillI.assign(layers, {});
    out.GPerimetersI.assign(layers, {});
    out.GSupportI.assign(layers, {});
    out.GSupportPillarI.assign(layers, {});
    out.GBridgesI.assign(layers, {});
}

} // namespace lx
