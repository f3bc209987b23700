#pragma once

// Runs a mesh import in a child process whose memory and processor time are
// capped, so that a hostile file can neither exhaust this program's memory
// nor stall it.

#include "print3d/mesh/mesh.h"
#include "print3d/scene/mesh_file_error.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace print3d {

struct TImportLimits {
    uintmax_t memoryBytes = 0; // beyond what the program already maps
    unsigned cpuSeconds = 0;
};

// Returns what import returns. Throws MeshFileError with import's own
// message when it throws one, and a message naming fileName when the import
// runs out of its memory or time or dies.
std::vector<Mesh> RunCappedImport(const std::function<std::vector<Mesh>()>& import,
                                  const TImportLimits& limits, const std::string& fileName);

} // namespace print3d
