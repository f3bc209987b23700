/*
 * Edits arrays of integer tool regions in place: scaling, translating, setting the winding
 * direction, and setting per-region tool, feed, depth and volume ratio. It also copies region
 * arrays, inserts models and reads start and end points. Every coordinate change saturates at the
 * int32 limits instead of wrapping. Direction is judged from a signed area that counts arc
 * segments. A chain with the wrong winding is reversed in order, and each entity is flipped so the
 * chain stays joined end to start.
 */
#include "lx/lx.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numbers>

namespace lx {
namespace {

// Integer coordinates saturate rather than wrap.
int32_t shifted(int32_t value, int32_t by) {
    // The int64 sum of two int32 values cannot overflow; for example, INT32_MAX + 1 clamps to
    // INT32_MAX.
    const int64_t sum = static_cast<int64_t>(value) + by;
    return static_cast<int32_t>(
        std::clamp<int64_t>(sum, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void translateBox(TVQBoundBoxInt& box, int32_t dx, int32_t dy) {
    box.xmin = shifted(box.xmin, dx);
    box.xmax = shifted(box.xmax, dx);
    box.ymin = shifted(box.ymin, dy);
    box.ymax = shifted(box.ymax, dy);
}

// Signed sweep of an arc in radians, positive counter-clockwise; a full
// turn when the angles meet.
double arcSweep(const TVQEntityInt& e) {
    constexpr double turn = 2 * std::numbers::pi;
    // For clockwise arcs the difference is taken the other way round, so both kinds measure their
    // own turning direction.
    double sweep = std::fmod(e.Rad > 0 ? e.EndAngle - e.StartAngle : e.StartAngle - e.EndAngle, turn);
    // fmod leaves the value in (-2π, 2π), and this moves it into (0, 2π]. For example, a start of
    // 3π/2 and an end of π/2 counter-clockwise gives -π, then π. Equal angles give 0, then 2π.
    if (sweep <= 0) sweep += turn;
    return e.Rad > 0 ? sweep : -sweep;
}

// Twice the signed area enclosed by the chain, positive counter-clockwise:
// the polygon of the entity end points plus the segment each arc adds.
double doubledSignedArea(const TVQEntityArrayInt& chain) {
    double area = 0;
    for (const TVQEntityInt& e : chain) {
        // Shoelace term for the chord from start to end point.
        area += static_cast<double>(e.X) * e.Y2 - static_cast<double>(e.X2) * e.Y;
        if (!e.isLine()) {
            const double sweep = arcSweep(e);
            // Doubled circular segment area, r²(θ − sin θ). It is negative for clockwise sweeps; a
            // counter-clockwise quarter arc of radius 10 adds about 57.1.
            area += e.Rad * e.Rad * (sweep - std::sin(sweep));
        }
    }
    return area;
}

// Swapping the ends and the angles, and negating Rad, keeps the centre and the sweep size but
// negates the sign that arcSweep returns.
void reverseEntity(TVQEntityInt& e) {
    std::swap(e.X, e.X2);
    std::swap(e.Y, e.Y2);
    std::swap(e.StartInt, e.EndInt);
    if (!e.isLine()) {
        e.Rad = -e.Rad;
        std::swap(e.StartAngle, e.EndAngle);
    }
}

int32_t scaled(int32_t value, double factor) {
    // nearbyint follows the current rounding mode. The clamp happens in double before the cast, so
    // out-of-range products saturate.
    const double v = std::nearbyint(value * factor);
    return static_cast<int32_t>(
        std::clamp<double>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

void scaleBox(TVQBoundBoxInt& box, double sx, double sy) {
    const int32_t x1 = scaled(box.xmin, sx), x2 = scaled(box.xmax, sx);
    const int32_t y1 = scaled(box.ymin, sy), y2 = scaled(box.ymax, sy);
    // Reordered because a negative factor swaps the ends; with sx = -1, xmin 2 and xmax 5 become
    // xmin -5 and xmax -2.
    box = {std::min(x1, x2), std::min(y1, y2), std::max(y1, y2), std::max(x1, x2)};
}

// The angle of direction (cos a, sin a) after scaling by (sx, sy).
double scaledAngle(double angle, double sx, double sy) {
    // For example, angle 0 with sx = -1 becomes π.
    return std::atan2(std::sin(angle) * sy, std::cos(angle) * sx);
}

} // namespace

void LXIScaleRegions(TVQRegionArrayInt& regions, double sx, double sy, int32_t /*option*/) {
    // A mirror (factors of opposite sign) turns every arc the other way.
    const bool mirrored = (sx < 0) != (sy < 0);
    for (TVQRegionInt& region : regions) {
        scaleBox(region.Box, sx, sy);
        for (TVQEntityInt& e : region.Entities) {
            e.X = scaled(e.X, sx);
            e.Y = scaled(e.Y, sy);
            e.X2 = scaled(e.X2, sx);
            e.Y2 = scaled(e.Y2, sy);
            e.CentX = scaled(e.CentX, sx);
            e.CentY = scaled(e.CentY, sy);
            scaleBox(e.Box, sx, sy);
            if (!e.isLine()) {
                e.Rad *= std::abs(sx) * (mirrored ? -1 : 1); // arcs keep their shape only for |sx| = |sy|
                e.StartAngle = scaledAngle(e.StartAngle, sx, sy);
                e.EndAngle = scaledAngle(e.EndAngle, sx, sy);
            }
        }
    }
}

void LXITranslateRegions(TVQRegionArrayInt& regions, int32_t dx, int32_t dy) {
    for (TVQRegionInt& region : regions) {
        translateBox(region.Box, dx, dy);
        for (TVQEntityInt& e : region.Entities) {
            e.X = shifted(e.X, dx);
            e.Y = shifted(e.Y, dy);
            e.X2 = shifted(e.X2, dx);
            e.Y2 = shifted(e.Y2, dy);
            e.CentX = shifted(e.CentX, dx);
            e.CentY = shifted(e.CentY, dy);
            translateBox(e.Box, dx, dy);
        }
    }
}

void LXISetRegionsDirection(TVQRegionArrayInt& regions, bool direction) {
    for (TVQRegionInt& region : regions) {
        // Open and empty regions are skipped entirely, and their Direction is left unchanged as
        // well.
        if (region.Open || region.Entities.empty()) continue;
        const double area = doubledSignedArea(region.Entities);
        const bool counterClockwise = area > 0;
        // A zero-area chain is never reversed, but its Direction is still set below.
        if (area != 0 && counterClockwise != direction) {
            // Both the entity order and each entity must flip; either alone would break the
            // chain's continuity.
            std::reverse(region.Entities.begin(), region.Entities.end());
            for (TVQEntityInt& e : region.Entities)
                reverseEntity(e);
        }
        region.Direction = direction;
    }
}

void LXISetRegionsToolAll(TVQRegionArrayInt& regions, int32_t tool) {
    for (TVQRegionInt& region : regions)
        region.Tool = tool;
}

void LXISetRegionsFeedrate(TVQRegionArrayInt& regions, double feed) {
    for (TVQRegionInt& region : regions)
        region.Feed = feed;
}

void LXISetRegionDepths(TVQRegionArrayInt& regions, double depth) {
    for (TVQRegionInt& region : regions)
        region.Depth = depth;
}

void LXISetRegionsOozy(TVQRegionArrayInt& regions, double volumeRatio) {
    for (TVQRegionInt& region : regions)
        region.VolumeRatio = volumeRatio;
}

void LXICopyRegionsToRegions(const TVQRegionArrayInt& source, TVQRegionArrayInt& target) {
    // Replaces everything target held.
    target = source;
}

void LXIInsertModel(const TVQModel& model, TVQModelArray& models, int32_t index) {
    // Clamped, so a negative index inserts at the front and a too-large index appends.
    const auto at = std::clamp<int64_t>(index, 0, static_cast<int64_t>(models.size()));
    models.insert(models.begin() + at, model);
}

void LXIRegStartPoint(const TVQRegionInt& region, int32_t& x, int32_t& y) {
    // An empty region reports (0, 0).
    x = region.Entities.empty() ? 0 : region.Entities.front().X;
    y = region.Entities.empty() ? 0 : region.Entities.front().Y;
}

void LXIEndPoint(const TVQEntityInt& entity, int32_t& x, int32_t& y) {
    // Every entity kind ends at (X2, Y2).
    x = entity.X2;
    y = entity.Y2;
}

} // namespace lx
