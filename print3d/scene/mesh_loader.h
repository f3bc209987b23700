#pragma once

// Loads the mesh files the table accepts: STL through our own reader, the
// other formats through assimp.

#include "print3d/mesh/mesh.h"
#include "print3d/scene/mesh_file_error.h"

#include <filesystem>
#include <string>
#include <vector>

namespace print3d {

// Lower-case extensions without the dot, "stl" first.
const std::vector<std::string>& ReadableMeshExtensions();

// Dialog filter text: the STL entry, then one entry for every readable format.
std::string MeshFileFilter();

// The file's meshes in file units. Throws MeshFileError when the file is
// missing, of an unknown kind, damaged or holds no triangles; then nothing
// is loaded.
std::vector<Mesh> LoadMeshFile(const std::filesystem::path& path);

// Moves the meshes so the centre of their common box is the origin.
void CentreMeshes(std::vector<Mesh>& meshes);

} // namespace print3d
