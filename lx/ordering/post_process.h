#pragma once

// Tool regions in printing order handed on a batch at a time, so a large
// print can be posted without ever holding all of its regions in one list.

#include "lx/lx.h"

#include <functional>

namespace lx {

// Receives the next regions in printing order; it may take them over.
using TLXRegionSink = std::function<void(TVQRegionArrayInt& regions)>;

// The regions LXIPostProcessPrint would list, in the same order, handed to
// sink in batches (the foundation, the brim, then one batch per layer).
void LXIPostProcessPrintTo(const TVQPrintOutput& output, const TVQPrintFoundation& foundation,
                           const TVQLXParameters& pars, const TLXRegionSink& sink);

// One tool region in user units, moved by its head's offsets; what
// LXICopyRegionsToOutRegionsOffset does to each region. out may be reused.
void LXIToolRegionToOutRegion(const TVQRegionInt& region, TVQRegion& out, const TVQLXParameters& pars);

} // namespace lx
