#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace print3d {

struct Vec3f {
    float x = 0;
    float y = 0;
    float z = 0;
    bool operator==(const Vec3f&) const = default;
};

struct Vec3d {
    double x = 0;
    double y = 0;
    double z = 0;
    bool operator==(const Vec3d&) const = default;
};

// A triangle mesh in scene millimetres: three indices into positions per
// triangle.
struct Mesh {
    std::vector<Vec3f> positions;
    std::vector<uint32_t> indices;

    size_t triangleCount() const { return indices.size() / 3; }
    // The corners of triangle t; empty when an index lies outside positions.
    std::optional<std::array<Vec3f, 3>> triangle(size_t t) const;
    void addTriangle(const Vec3f& a, const Vec3f& b, const Vec3f& c);
};

// A model on the print table: its meshes and how the scene places them.
struct SceneModel {
    std::vector<Mesh> meshes;
    Vec3d scale{1, 1, 1};
    Vec3d rotationDegrees;  // turn about each axis
    Vec3d absolutePosition; // in scene millimetres
};

} // namespace print3d
