#pragma once

// Reads STL files, binary or text. A file is binary when its size is
// exactly 84 + 50 n bytes for the n its header gives, whatever its first
// word says; otherwise it must be a text file starting with "solid".

#include "print3d/mesh/mesh.h"
#include "print3d/scene/mesh_file_error.h"

#include <filesystem>
#include <string_view>

namespace print3d {

// Largest triangle count accepted from one file.
inline constexpr size_t kMaxMeshTriangles = 20'000'000;

// Throws MeshFileError for an empty, truncated or malformed file, a count
// that does not fit the size, a non-finite coordinate or no triangles.
Mesh ReadSTLFile(const std::filesystem::path& path);
Mesh ReadSTL(std::string_view bytes);

bool IsBinarySTL(std::string_view bytes);

} // namespace print3d
