/*
 * Rotates points about the origin and builds a regular polygon standing in for a circle, for the
 * outline builders.
 */
#include "print3d/gears/planar.h"

#include <cmath>
#include <numbers>

namespace print3d {

// Positive a turns the point counter-clockwise.
TPoint2 RotatePoint(const TPoint2& p, double a) {
    const double c = std::cos(a), s = std::sin(a);
    return {p.x * c - p.y * s, p.x * s + p.y * c};
}

// The first corner lies on +X and the corners run counter-clockwise. The closing edge back to the
// first corner is implied, not repeated.
TContour CirclePolygon(double diameter, int segments) {
    TContour circle;
    circle.reserve(segments);
    for (int i = 0; i < segments; ++i) {
        const double a = 2 * std::numbers::pi * i / segments;
        circle.push_back({diameter / 2 * std::cos(a), diameter / 2 * std::sin(a)});
    }
    return circle;
}

} // namespace print3d
