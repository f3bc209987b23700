#pragma once

// A character's outline as the font stores it, and its flattening into
// straight strokes.

#include "print3d/text/stroke_collection.h"

#include <vector>

namespace print3d {

struct TRealPoint {
    double x = 0;
    double y = 0;
    bool operator==(const TRealPoint&) const = default;
};

// One record of a contour: straight lines to each point, a chain of
// quadratic splines (control points with implied on-curve midpoints, the
// last point on the curve) or one cubic segment (two controls, end).
struct TOutlineRecord {
    enum Kind { Line, QSpline, Cubic };
    Kind kind = Line;
    std::vector<TRealPoint> points;
};

struct TOutlineContour {
    TRealPoint start;
    std::vector<TOutlineRecord> records;
};

// Appends the strokes of every contour to strokes, contour numbers from 0,
// each spline segment in `precision` straight steps.
void FlattenOutline(const std::vector<TOutlineContour>& contours, int precision, TStrokeCollection& strokes);

} // namespace print3d
