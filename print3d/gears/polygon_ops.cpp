/*
 * Runs Clipper's integer polygon operations on millimetre contours. toPaths scales each coordinate
 * by kScale and rounds it, the operation runs, and fromPaths divides back. Results therefore land
 * on a grid of 1/kScale mm.
 */
#include "print3d/gears/polygon_ops.h"

#include <clipper.hpp>

#include <cmath>

namespace print3d {
namespace {

// 1e4 units per mm. For example, 1.23456789 mm is stored as 12346 and comes back as 1.2346 mm.
constexpr double kScale = 1e4;

ClipperLib::Paths toPaths(const TContours& contours) {
    ClipperLib::Paths paths;
    for (const TContour& c : contours) {
        ClipperLib::Path path;
        for (const TPoint2& p : c)
            path.emplace_back(static_cast<ClipperLib::cInt>(std::llround(p.x * kScale)),
                              static_cast<ClipperLib::cInt>(std::llround(p.y * kScale)));
        // Contours with fewer than 3 points are dropped before Clipper sees them.
        if (path.size() >= 3) paths.push_back(std::move(path));
    }
    return paths;
}

TContours fromPaths(const ClipperLib::Paths& paths) {
    TContours contours;
    for (const auto& path : paths) {
        TContour c;
        for (const auto& p : path)
            c.push_back({p.X / kScale, p.Y / kScale});
        contours.push_back(std::move(c));
    }
    return contours;
}

} // namespace

TContours Difference(const TContours& subject, const TContours& clips) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toPaths(subject), ClipperLib::ptSubject, true);
    clipper.AddPaths(toPaths(clips), ClipperLib::ptClip, true);
    ClipperLib::Paths out;
    // Nonzero fill on both sides means overlapping clip contours, such as neighbouring tooth
    // profiles, act as one union.
    clipper.Execute(ClipperLib::ctDifference, out, ClipperLib::pftNonZero, ClipperLib::pftNonZero);
    return fromPaths(out);
}

TContours EvenOddArea(const TContours& contours) {
    ClipperLib::Clipper clipper;
    clipper.AddPaths(toPaths(contours), ClipperLib::ptSubject, true);
    ClipperLib::Paths out;
    // Even-odd fill on a single subject set yields the area covered an odd number of times.
    clipper.Execute(ClipperLib::ctUnion, out, ClipperLib::pftEvenOdd, ClipperLib::pftEvenOdd);
    return fromPaths(out);
}

} // namespace print3d
