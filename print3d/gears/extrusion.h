#pragma once

// Extrudes planar outlines along Z into a closed triangle mesh.

#include "print3d/gears/planar.h"
#include "print3d/mesh/mesh.h"

namespace print3d {

// The area covered an odd number of times by the contours, from z 0 to
// `height`: both caps and the side walls, facing outwards. Empty when the
// area is empty.
Mesh ExtrudeEvenOdd(const TContours& contours, double height);

// Triangles covering the area (odd winding rule), as corner triples.
std::vector<std::array<TPoint2, 3>> TriangulateEvenOdd(const TContours& contours);

} // namespace print3d
