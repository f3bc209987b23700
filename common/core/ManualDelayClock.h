#pragma once
// A delay clock that never sleeps: each slice advances the counter by its
// length. Tests use it to check waits without spending the time.

#include "common/core/Delay.h"

#include <functional>
#include <vector>

class TManualDelayClock : public TDelayClock {
public:
    explicit TManualDelayClock(std::uint32_t start = 0) : fNow(start) {}

    std::uint32_t TickCount() override { return fNow; }
    void Sleep(std::uint32_t ms) override {
        Slices.push_back(ms);
        fNow += ms + ExtraPerSlice;
    }
    void Pump() override {
        ++Pumps;
        if (OnPump) OnPump();
    }

    void Advance(std::uint32_t ms) { fNow += ms; }
    std::uint32_t SleptTotal() const {
        std::uint32_t total = 0;
        for (auto s : Slices)
            total += s;
        return total;
    }

    std::vector<std::uint32_t> Slices;
    int Pumps = 0;
    std::uint32_t ExtraPerSlice = 0; // simulates oversleeping
    std::function<void()> OnPump;

private:
    std::uint32_t fNow;
};
