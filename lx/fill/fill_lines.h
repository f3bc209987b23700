#pragma once

// Parallel line meshes over the platform and their clipping into one
// layer's areas in printing order.

#include "lx/polygons/poly_types.h"
#include "lx/records/geometry.h"
#include "lx/records/parameters.h"

namespace lx::fill {

// Mesh line spacing of sparse fill: the fill interleave in wall steps.
double sparseSpacing(const TVQLXParameters& pars);

// Lines at angleDegrees, spacing apart, covering the box (grown by one
// spacing on every side).
TPaths lineMesh(const TLXExtentsInt& box, double spacing, double angleDegrees);

// The mesh lines inside area, part by part, each line taken up at the end
// nearest the last one's end, so the head zig-zags across the area.
TPaths clipOrdered(const TPaths& mesh, const TPaths& area);

} // namespace lx::fill
