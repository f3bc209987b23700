/*
 * Connects a producer thread to the calling thread through a bounded queue, guarded by one mutex
 * and one condition variable. The producer's sink blocks while kWaiting batches are queued. The
 * consumer loop pops batches until the queue is empty and done is set. On every exit the Join
 * guard sets abandoned, so a blocked sink returns and the thread can be joined.
 */
#include "print3d/pipeline/batch_pipe.h"

#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>

namespace print3d {

void PipeBatches(const std::function<void(const RegionBatchSink&)>& produce, const RegionBatchSink& consume) {
    constexpr size_t kWaiting = 8; // layers made ahead of the one being posted
    std::mutex lock;
    std::condition_variable changed;
    std::deque<lx::TVQRegionArrayInt> queue;
    bool done = false, abandoned = false;
    std::exception_ptr produceFailure;

    std::thread producer([&] {
        try {
            produce([&](lx::TVQRegionArrayInt& batch) {
                std::unique_lock<std::mutex> hold(lock);
                // Waits for room in the queue, or for the consumer to give up.
                changed.wait(hold, [&] { return queue.size() < kWaiting || abandoned; });
                // Once abandoned, the batch is dropped without being queued. produce itself keeps
                // running until it returns.
                if (abandoned) return;
                queue.push_back(std::move(batch));
                changed.notify_all();
            });
        } catch (...) {
            // The exception is kept for the caller, and done is still set below so the consumer
            // wakes.
            produceFailure = std::current_exception();
        }
        std::lock_guard<std::mutex> hold(lock);
        done = true;
        changed.notify_all();
    });
    // Every way out stops the producer and joins it.
    struct Join {
        std::thread& producer;
        std::mutex& lock;
        std::condition_variable& changed;
        bool& abandoned;
        // Join is declared after producer, so it is destroyed first. The thread is joined before
        // std::thread's destructor runs, which would terminate the program on a joinable thread.
        ~Join() {
            {
                std::lock_guard<std::mutex> hold(lock);
                abandoned = true;
            }
            changed.notify_all();
            producer.join();
        }
    } join{producer, lock, changed, abandoned};

    for (;;) {
        lx::TVQRegionArrayInt batch;
        {
            std::unique_lock<std::mutex> hold(lock);
            changed.wait(hold, [&] { return !queue.empty() || done; });
            // Breaks only when done is set and the queue is empty, so every batch queued before
            // done is consumed.
            if (queue.empty()) break;
            batch = std::move(queue.front());
            queue.pop_front();
        }
        // Wakes a sink waiting for room once one slot has freed.
        changed.notify_all();
        // Runs outside the lock. If consume throws, Join abandons and joins the producer, and the
        // consumer's exception propagates while any producer failure is dropped.
        consume(batch);
    }
    // A producer failure is rethrown only after every batch queued before it has been consumed.
    if (produceFailure) std::rethrow_exception(produceFailure);
}

} // namespace print3d
