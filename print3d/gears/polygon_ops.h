#pragma once

// Polygon set operations on mm outlines (Clipper at 0.1 micrometre).

#include "print3d/gears/planar.h"

namespace print3d {

// subject minus the union of clips; outer contours counter-clockwise, holes
// clockwise.
TContours Difference(const TContours& subject, const TContours& clips);
// The area covered an odd number of times by the contours, oriented as above.
TContours EvenOddArea(const TContours& contours);

} // namespace print3d
