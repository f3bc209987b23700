#pragma once

// Runs a producer of region batches on a thread of its own while the
// calling thread consumes them in the order they were made, so putting a
// print in order and posting it overlap. At most a few batches wait at once.

#include "lx/lx.h"

#include <functional>

namespace print3d {

using RegionBatchSink = std::function<void(lx::TVQRegionArrayInt& batch)>;

// produce(sink) runs on another thread and hands its batches to sink;
// consume(batch) gets each on the calling thread. An exception of either
// side stops both and reaches the caller, the consumer's first.
void PipeBatches(const std::function<void(const RegionBatchSink&)>& produce, const RegionBatchSink& consume);

} // namespace print3d
