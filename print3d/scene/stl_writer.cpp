/*
 * Turns a scene object's subtree into a triangle file. SubtreeFacets flattens the subtree into
 * scene-coordinate facets. WriteSubtreeToFile then picks the writer from the lower-cased
 * extension: the hand-built binary STL path for "stl", otherwise a one-mesh assimp scene passed to
 * the exporter format that lists that extension. Both paths take each facet's normal from
 * FacetNormal and report failures as MeshFileError.
 */
#include "print3d/scene/stl_writer.h"

#include "print3d/scene/scene_object.h"

#include <assimp/Exporter.hpp>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>

namespace print3d {
namespace {

// Appends v as four bytes, least significant first, which is the little-endian order binary STL
// needs whatever the host byte order.
void putU32(std::string& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// Narrows to a 32-bit float and writes its bit pattern through putU32, giving IEEE single
// precision in little-endian order.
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

// Each facet takes 12 bytes of normal, 36 bytes of corners and a 2-byte zero attribute field, so
// 1000 facets give 84 + 50000 = 50084 bytes. The count is cast without a check, so callers must
// keep facets.size() within uint32.
std::string BinarySTLBytes(const std::vector<TFacet>& facets, const std::string& headerName) {
    std::string out = "Solid " + headerName;
    // Pads with zeros or truncates to exactly 80 bytes, so a long name is cut off rather than
    // pushing the count out of place.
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
    // Checked before building the bytes because BinarySTLBytes would wrap the count silently.
    if (facets.size() > UINT32_MAX) throw MeshFileError("Too many triangles for an STL file.");
    const std::string bytes = BinarySTLBytes(facets, path.string());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out) throw MeshFileError("Cannot write \"" + path.string() + "\".");
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the last check makes a failed flush of buffered data count as a write failure
    // too.
    out.close();
    if (!out) throw MeshFileError("Writing \"" + path.string() + "\" failed.");
}

// Keeps the order forEachAbsoluteTriangle visits and each triangle's corner order, and with it the
// direction of its normal.
std::vector<TFacet> SubtreeFacets(const TSceneObject& object) {
    std::vector<TFacet> facets;
    object.forEachAbsoluteTriangle([&](const Vec3d& a, const Vec3d& b, const Vec3d& c) {
        facets.push_back({a, b, c});
    });
    return facets;
}

namespace {

// Writes facets through the general exporter in the format with that
// extension.
void exportWithAssimp(const std::vector<TFacet>& facets, const std::filesystem::path& path,
                      const std::string& ext) {
    Assimp::Exporter exporter;
    const char* formatId = nullptr;
    // Takes the first format whose extension matches exactly; WriteSubtreeToFile passes ext
    // lower-cased and without its dot.
    for (size_t i = 0; i < exporter.GetExportFormatCount() && !formatId; ++i) {
        const aiExportFormatDesc* d = exporter.GetExportFormatDescription(i);
        if (d && d->fileExtension && ext == d->fileExtension) formatId = d->id;
    }
    if (!formatId) throw MeshFileError("Models cannot be saved as \"." + ext + "\" files.");
    // Checked after the format lookup, so an unknown extension is reported before an empty model.
    if (facets.empty()) throw MeshFileError("There are no triangles to save.");

    aiScene scene; // frees everything below when it goes
    scene.mRootNode = new aiNode("model");
    scene.mRootNode->mNumMeshes = 1;
    scene.mRootNode->mMeshes = new unsigned[1]{0};
    scene.mNumMaterials = 1;
    scene.mMaterials = new aiMaterial* [1] { new aiMaterial() };
    auto* mesh = new aiMesh();
    scene.mNumMeshes = 1;
    scene.mMeshes = new aiMesh* [1] { mesh };
    mesh->mMaterialIndex = 0;
    mesh->mPrimitiveTypes = aiPrimitiveType_TRIANGLE;
    // Corners are not shared: facet f owns vertices 3f, 3f+1 and 3f+2, each carrying the facet
    // normal, so facet 2 uses 6, 7 and 8 and shading stays flat.
    const auto vertices = static_cast<unsigned>(3 * facets.size());
    mesh->mNumVertices = vertices;
    mesh->mVertices = new aiVector3D[vertices];
    mesh->mNormals = new aiVector3D[vertices];
    mesh->mNumFaces = static_cast<unsigned>(facets.size());
    mesh->mFaces = new aiFace[facets.size()];
    for (size_t f = 0; f < facets.size(); ++f) {
        const Vec3d n = FacetNormal(facets[f]);
        aiFace& face = mesh->mFaces[f];
        face.mNumIndices = 3;
        face.mIndices = new unsigned[3];
        for (unsigned k = 0; k < 3; ++k) {
            const auto v = static_cast<unsigned>(3 * f + k);
            const Vec3d& p = facets[f][k];
            mesh->mVertices[v] =
                aiVector3D(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
            mesh->mNormals[v] =
                aiVector3D(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
            face.mIndices[k] = v;
        }
    }
    if (exporter.Export(&scene, formatId, path.string()) != aiReturn_SUCCESS)
        throw MeshFileError("Writing \"" + path.string() + "\" failed: " + exporter.GetErrorString());
}

} // namespace

// Lower-casing lets "Part.STL" take the binary STL path too. The facets are gathered as an
// argument before exportWithAssimp checks the format.
void WriteSubtreeToFile(const TSceneObject& object, const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty()) ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    if (ext == "stl")
        WriteBinarySTL(path, SubtreeFacets(object));
    else
        exportWithAssimp(SubtreeFacets(object), path, ext);
}

} // namespace print3d
