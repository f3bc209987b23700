#pragma once

// Clipper operations on the library's own path and tree types, and the
// conversions between paths and line regions that every slicing step uses.

#include "lx/polygons/poly_types.h"
#include "lx/records/geometry.h"
#include "lx/records/parameters.h"

namespace lx::clip {

// Every contour of the tree, outer contours and holes alike.
TPaths treePaths(const TPolyTree& tree);
// Nonzero union of closed paths as a tree.
TPolyTree toTree(const TPaths& paths, double depth = 0);

TPaths unite(const TPaths& a, const TPaths& b = {});
TPaths intersect(const TPaths& a, const TPaths& b);
TPaths subtract(const TPaths& a, const TPaths& b);
// Grows (delta > 0) or shrinks closed areas by delta integer units.
TPaths offset(const TPaths& paths, double delta);
// The area less every part narrower than 2 * radius.
TPaths opening(const TPaths& paths, double radius);
TPolyTree offsetTree(const TPaths& paths, double delta, double depth = 0);
// Only the outer contours, holes filled.
TPaths outerContours(const TPaths& paths);
// Separate parts of an area, each with its holes; an island inside a hole
// is a part of its own.
std::vector<TPaths> islands(const TPaths& area);
// Open line paths clipped to the inside of area.
TPaths clipLines(const TPaths& lines, const TPaths& area);
// Drops closed paths whose absolute area is below minArea.
TPaths dropSmall(const TPaths& paths, double minArea);

// One line entity per edge; closed regions end where they began.
TVQRegionInt pathToRegion(const TPath& path, bool closed);
// Points of a region's chain: the start of every entity, then the end of
// the last one for an open region.
TPath regionToPath(const TVQRegionInt& region);
void appendRegions(TVQRegionArrayInt& out, const TPaths& paths, bool closed, double depth, double feed,
                   double volumeRatio);

// Integer units per scene millimetre.
double unitsPerMm(const TVQLXParameters& pars);

} // namespace lx::clip
