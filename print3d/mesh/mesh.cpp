/*
 * Reads and appends triangles of an indexed Mesh, checking every index before use.
 */
#include "print3d/mesh/mesh.h"

namespace print3d {

// Returns nullopt both for t past the triangle count and for any index that lies outside
// positions.
std::optional<std::array<Vec3f, 3>> Mesh::triangle(size_t t) const {
    if (t >= triangleCount()) return std::nullopt;
    std::array<Vec3f, 3> corners;
    for (size_t i = 0; i < 3; ++i) {
        const uint32_t index = indices[3 * t + i];
        if (index >= positions.size()) return std::nullopt;
        corners[i] = positions[index];
    }
    return corners;
}

// Each triangle gets three positions of its own, with nothing shared between triangles. A mesh of
// 2 triangles has 6 positions, so the next triangle takes indices 6, 7 and 8.
void Mesh::addTriangle(const Vec3f& a, const Vec3f& b, const Vec3f& c) {
    const auto first = static_cast<uint32_t>(positions.size());
    positions.insert(positions.end(), {a, b, c});
    indices.insert(indices.end(), {first, first + 1, first + 2});
}

} // namespace print3d
