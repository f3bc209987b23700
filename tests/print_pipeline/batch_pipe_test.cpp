#include "print3d/pipeline/batch_pipe.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace {

lx::TVQRegionArrayInt batchOf(int32_t tag) {
    lx::TVQRegionArrayInt batch(1);
    batch[0].Parent = tag;
    return batch;
}

void produceMany(const print3d::RegionBatchSink& sink, int count, int failAt = -1) {
    for (int i = 0; i < count; ++i) {
        if (i == failAt) throw std::runtime_error("ordering failed");
        lx::TVQRegionArrayInt batch = batchOf(i);
        sink(batch);
    }
}

TEST(BatchPipe, EveryBatchArrivesInOrder) {
    std::vector<int32_t> seen;
    print3d::PipeBatches([](const print3d::RegionBatchSink& sink) { produceMany(sink, 500); },
                         [&](lx::TVQRegionArrayInt& b) { seen.push_back(b.at(0).Parent); });
    ASSERT_EQ(seen.size(), 500u);
    for (size_t i = 0; i < seen.size(); ++i)
        EXPECT_EQ(seen[i], int32_t(i));
}

TEST(BatchPipe, FailureOfEitherSideReachesTheCaller) {
    int consumed = 0;
    EXPECT_THROW(
        print3d::PipeBatches([](const print3d::RegionBatchSink& sink) { produceMany(sink, 100, 40); },
                             [&](lx::TVQRegionArrayInt&) { ++consumed; }),
        std::runtime_error);
    EXPECT_EQ(consumed, 40); // what was made before the failure is still handed on

    // A consumer that fails leaves a producer blocked on a full queue: it is
    // released and joined, not left hanging.
    EXPECT_THROW(print3d::PipeBatches([](const print3d::RegionBatchSink& sink) { produceMany(sink, 10000); },
                                      [](lx::TVQRegionArrayInt&) { throw std::runtime_error("disk full"); }),
                 std::runtime_error);
}

} // namespace
