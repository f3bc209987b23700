#pragma once

// Face-accurate contact tests between models.

#include "print3d/scene/scene_math.h"

#include <array>
#include <vector>

namespace print3d {

class TSceneObject;

using TTriangle3 = std::array<Vec3d, 3>;

// True when the two triangles share at least one point (touching counts).
bool TrianglesIntersect(const TTriangle3& a, const TTriangle3& b);

// True when a surface triangle of one set meets one of the other.
bool TriangleSetsIntersect(const std::vector<TTriangle3>& a, const std::vector<TTriangle3>& b);

// The objects' own triangles in scene coordinates touch.
bool ObjectsCollide(const TSceneObject& a, const TSceneObject& b);

} // namespace print3d
