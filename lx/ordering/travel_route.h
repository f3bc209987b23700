#pragma once

// Travels between two regions of one part: kept inside the part where the
// straight line would cross a hole or a notch, by following the innermost
// wall around it.

#include "lx/polygons/poly_types.h"
#include "lx/records/geometry.h"

#include <vector>

namespace lx::travel {

// Approach value of a region that is a travel route: the head moves along
// it without printing.
inline constexpr int32_t kRouteApproach = 1;
// Approach value of a region the head reaches across open air (from
// another part, or through a gap with no way round): the filament is drawn
// back before that travel, however short.
inline constexpr int32_t kAcrossAirApproach = 2;

// The closed rings that bound the travel area of one part: its innermost
// walls, the outer one and those around its holes.
class Fence {
public:
    void add(const TVQRegionInt& ring);
    bool empty() const { return fRings.empty(); }

    // The corner points of a way from `from` to `to` that stays inside the
    // fence, ends excluded; empty when the straight line stays inside, or
    // when no way along the rings is found (the travel then crosses open
    // air and is retracted). outside, when given, tells which of the two.
    TPath route(const TIntPoint& from, const TIntPoint& to, bool* outside = nullptr) const;

private:
    struct Ring {
        ClipperLib::Path points;
        ClipperLib::cInt xmin, ymin, xmax, ymax;
    };
    bool inside(double x, double y) const;
    std::vector<Ring> fRings;
};

// A region the head travels along, from `from` through `corners` to `to`.
TVQRegionInt routeRegion(const TIntPoint& from, const TPath& corners, const TIntPoint& to, double depth);

} // namespace lx::travel
