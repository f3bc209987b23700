#pragma once

// Planar outlines in millimetres.

#include <vector>

namespace print3d {

struct TPoint2 {
    double x = 0;
    double y = 0;
    bool operator==(const TPoint2&) const = default;
};

using TContour = std::vector<TPoint2>;
using TContours = std::vector<TContour>;

TPoint2 RotatePoint(const TPoint2& p, double radians);
// A closed polygon of `segments` corners on a circle about the origin.
TContour CirclePolygon(double diameter, int segments);

} // namespace print3d
