#include "print3d/scene/stl_writer.h"

#include "print3d/scene/scene_object.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace print3d {
namespace {

void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

void putF32(std::string& out, double v) {
    const auto f = static_cast<float>(v);
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    putU32(out, bits);
}

void putVec(std::string& out, const Vec3d& v) {
    putF32(out, v.x);
    putF32(out, v.y);
    putF32(out, v.z);
}

} // namespace

Vec3d FacetNormal(const TFacet& f) {
    return normalized(cross(f[1] - f[0], f[2] - f[0]));
}

std::string BinarySTLBytes(const std::vector<TFacet>& facets, const std::string& headerName) {
    std::string out = "Solid " + headerName;
    out.resize(80, '\0');
    putU32(out, static_cast<uint32_t>(facets.size()));
    out.reserve(84 + 50 * facets.size());
    for (const TFacet& f : facets) {
        putVec(out, FacetNormal(f));
        for (const Vec3d& v : f)
            putVec(out, v);
        out.append(2, '\0');
    }
    return out;
}

void WriteBinarySTL(const std::filesystem::path& path, const std::vector<TFacet>& facets) {
    if (facets.size() > UINT32_MAX) throw MeshFileError("Too many triangles for an STL file.");
    const std::string bytes = BinarySTLBytes(facets, path.string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw MeshFileError("Cannot write \"" + path.string() + "\".");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) throw MeshFileError("Writing \"" + path.string() + "\" failed.");
}

std::vector<TFacet> SubtreeFacets(const TSceneObject& object) {
    std::vector<TFacet> facets;
    object.forEachAbsoluteTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
        facets.push_back({a, b, c});
    });
    return facets;
}

void WriteSubtreeToFile(const TSceneObject& object, const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext != ".stl") throw MeshFileError("Models can only be saved as STL files (\".stl\").");
    WriteBinarySTL(path, SubtreeFacets(object));
}

} // namespace print3d
