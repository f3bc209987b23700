#pragma once

// The models on the print table as the print pipeline reads them; the
// scene window shows them and keeps this list in step with its objects.

#include "print3d/mesh/mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace print3d {

struct TablePart {
    SceneModel model;
    int32_t head = 0;     // printing head: 0, 1, 2 for A, B, C
    std::string hint;     // where the model came from, usually its file path
    bool freeForm = true; // a mesh; other scene objects are not printed
};

using TableParts = std::vector<TablePart>;

} // namespace print3d
