/*
 * Checks that default-constructed records hold empty values and that the region helpers accept an
 * empty array and a region with no entities.
 */
#include "lx/lx.h"

#include <gtest/gtest.h>

using namespace lx;

TEST(Records, DefaultsAreEmptyValues) {
    EXPECT_TRUE(TVQEntityInt{}.isLine());
    EXPECT_EQ(TVQEntityInt{}.Rad, 0.0);
    const TVQLXParameters pars;
    EXPECT_EQ(pars.Heads.size(), static_cast<size_t>(kHeadCount));
    EXPECT_EQ(pars.Tolerences, TVQTolerences{});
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
    // With no entities, the start point comes back as 0,0, overwriting the -1 placed in x and y
    // beforehand.
    LXIRegStartPoint(one[0], x, y);
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_TRUE(one[0].Entities.empty());
}
