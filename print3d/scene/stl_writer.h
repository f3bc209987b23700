#pragma once

// Binary STL output: an 80-byte header "Solid " and the name, the triangle
// count, then 50 bytes per triangle with its normal.

#include "print3d/scene/mesh_file_error.h"
#include "print3d/scene/scene_math.h"

#include <array>
#include <filesystem>
#include <string>
#include <vector>

namespace print3d {

class TSceneObject;

using TFacet = std::array<Vec3d, 3>;

// Unit normal by the right-hand rule; zero for a degenerate facet.
Vec3d FacetNormal(const TFacet& facet);

std::string BinarySTLBytes(const std::vector<TFacet>& facets, const std::string& headerName);
// Throws MeshFileError when the file cannot be written.
void WriteBinarySTL(const std::filesystem::path& path, const std::vector<TFacet>& facets);

// Every triangle of object and its descendants in scene coordinates.
std::vector<TFacet> SubtreeFacets(const TSceneObject& object);

// Writes the subtree's triangles to path in the format its extension names:
// binary STL for ".stl", the general exporter's formats (".obj", ".ply",
// ...) otherwise. Throws MeshFileError for an unknown extension or a write
// failure.
void WriteSubtreeToFile(const TSceneObject& object, const std::filesystem::path& path);

} // namespace print3d
