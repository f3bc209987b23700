/*
 * Drives Delay with a manual clock that records each slice it sleeps and each event pump, so the
 * slicing can be checked without real time. The table gives slice sizes for waits of several
 * lengths, including a start just before the 32-bit tick counter wraps. The other tests cover
 * oversleeping, the 2 ms fine mode, a frozen clock and the real system clock.
 */
#include "common/core/Delay.h"
#include "common/core/ManualDelayClock.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct DelayCase {
    std::uint32_t ms;
    std::uint32_t start;
    std::vector<std::uint32_t> slices;
};

class DelaySlicesTest : public ::testing::TestWithParam<DelayCase> {};

// Slicing goes on while the clock has not passed the end. For 13 ms, a 10 ms slice and then a 3 ms
// slice reach exactly 13, which is not past, so one more 3 ms slice runs to 16.
TEST_P(DelaySlicesTest, SleepsTheSlicesOfTheTimeLeft) {
    const auto& c = GetParam();
    TManualDelayClock clock(c.start);
    Delay(c.ms, clock);
    EXPECT_EQ(clock.Slices, c.slices);
    EXPECT_EQ(clock.Pumps, int(c.slices.size()));
}

// The table fits 20 ms slices while at least 25 ms remain, 10 ms slices from 13 to 24 ms, and 3 ms
// slices below that.
INSTANTIATE_TEST_SUITE_P(
    Table, DelaySlicesTest,
    ::testing::Values(DelayCase{0, 0, {3}},                  // always one slice
                      DelayCase{25, 0, {20, 3, 3}},          // 25 -> 5 -> 2 -> passed
                      DelayCase{24, 0, {10, 10, 3, 3}},      // 24 is the 10 ms band
                      DelayCase{13, 0, {10, 3, 3}},          //
                      DelayCase{12, 0, {3, 3, 3, 3, 3}},     // 3 ms slices until the end passes
                      DelayCase{25, 0xFFFFFFF0u, {20, 3, 3}} // counter wraps during the wait
                      ),
    [](const ::testing::TestParamInfo<DelayCase>& info) {
        return "ms" + std::to_string(info.param.ms) + "_at" + std::to_string(info.param.start);
    });

TEST(Delay, OversleepingEndsTheWaitAfterTheSlice) {
    TManualDelayClock clock;
    // Each 20 ms slice advances the clock 60 ms, so after two slices the 100 ms end is passed at
    // 120.
    clock.ExtraPerSlice = 40;
    Delay(100, clock);
    EXPECT_EQ(clock.Slices, (std::vector<std::uint32_t>{20, 20}));
}

TEST(Delay, FineSlicesAreTwoMillisecondsAndBounded) {
    TManualDelayClock clock;
    Delay(5, clock, TDelaySlices::Fine);
    EXPECT_EQ(clock.Slices, (std::vector<std::uint32_t>{2, 2, 2}));

    // A clock that does not move still ends after ms + 1 slices.
    struct Frozen : TManualDelayClock {
        std::uint32_t TickCount() override { return 7; }
    } still;
    // The frozen clock never reaches the end, so only the cap of ms + 1 slices stops the wait.
    Delay(4, still, TDelaySlices::Fine);
    EXPECT_EQ(still.Slices.size(), 5u);
}

TEST(Delay, PumpsEventsAfterEverySlice) {
    TManualDelayClock clock;
    std::vector<std::uint32_t> seen;
    clock.OnPump = [&] { seen.push_back(clock.TickCount()); };
    Delay(30, clock);
    // After the first 20 ms, the 10 ms left fall in the 3 ms band. The pump sees 20, 23, 26, 29
    // and 32, the last past 30.
    EXPECT_EQ(seen, (std::vector<std::uint32_t>{20, 23, 26, 29, 32}));
}

TEST(Delay, SystemClockWaitsAtLeastTheTime) {
    auto& clock = SystemDelayClock();
    const auto start = clock.TickCount();
    Delay(5);
    // The unsigned difference stays correct across a counter wrap.
    EXPECT_GE(std::uint32_t(clock.TickCount() - start), 5u);
}

} // namespace
