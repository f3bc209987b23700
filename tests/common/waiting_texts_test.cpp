/*
 * Checks the run-time caption in minutes:seconds and the finish estimate, which scales elapsed
 * time by progress: 30 s at 10 of 100 gives 300 s, shown as 5:00.
 */
#include "common/core/WaitingTexts.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

TEST(WaitingTexts, ElapsedAndEstimate) {
    EXPECT_EQ(RunTimeCaption(45), "Run Time: 0:45");
    EXPECT_EQ(RunTimeCaption(125), "Run Time: 2:05");
    EXPECT_EQ(EstimateText(30, 10, 100), "Estimated Finish Time: 5:00");
    EXPECT_EQ(EstimateText(30, 0, 100), "Estimated wait... 00:00");
    EXPECT_EQ(EstimateText(10, 3, 100), "Estimated Finish Time: 5:33"); // 333.3 s rounded
}
