/*
 * Spreads a range of layer indices over a pool of threads plus the caller's thread. Each thread
 * takes the next unclaimed index from a shared atomic counter until the range runs out or a
 * failure stops it.
 */
#include "lx/slice/parallel_layers.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace lx {

void ForEachLayer(int first, int last, const std::function<void(int)>& step) {
    if (last < first) return;
    const int count = last - first + 1;
    // hardware_concurrency may report 0, hence the floor of one. There are never more threads than
    // layers.
    const int workers = std::min(count, static_cast<int>(std::max(1u, std::thread::hardware_concurrency())));
    std::atomic<int> next{first};
    std::atomic<bool> stop{false};
    std::exception_ptr failure;
    std::mutex lock;
    auto work = [&] {
        for (int i = next.fetch_add(1); i <= last && !stop; i = next.fetch_add(1)) {
            try {
                step(i);
            } catch (...) {
                std::lock_guard<std::mutex> hold(lock);
                if (!failure) failure = std::current_exception();
                // Steps already running still finish; only new indices stop being taken.
                stop = true;
            }
        }
    };
    std::vector<std::thread> pool;
    for (int k = 1; k < workers; ++k)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    if (failure) std::rethrow_exception(failure);
}

} // namespace lx
