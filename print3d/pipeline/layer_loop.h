#pragma once

// Runs one step per layer on several threads while the calling thread keeps
// the window alive. The calling thread reports the layers in order, each
// once its step and every step below it are done, exactly as a plain loop
// would; a step writes only its own layer's results, so what comes out does
// not depend on the number of threads.

#include <functional>

namespace print3d {

class LayerLoop {
public:
    // threads 0: one per core; 1: everything on the calling thread.
    explicit LayerLoop(int threads);

    int threads() const { return fThreads; }

    // For each layer i from first to last: before(i) on the calling thread
    // (false stops the loop there), step(i) on any thread, then after(i)
    // on the calling thread. While it waits, the calling thread calls pump.
    // An exception of a step or of after(i) stops the loop after the layers
    // below were reported and reaches the caller; steps still running are
    // waited for first. Returns the layer the loop stopped at (last + 1
    // when it ran through).
    int run(int first, int last, const std::function<bool(int)>& before, const std::function<void(int)>& step,
            const std::function<void(int)>& after, const std::function<void()>& pump);

private:
    int fThreads;
};

} // namespace print3d
