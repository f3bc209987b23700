/*
 * Converts layer numbers into heights: the model Z at which a layer is sliced, and the nozzle Z
 * above the table, which includes an optional first-layer height and the foundation.
 */
#include "lx/slice/layer_heights.h"
#include "lx/lx.h"

#include <cmath>
#include <stdexcept>

namespace lx {

double LayerCutHeight(int32_t layer, int32_t layerThickness) {
    if (layerThickness <= 0) throw std::invalid_argument("layer thickness must be above 0");
    // For layer 1 at thickness 5 this gives floor(2.5) + 0.5 = 2.5.
    return std::floor((layer - 0.5) * layerThickness) + 0.5;
}

double LayerNozzleHeight(const TVQLXParameters& pars, int32_t layer) {
    const int32_t t = pars.Heights.LayerThickness;
    if (t <= 0) throw std::invalid_argument("layer thickness must be above 0");
    // A first-layer height, when given, replaces the first layer's thickness.
    const double top =
        pars.Heights.FirstHeight > 0 ? pars.Heights.FirstHeight + double(layer - 1) * t : double(layer) * t;
    // A negative foundation height counts as zero.
    const double base = pars.Foundation.MakeFoundation ? std::max(0, pars.Foundation.Height) : 0;
    return top + base;
}

void LXICalcLayerHeight(TVQLXParameters& pars) {
    pars.Heights.LayerHeight = LayerNozzleHeight(pars, pars.ID);
}

} // namespace lx
