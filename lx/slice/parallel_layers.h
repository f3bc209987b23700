#pragma once

// Runs a step for every layer of a range on all cores, for passes whose
// layers only read shared inputs and write their own entries; the result
// does not depend on the number of threads.

#include <functional>

namespace lx {

// step(i) for first <= i <= last, on up to one thread per core. The first
// exception of a step reaches the caller once every thread has stopped.
void ForEachLayer(int first, int last, const std::function<void(int)>& step);

} // namespace lx
