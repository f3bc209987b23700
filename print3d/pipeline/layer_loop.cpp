/*
 * Runs a range of layers, spreading step over a thread pool while before and after run in layer
 * order on the calling thread. Workers claim indices from an atomic counter and record each
 * layer's completion and exception under a mutex. The calling thread waits for each layer in turn,
 * calling pump while it waits, then rethrows that layer's error or calls after. A stop flag ends
 * the workers early when before refuses a layer, a step fails, or run exits.
 */
#include "print3d/pipeline/layer_loop.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace print3d {

// A count of 0 or less means one worker per hardware thread, and at least 1 when the hardware
// count reads 0.
LayerLoop::LayerLoop(int threads) {
    if (threads <= 0) threads = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    fThreads = threads;
}

// Returns the first layer that did not complete: last + 1 when all ran, otherwise the layer before
// refused. With first 0, last 9 and before(4) false, it returns 4.
int LayerLoop::run(int first, int last, const std::function<bool(int)>& before,
                   const std::function<void(int)>& step, const std::function<void(int)>& after,
                   const std::function<void()>& pump) {
    // An empty range returns first without calling anything.
    if (last < first) return first;
    const int count = last - first + 1;
    const int workers = std::min(fThreads, count);
    // On this path every call runs inline on the calling thread, pump is never called, and step
    // exceptions propagate directly.
    if (workers <= 1) {
        int i = first;
        for (; i <= last; ++i) {
            if (!before(i)) break;
            step(i);
            after(i);
        }
        return i;
    }

    std::mutex lock;
    std::condition_variable changed;
    // Both vectors are indexed by i - first and written under lock.
    std::vector<char> done(static_cast<size_t>(count), 0);
    std::vector<std::exception_ptr> failed(static_cast<size_t>(count));
    std::atomic<int> next{first};
    std::atomic<bool> stop{false};

    auto work = [&] {
        for (;;) {
            if (stop.load()) return;
            // Several workers can push next past last, and each of them returns.
            const int i = next.fetch_add(1);
            if (i > last) return;
            std::exception_ptr error;
            try {
                step(i);
            } catch (...) {
                error = std::current_exception();
                // Stops further claims; layers already claimed by other workers still finish.
                stop = true; // layers above a failed one are never used
            }
            {
                std::lock_guard<std::mutex> hold(lock);
                done[static_cast<size_t>(i - first)] = 1;
                failed[static_cast<size_t>(i - first)] = error;
            }
            changed.notify_all();
        }
    };

    std::vector<std::thread> pool;
    pool.reserve(static_cast<size_t>(workers));
    // Every way out, an exception included, stops and joins the workers.
    struct Join {
        std::vector<std::thread>& pool;
        std::atomic<bool>& stop;
        ~Join() {
            stop = true;
            for (std::thread& t : pool)
                t.join();
        }
    } join{pool, stop};
    for (int k = 0; k < workers; ++k)
        pool.emplace_back(work);

    int i = first;
    for (; i <= last; ++i) {
        // Workers may already have run step for layers past the refused one; those results are
        // never passed to after.
        if (!before(i)) {
            stop = true;
            break;
        }
        const size_t k = static_cast<size_t>(i - first);
        for (;;) {
            std::unique_lock<std::mutex> hold(lock);
            // Bounded, so the window is served while a long layer runs.
            if (changed.wait_for(hold, std::chrono::milliseconds(20), [&] { return done[k] != 0; })) break;
            hold.unlock();
            pump();
        }
        std::exception_ptr error;
        {
            std::lock_guard<std::mutex> hold(lock);
            error = failed[k];
        }
        // Layers below i have already had after. Join then stops and joins the workers as the
        // exception leaves run.
        if (error) std::rethrow_exception(error);
        after(i);
    }
    return i;
}

} // namespace print3d
