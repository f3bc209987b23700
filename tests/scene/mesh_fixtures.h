/*
 * Test helpers that build small closed meshes, turn them into facet lists or ASCII STL text, write
 * bytes to disk and make a scratch folder. box and cubeWithHole build every face from addQuad, so
 * each quad becomes two triangles. The winding is kept counter-clockwise seen from outside, which
 * makes the triangle counts exact: 12 for a box and 32 for the holed cube. TempFolder deletes its
 * folder with everything in it when it goes out of scope.
 */
#pragma once

// Small meshes and files for the scene tests.

#include "print3d/mesh/mesh.h"
#include "print3d/scene/stl_writer.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

namespace scene_test {

using print3d::Mesh;
using print3d::Vec3d;
using print3d::Vec3f;

// Adds the quad a b c d (counter-clockwise seen from outside) as two triangles.
inline void addQuad(Mesh& m, Vec3f a, Vec3f b, Vec3f c, Vec3f d) {
    // The quad is split along the diagonal a-c, and both triangles keep the a-b-c-d turning
    // direction.
    m.addTriangle(a, b, c);
    m.addTriangle(a, c, d);
}

// Axis-aligned box from lo to hi: 12 triangles.
inline Mesh box(Vec3f lo, Vec3f hi) {
    Mesh m;
    const Vec3f p[8] = {{lo.x, lo.y, lo.z}, {hi.x, lo.y, lo.z}, {hi.x, hi.y, lo.z}, {lo.x, hi.y, lo.z},
                        {lo.x, lo.y, hi.z}, {hi.x, lo.y, hi.z}, {hi.x, hi.y, hi.z}, {lo.x, hi.y, hi.z}};
    // The corners are listed 0, 3, 2, 1 so that the bottom face points down, away from the box.
    addQuad(m, p[0], p[3], p[2], p[1]); // bottom
    addQuad(m, p[4], p[5], p[6], p[7]); // top
    addQuad(m, p[0], p[1], p[5], p[4]);
    addQuad(m, p[1], p[2], p[6], p[5]);
    addQuad(m, p[2], p[3], p[7], p[6]);
    addQuad(m, p[3], p[0], p[4], p[7]);
    return m;
}

// The default gives a box from the origin to (10,10,10).
inline Mesh cube(float size = 10) {
    return box({0, 0, 0}, {size, size, size});
}

// A 20 mm cube with a 10 mm square hole through it along Z: 32 triangles.
inline Mesh cubeWithHole() {
    Mesh m;
    const float o0 = 0, o1 = 20, i0 = 5, i1 = 15, z0 = 0, z1 = 20;
    const Vec3f outer[4] = {{o0, o0, 0}, {o1, o0, 0}, {o1, o1, 0}, {o0, o1, 0}};
    const Vec3f inner[4] = {{i0, i0, 0}, {i1, i0, 0}, {i1, i1, 0}, {i0, i1, 0}};
    auto at = [](Vec3f v, float z) { return Vec3f{v.x, v.y, z}; };
    // Each pass handles the side running from corner k to the next one, and n wraps 3 back to 0.
    // Four pieces of two triangles on four sides give 32 triangles.
    for (int k = 0; k < 4; ++k) {
        const int n = (k + 1) % 4;
        addQuad(m, at(outer[k], z0), at(outer[n], z0), at(outer[n], z1), at(outer[k], z1)); // outside wall
        // The hole wall runs n to k, the reverse of the outside wall, so it faces into the hole.
        addQuad(m, at(inner[n], z0), at(inner[k], z0), at(inner[k], z1), at(inner[n], z1)); // hole wall
        addQuad(m, at(outer[k], z1), at(outer[n], z1), at(inner[n], z1), at(inner[k], z1)); // top ring
        addQuad(m, at(inner[k], z0), at(inner[n], z0), at(outer[n], z0), at(outer[k], z0)); // bottom ring
    }
    return m;
}

// Copies float corners into double facets, keeping the triangle order.
inline std::vector<print3d::TFacet> facetsOf(const Mesh& m) {
    std::vector<print3d::TFacet> facets;
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const auto c = *m.triangle(t);
        facets.push_back(
            {Vec3d{c[0].x, c[0].y, c[0].z}, Vec3d{c[1].x, c[1].y, c[1].z}, Vec3d{c[2].x, c[2].y, c[2].z}});
    }
    return facets;
}

inline void writeFile(const std::filesystem::path& path, const std::string& bytes) {
    // Binary mode and trunc write the bytes unchanged and replace any earlier content.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string asciiSTL(const Mesh& m, const std::string& name) {
    std::string s = "solid " + name + "\n";
    for (size_t t = 0; t < m.triangleCount(); ++t) {
        const auto c = *m.triangle(t);
        s += "  facet normal 0 0 0\n    outer loop\n";
        for (const Vec3f& v : c) {
            char line[160];
            // %.6g keeps six significant digits, so the text round trip is only near-exact. Every
            // facet gets a zero normal.
            std::snprintf(line, sizeof line, "      vertex %.6g %.6g %.6g\n", v.x, v.y, v.z);
            s += line;
        }
        s += "    endloop\n  endfacet\n";
    }
    return s + "endsolid " + name + "\n";
}

// A folder removed again at the end of the test.
class TempFolder {
public:
    TempFolder() {
        std::random_device rd;
        // Two random numbers keep separate test folders from sharing a name.
        fPath = std::filesystem::temp_directory_path() /
                ("scene_test_" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(fPath);
    }
    ~TempFolder() {
        // The error_code overload keeps the destructor from throwing when removal fails.
        std::error_code ec;
        std::filesystem::remove_all(fPath, ec);
    }
    std::filesystem::path operator/(const std::string& name) const { return fPath / name; }
    const std::filesystem::path& path() const { return fPath; }

private:
    std::filesystem::path fPath;
};

} // namespace scene_test
