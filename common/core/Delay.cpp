/*
 * Provides the system clock and the Delay loop built on it. Delay takes a start tick, then repeats
 * a sleep followed by an event pump until the elapsed time passes the requested milliseconds. The
 * Fine mode uses fixed 2 ms slices with a count bound. The ControlPanel mode picks each slice from
 * the time still left. The system clock is one function-local static shared by every caller.
 */
#include "common/core/Delay.h"

#include <QCoreApplication>

#include <chrono>
#include <thread>

namespace {

class TSystemDelayClock : public TDelayClock {
public:
    std::uint32_t TickCount() override {
        using namespace std::chrono;
        return static_cast<std::uint32_t>(
            duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
    }
    void Sleep(std::uint32_t ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    void Pump() override {
        // Posted events include calls other threads queued for this thread.
        if (QCoreApplication::instance()) QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
};

// Shorter slices near the end keep the overshoot small: 30 ms left gives 20, 15 gives 10, 5 gives
// 3.
std::uint32_t SliceFor(std::uint32_t left) {
    if (left > 24) return 20;
    if (left >= 13) return 10;
    return 3;
}

} // namespace

TDelayClock& SystemDelayClock() {
    static TSystemDelayClock clock; // stateless
    return clock;
}

void Delay(std::uint32_t ms, TDelayClock& clock, TDelaySlices slices) {
    const std::uint32_t start = clock.TickCount();
    // Elapsed time as an unsigned difference from the start stays right when
    // the millisecond counter wraps.
    auto elapsed = [&] { return static_cast<std::uint32_t>(clock.TickCount() - start); };

    if (slices == TDelaySlices::Fine) {
        // The 64-bit counter bounds the loop at ms + 1 slices even with a clock that never
        // advances, and cannot wrap when ms is the largest 32-bit value.
        for (std::uint64_t n = 0; n <= ms; ++n) {
            clock.Sleep(2);
            clock.Pump();
            if (elapsed() > ms) break;
        }
        return;
    }

    // Trace with a clock that advances exactly: ms 25 sleeps 20, then with 5 left sleeps 3, then
    // with 2 left sleeps 3, and stops at 26 elapsed; ms 0 still sleeps one 3 ms slice.
    for (;;) {
        const std::uint32_t used = elapsed();
        const std::uint32_t left = used >= ms ? 0 : ms - used;
        clock.Sleep(SliceFor(left));
        clock.Pump();
        if (left == 0 || elapsed() > ms) break;
    }
}
