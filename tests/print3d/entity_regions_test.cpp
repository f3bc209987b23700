/*
 * Tests how line entities are turned into regions and then worked on. Line ends are ordered,
 * entities are sorted by box, and chaining builds closed or open regions. Open regions whose ends
 * lie within a tolerance are joined, collinear strokes are smoothed and short regions filtered
 * out. Regions are also scaled, moved, bounded and measured, and text is turned into regions
 * through an outline font. The font tests skip when no outline font is found.
 */
#include "print3d/regions/entity_regions.h"
#include "print3d/regions/text_regions.h"
#include "print3d/scene/scene_object.h"
#include "print3d/text/ttf_to_vector.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace print3d {
namespace {

using lx::TVQEntityArrayInt;
using lx::TVQRegionArrayInt;
using lx::TVQRegionInt;

// n points give n - 1 line entities, each starting where the last one ended. The box is computed
// so the join and bounds routines can use it.
TVQRegionInt openChain(std::vector<std::pair<int, int>> points) {
    TVQRegionInt r;
    for (size_t i = 0; i + 1 < points.size(); ++i)
        r.Entities.push_back(
            MakeLineEntity(points[i].first, points[i].second, points[i + 1].first, points[i + 1].second));
    r.Open = true;
    r.Selected = true;
    CalcRegionBox(r);
    return r;
}

std::pair<int, int> startOf(const TVQRegionInt& r) {
    return {r.Entities.front().X, r.Entities.front().Y};
}
std::pair<int, int> endOf(const TVQRegionInt& r) {
    return {r.Entities.back().X2, r.Entities.back().Y2};
}

TEST(ChainEntities, ShuffledSquareSidesChainIntoOneClosedRegion) {
    // Sides given in mixed order and direction, as the strokes of a glyph.
    TVQEntityArrayInt e{MakeLineEntity(10, 10, 10, 0), MakeLineEntity(0, 0, 10, 0),
                        MakeLineEntity(0, 10, 10, 10), MakeLineEntity(0, 0, 0, 10)};
    OrderLineEnds(e);
    // The sort takes an inclusive index range, hence size - 1 as the last index.
    SortEntitiesByBoxXMin(e, 0, static_cast<int>(e.size()) - 1);
    for (size_t i = 1; i < e.size(); ++i)
        EXPECT_LE(e[i - 1].Box.xmin, e[i].Box.xmin);
    TVQRegionArrayInt r;
    // All four sides end up in one closed region, each entity ending where the next one starts.
    ChainEntitiesToRegions(e, r, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_FALSE(r[0].Open);
    ASSERT_EQ(r[0].Entities.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const auto& a = r[0].Entities[i];
        const auto& b = r[0].Entities[(i + 1) % 4];
        EXPECT_EQ(a.X2, b.X);
        EXPECT_EQ(a.Y2, b.Y);
    }
    EXPECT_EQ(r[0].Box, (lx::TVQBoundBoxInt{0, 0, 10, 10}));
}

TEST(ChainEntities, OpenChainGrowsBackwardsFromItsSeed) {
    // The seed is the middle piece; the piece before it is found backwards.
    TVQEntityArrayInt e{MakeLineEntity(0, 0, 5, 5), MakeLineEntity(5, 5, 10, 0),
                        MakeLineEntity(10, 0, 20, 0)};
    // Seed first in array order: put the middle piece first by its box.
    TVQEntityArrayInt ordered{e[1], e[0], e[2]};
    TVQRegionArrayInt r;
    // The seed is the first entity in the array. The chain grows backwards from its start to (0,0)
    // and forwards to (20,0).
    ChainEntitiesToRegions(ordered, r, 0);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_TRUE(r[0].Open);
    EXPECT_EQ(startOf(r[0]), (std::pair{0, 0}));
    EXPECT_EQ(endOf(r[0]), (std::pair{20, 0}));
}

struct JoinCase {
    const char* name;
    std::vector<std::pair<int, int>> a;
    std::vector<std::pair<int, int>> b;
    size_t regions;
    bool open;
};

class JoinOpen : public ::testing::TestWithParam<JoinCase> {};

TEST_P(JoinOpen, JoinsEndToEnd) {
    const JoinCase& c = GetParam();
    TVQRegionArrayInt r{openChain(c.a), openChain(c.b)};
    // With tolerance 1, ends within 1 of each other are joined, and the second chain is reversed
    // when its end is the one that matches.
    JoinOpenRegions(r, 1);
    ASSERT_EQ(r.size(), c.regions) << c.name;
    EXPECT_EQ(r[0].Open, c.open) << c.name;
    if (c.regions == 1) {
        // Each chain of n points has n - 1 entities, so the joined region has a + b - 2.
        EXPECT_EQ(r[0].Entities.size(), c.a.size() + c.b.size() - 2) << c.name;
        for (size_t i = 1; i < r[0].Entities.size(); ++i) {
            EXPECT_NEAR(r[0].Entities[i - 1].X2, r[0].Entities[i].X, 1) << c.name;
            EXPECT_NEAR(r[0].Entities[i - 1].Y2, r[0].Entities[i].Y, 1) << c.name;
        }
    }
}

// In the fourth case the chains meet at (10,30) and join, but their far ends (0,0) and (2,30) are
// too far apart to close a ring. In the last case the gap of 3 exceeds the tolerance, so two
// regions remain.
INSTANTIATE_TEST_SUITE_P(
    Table, JoinOpen,
    ::testing::Values(
        JoinCase{"ends meet within 1", {{0, 0}, {10, 0}}, {{11, 1}, {20, 0}}, 1, true},
        JoinCase{"end meets end: second reversed", {{0, 0}, {10, 0}}, {{20, 0}, {10, 1}}, 1, true},
        JoinCase{
            "two halves close a ring", {{0, 0}, {10, 0}, {10, 10}}, {{10, 10}, {0, 10}, {0, 1}}, 1, false},
        JoinCase{"ends 2 in X and 30 in Y apart stay open",
                 {{0, 0}, {10, 0}, {10, 30}},
                 {{10, 30}, {2, 30}},
                 1,
                 true},
        JoinCase{"too far apart", {{0, 0}, {10, 0}}, {{13, 0}, {20, 0}}, 2, true}),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(SmoothRegions, CollinearStrokesMergeAndTurnBacksStay) {
    lx::TVQLXParameters params;
    params.FineTolerences.TanDev = 0.5;
    params.Tolerences.TanDev = 0.5;
    // A filter of 1 keeps both regions, so only smoothing is being tested.
    params.SmallRegFilterI = 1;
    TVQRegionArrayInt r{openChain({{0, 0}, {10, 0}, {20, 0}, {30, 0}, {40, 0}}),
                        openChain({{0, 50}, {20, 50}, {10, 50}, {10, 60}})};
    SmoothRegions(r, params);
    ASSERT_EQ(r.size(), 2u);
    ASSERT_EQ(r[0].Entities.size(), 1u);
    EXPECT_EQ(startOf(r[0]), (std::pair{0, 0}));
    EXPECT_EQ(endOf(r[0]), (std::pair{40, 0}));
    // The second chain turns back at (20,50) to (10,50), so its pieces are not merged and three
    // entities remain.
    EXPECT_EQ(r[1].Entities.size(), 3u);
}

TEST(SmoothRegions, ShortRegionsAreFiltered) {
    lx::TVQLXParameters params;
    // A filter of 25 drops the region of length 10 and keeps the one of length 30.
    params.SmallRegFilterI = 25;
    TVQRegionArrayInt r{openChain({{0, 0}, {10, 0}}), openChain({{0, 0}, {30, 0}})};
    SmoothRegions(r, params);
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(endOf(r[0]), (std::pair{30, 0}));
}

TEST(RegionTransforms, ScaleMoveAndBounds) {
    TVQRegionArrayInt r{openChain({{0, 0}, {10, 0}, {10, 20}})};
    const TVQRegionArrayInt before = r;
    // A factor of 1 and a factor of zero both leave the regions unchanged.
    ScaleRegionsBy(r, 1, 1, 0, 0);
    EXPECT_EQ(r, before);
    ScaleRegionsBy(r, 0, 1, 0, 0);
    EXPECT_EQ(r, before);
    // Scaling about (10,0): x becomes 10 + 2(x - 10), so 0 goes to -10 and 10 stays 10, and y
    // becomes 3y, so 20 goes to 60.
    ScaleRegionsBy(r, 2, 3, 10, 0);
    EXPECT_EQ(startOf(r[0]), (std::pair{-10, 0}));
    EXPECT_EQ(endOf(r[0]), (std::pair{10, 60}));
    MoveRegions(r, 5, -5);
    lx::TLXExtentsInt b;
    // After the move by (5,-5), x runs from -5 to 15 and y from -5 to 55. The length is 20 + 60 =
    // 80.
    GetRegionsBounds(r, b);
    EXPECT_EQ(b.xmin, -5);
    EXPECT_EQ(b.xmax, 15);
    EXPECT_EQ(b.ymin, -5);
    EXPECT_EQ(b.ymax, 55);
    EXPECT_EQ(b.xmid, 5);
    EXPECT_EQ(b.Width, 20);
    EXPECT_EQ(b.Height, 60);
    EXPECT_DOUBLE_EQ(RegionLength(r[0]), 80);

    TVQRegionArrayInt onlyEmpty(1);
    // A single region with no entities gives the bound values checked below rather than values
    // taken from entities.
    GetRegionsBounds(onlyEmpty, b);
    EXPECT_EQ(b.xmax, 10);
    EXPECT_EQ(b.zmin, -10);
    EXPECT_EQ(b.zmid, -5);
}

TEST(TextRegions, OutlineFontLetters) {
    TTTFToVectorConverter converter;
    converter.Font.Name = "DejaVu Sans";
    if (!converter.GetCharacterGlyphs(U'I')) GTEST_SKIP() << "no outline font installed";
    TVQRegionArrayInt r;
    // Spaces produce no regions.
    TextToEntityRegions(U"   ", r, converter);
    EXPECT_TRUE(r.empty());
    TextToEntityRegions(U"O", r, converter);
    // "O" gives an outer and an inner contour, both closed.
    ASSERT_EQ(r.size(), 2u);
    EXPECT_FALSE(r[0].Open);
    EXPECT_FALSE(r[1].Open);
    // "IO": the O is laid after the I's advance, so it starts right of the I.
    TextToEntityRegions(U"IO", r, converter);
    EXPECT_EQ(r.size(), 3u);
}

TEST(TextRegions, SceneTextIsCentredAndHundredMillimetresHigh) {
    TSpaceText text;
    text.text = "H";
    text.fontFamily = "DejaVu Sans";
    TTTFToVectorConverter probe;
    probe.Font.Name = text.fontFamily;
    if (!probe.GetCharacterGlyphs(U'H')) GTEST_SKIP() << "no outline font installed";
    lx::TVQLXParameters params;
    params.FineTolerences.TanDev = 1;
    params.Tolerences.TanDev = 1;
    TVQRegionArrayInt r;
    // 40 is the units per inch, and the one closed contour of "H" is expected to be centred on the
    // origin.
    TextToRegions(text, r, params, 40);
    ASSERT_EQ(r.size(), 1u);
    lx::TLXExtentsInt b;
    GetRegionsBounds(r, b);
    // 100 mm at 40 units per inch is 157.48 units.
    EXPECT_NEAR(b.Height, 157, 2);
    EXPECT_NEAR(b.xmid, 0, 1);
    EXPECT_NEAR(b.ymid, 0, 1);
}

} // namespace
} // namespace print3d
