#pragma once

#include "lx/records/parameters.h"

namespace lx {

// Model Z (integer units) at which layer is cut: mid-layer, moved onto a
// half unit so that no vertex, whose Z is a whole unit, lies on the plane.
double LayerCutHeight(int32_t layer, int32_t layerThickness);

// Nozzle height of layer above the table, foundation included.
double LayerNozzleHeight(const TVQLXParameters& pars, int32_t layer);

} // namespace lx
