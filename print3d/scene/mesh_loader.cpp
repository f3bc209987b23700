/*
 * Loads mesh files into meshes. STL goes to the STL reader in this process; every other extension
 * the linked Assimp supports is imported through Assimp inside RunCappedImport's capped child,
 * which checks size, coordinates, corners and triangle count. The extension list feeds both the
 * loader's check and the file dialog filter, and CentreMeshes moves a loaded set so its box centre
 * sits at the origin.
 */
#include "print3d/scene/mesh_loader.h"

#include "print3d/scene/capped_import.h"
#include "print3d/scene/scene_math.h"
#include "print3d/scene/stl_reader.h"

#include <assimp/Importer.hpp>
#include <assimp/postprocess.h>
#include <assimp/scene.h>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace print3d {
namespace {

// 512 MiB.
constexpr uintmax_t kMaxOtherFileBytes = uintmax_t{512} << 20;

std::string lowerExtension(const std::filesystem::path& path) {
    std::string ext = path.extension().string();
    if (!ext.empty() && ext.front() == '.') ext.erase(0, 1);
    std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
    return ext;
}

std::vector<Mesh> importWithAssimp(const std::filesystem::path& path) {
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec) throw MeshFileError("Cannot read \"" + path.string() + "\": " + ec.message() + ".");
    if (size == 0) throw MeshFileError("\"" + path.filename().string() + "\" is empty.");
    // Size checks come before Assimp opens the file, so an empty or oversized file fails with its
    // own message.
    if (size > kMaxOtherFileBytes) throw MeshFileError("\"" + path.string() + "\" is too large to load.");

    Assimp::Importer importer;
    // Points and lines are removed, so after SortByPType only polygon meshes remain.
    importer.SetPropertyInteger(AI_CONFIG_PP_SBP_REMOVE, aiPrimitiveType_POINT | aiPrimitiveType_LINE);
    // PreTransformVertices bakes node transforms into the vertices, so meshes come out in one
    // coordinate frame.
    const aiScene* scene =
        importer.ReadFile(path.string(), aiProcess_Triangulate | aiProcess_PreTransformVertices |
                                             aiProcess_SortByPType | aiProcess_ValidateDataStructure);
    if (!scene)
        throw MeshFileError("\"" + path.filename().string() +
                            "\" cannot be read: " + importer.GetErrorString());

    std::vector<Mesh> meshes;
    size_t total = 0;
    for (unsigned m = 0; m < scene->mNumMeshes; ++m) {
        const aiMesh* in = scene->mMeshes[m];
        if (!in || !in->mVertices) continue;
        Mesh mesh;
        mesh.positions.reserve(in->mNumVertices);
        for (unsigned v = 0; v < in->mNumVertices; ++v) {
            const aiVector3D& p = in->mVertices[v];
            // A NaN or infinite coordinate stops the whole load rather than being skipped.
            if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
                throw MeshFileError("\"" + path.filename().string() +
                                    "\" has a coordinate that is not a number.");
            mesh.positions.push_back({p.x, p.y, p.z});
        }
        for (unsigned f = 0; f < in->mNumFaces; ++f) {
            const aiFace& face = in->mFaces[f];
            // Faces that are not triangles are skipped without error.
            if (face.mNumIndices != 3) continue;
            for (unsigned k = 0; k < 3; ++k)
                if (face.mIndices[k] >= in->mNumVertices)
                    throw MeshFileError("\"" + path.filename().string() + "\" has a face with a bad corner.");
            mesh.indices.insert(mesh.indices.end(), {face.mIndices[0], face.mIndices[1], face.mIndices[2]});
        }
        // The count is summed over all meshes, so many small meshes also hit kMaxMeshTriangles.
        total += mesh.triangleCount();
        if (total > kMaxMeshTriangles)
            throw MeshFileError("\"" + path.filename().string() +
                                "\" holds more triangles than can be loaded.");
        // Meshes left without triangles are dropped; if all are, the load fails below.
        if (mesh.triangleCount() > 0) meshes.push_back(std::move(mesh));
    }
    if (meshes.empty()) throw MeshFileError("\"" + path.filename().string() + "\" holds no triangles.");
    return meshes;
}

} // namespace

const std::vector<std::string>& ReadableMeshExtensions() {
    // Built once, on first use.
    static const std::vector<std::string> extensions = [] {
        std::vector<std::string> list{"stl"};
        const Assimp::Importer importer;
        for (const char* ext : {"obj", "3ds", "ply", "off", "dae", "lwo", "ase", "ms3d", "x", "ac", "gltf",
                                "glb", "3mf", "fbx", "smd", "md2", "md3", "nff"})
            if (importer.IsExtensionSupported(std::string(".") + ext)) list.emplace_back(ext);
        return list;
    }();
    return extensions;
}

std::string MeshFileFilter() {
    std::string all;
    for (const std::string& ext : ReadableMeshExtensions())
        all += (all.empty() ? "*." : " *.") + ext;
    return "STL Files (*.stl);;All mesh files (" + all + ")";
}

std::vector<Mesh> LoadMeshFile(const std::filesystem::path& path) {
    if (!std::filesystem::is_regular_file(path))
        throw MeshFileError("\"" + path.string() + "\" is not a file.");
    const std::string ext = lowerExtension(path);
    // STL is read in this process, outside the caps.
    if (ext == "stl") return {ReadSTLFile(path)};
    const auto& known = ReadableMeshExtensions();
    if (std::find(known.begin(), known.end(), ext) == known.end())
        throw MeshFileError("Files of the kind \"" + path.extension().string() + "\" cannot be loaded.");
    // Some importers trust the counts a file declares and allocate for them
    // up front, or loop over them; a small hostile file could take all memory
    // or hang the program.
    std::error_code ec;
    const uintmax_t size = std::filesystem::file_size(path, ec);
    // 1 GiB plus 16 times the file size: a 10 MB file gets 1 GiB plus 160 MB; if the size cannot
    // be read, just 1 GiB. Processor time is 120 seconds.
    const TImportLimits limits{(uintmax_t{1} << 30) + 16 * (ec ? 0 : size), 120};
    // Runs in the child; importWithAssimp's MeshFileError messages return through the 'E' answer.
    return RunCappedImport([&] { return importWithAssimp(path); }, limits, path.filename().string());
}

void CentreMeshes(std::vector<Mesh>& meshes) {
    Box3 box;
    for (const Mesh& mesh : meshes)
        for (const Vec3f& p : mesh.positions)
            box.include(toDouble(p));
    // With no positions at all the meshes stay as they are.
    if (box.empty()) return;
    const Vec3d c = box.centre();
    for (Mesh& mesh : meshes)
        for (Vec3f& p : mesh.positions)
            p = toFloat(toDouble(p) - c);
}

} // namespace print3d
