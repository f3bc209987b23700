#pragma once
// The one waiting routine of both programs: sleeps in short slices and keeps
// the user interface alive by processing pending events after each slice.

#include <cstdint>

// Where Delay reads the time, sleeps and pumps events. The system clock is
// the default; tests pass a manual one.
class TDelayClock {
public:
    virtual ~TDelayClock() = default;
    virtual std::uint32_t TickCount() = 0; // milliseconds, wraps at 2^32
    virtual void Sleep(std::uint32_t ms) = 0;
    virtual void Pump() = 0;
};

// Steady millisecond counter, thread sleep, QCoreApplication::processEvents.
TDelayClock& SystemDelayClock();

enum class TDelaySlices {
    ControlPanel, // 20, 10 or 3 ms by the time left
    Fine,         // 2 ms slices, at most ms + 1 of them
};

void Delay(std::uint32_t ms, TDelayClock& clock = SystemDelayClock(),
           TDelaySlices slices = TDelaySlices::ControlPanel);
