#include "lx/lx.h"

#include <gtest/gtest.h>

using namespace lx;

namespace {

TVQRegionInt squareRegion() {
    TVQRegionInt region;
    const int32_t pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        TVQEntityInt e;
        e.X = pts[i][0];
        e.Y = pts[i][1];
        e.X2 = pts[i + 1][0];
        e.Y2 = pts[i + 1][1];
        region.Entities.push_back(e);
    }
    return region;
}

} // namespace

TEST(Records, RegionsCopyTheirEntityChain) {
    TVQRegionArrayInt original{squareRegion()};
    TVQRegionArrayInt copy = original;
    copy[0].Entities[0].X = 99;
    copy[0].Entities.pop_back();
    EXPECT_EQ(original[0].Entities.size(), 4u);
    EXPECT_EQ(original[0].Entities[0].X, 0);
    EXPECT_NE(original, copy);
}

TEST(Records, DefaultsAreEmptyValues) {
    EXPECT_TRUE(TVQEntityInt{}.isLine());
    EXPECT_EQ(TVQEntityInt{}.Rad, 0.0);
    const TVQLXParameters pars;
    EXPECT_EQ(pars.Heads.size(), static_cast<size_t>(kHeadCount));
    EXPECT_EQ(pars.Tolerences, TVQTolerences{});
    // Parameters copy by value, heads included.
    TVQLXParameters copy = pars;
    copy.Heads[1].NozDia = 0.4;
    EXPECT_EQ(pars.Heads[1].NozDia, 0.0);
    EXPECT_TRUE(TVQModel{}.Outlines.empty());
    EXPECT_TRUE(TVQPostProcessor{}.TokenDef.empty());
}

TEST(Records, EmptyRegionsAndArraysAreValidEverywhere) {
    TVQRegionArrayInt none;
    LXISetRegionsToolAll(none, 2);
    LXISetRegionsDirection(none, true);
    LXITranslateRegions(none, 5, 5);
    EXPECT_TRUE(none.empty());

    TVQRegionArrayInt one(1);
    LXISetRegionsDirection(one, true);
    LXITranslateRegions(one, 5, 5);
    int32_t x = -1, y = -1;
    LXIRegStartPoint(one[0], x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(one[0].Entities.empty());
}
