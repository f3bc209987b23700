#pragma once

// Turns a scene model into the sorted integer-unit triangles the slicing
// library cuts into layers.

#include "lx/records/geometry.h"
#include "print3d/mesh/mesh.h"

namespace print3d {

enum class Axis { X, Y, Z };

// Triangles of model with its X scale, rotations and position applied; k =
// a / b is the factor from scene millimetres to raster units. Vertex Z is
// rounded half to even and the triangles are ordered by ZMin.
void SceneToTriangles(const SceneModel& model, lx::TVQTriangleArray& tris, double a, double b);

// Scales about (cx, cy, cz); a factor of exactly 0 or 1 changes nothing.
void ScaleTriangles(lx::TVQTriangleArray& tris, double s, double cx, double cy, double cz);
void TranslateTriangles(lx::TVQTriangleArray& tris, double dx, double dy, double dz);
// Turns by angle radians about axis through the point (cx, cy) of the
// turning plane: (x, y) for Z, (x, z) for Y, (y, z) for X. Turns that
// change Z sort the vertices again.
void RotateTriangles(lx::TVQTriangleArray& tris, Axis axis, double cx, double cy, double angle);
// Orders the vertices by ascending Z and sets ZMin and ZMax from them.
void SortTriangleVertices(lx::TVQTriangle& t);
void RoundTriangleZ(lx::TVQTriangleArray& tris);
// Sorts tris[lo..hi] by ZMin; not stable.
void SortTrianglesByZMin(lx::TVQTriangleArray& tris, long lo, long hi);

} // namespace print3d
