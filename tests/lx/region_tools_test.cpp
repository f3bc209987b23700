/*
 * Exercises the LXI region helpers on TVQRegionArrayInt: field setters, copying, translation with
 * saturation, winding normalisation with lines and arcs, point getters, model insertion, and
 * scaling with mirroring and rounding. polygon() builds closed chains of line entities. chained()
 * confirms that each entity ends where the next begins, wrapping round, which reversal must
 * preserve.
 */
#include "lx/lx.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>

using namespace lx;

namespace {

TVQEntityInt line(int32_t x, int32_t y, int32_t x2, int32_t y2) {
    // Only the two endpoints are set; the other fields keep their defaults.
    TVQEntityInt e;
    e.X = x;
    e.Y = y;
    e.X2 = x2;
    e.Y2 = y2;
    return e;
}

// A closed chain through the points, in the given order.
TVQRegionInt polygon(std::vector<std::pair<int32_t, int32_t>> pts) {
    TVQRegionInt region;
    for (size_t i = 0; i < pts.size(); ++i) {
        const auto& a = pts[i];
        // The modulo wraps the last point back to the first, so three points give three entities
        // and the chain closes.
        const auto& b = pts[(i + 1) % pts.size()];
        region.Entities.push_back(line(a.first, a.second, b.first, b.second));
    }
    return region;
}

bool chained(const TVQRegionInt& r) {
    for (size_t i = 0; i < r.Entities.size(); ++i) {
        const auto& a = r.Entities[i];
        const auto& b = r.Entities[(i + 1) % r.Entities.size()];
        // An empty region skips the loop and counts as chained, so the modulo by zero is never
        // reached.
        if (a.X2 != b.X || a.Y2 != b.Y) return false;
    }
    return true;
}

} // namespace

TEST(RegionTools, SettersChangeOnlyTheirFieldOnEveryRegion) {
    TVQRegionArrayInt regions{polygon({{0, 0}, {1, 0}, {1, 1}}), polygon({{5, 5}, {6, 5}, {6, 6}})};
    const TVQRegionArrayInt before = regions;
    LXISetRegionsToolAll(regions, 2);
    LXISetRegionsFeedrate(regions, 1200.5);
    LXISetRegionDepths(regions, 20);
    LXISetRegionsOozy(regions, 0.75);
    for (size_t i = 0; i < regions.size(); ++i) {
        EXPECT_EQ(regions[i].Tool, 2);
        EXPECT_EQ(regions[i].Feed, 1200.5);
        EXPECT_EQ(regions[i].Depth, 20);
        EXPECT_EQ(regions[i].VolumeRatio, 0.75);
        // Putting back the four fields the setters changed must reproduce the original exactly,
        // which shows nothing else was touched.
        TVQRegionInt restored = regions[i];
        restored.Tool = before[i].Tool;
        restored.Feed = before[i].Feed;
        restored.Depth = before[i].Depth;
        restored.VolumeRatio = before[i].VolumeRatio;
        EXPECT_EQ(restored, before[i]);
    }
}

TEST(RegionTools, CopyReplacesTheTargetWithAnIndependentCopy) {
    TVQRegionArrayInt source{polygon({{0, 0}, {1, 0}, {1, 1}})};
    TVQRegionArrayInt target{polygon({{7, 7}, {8, 7}, {8, 8}}), polygon({{9, 9}, {9, 8}, {8, 8}})};
    // The target held two regions and ends with only the source's one.
    LXICopyRegionsToRegions(source, target);
    EXPECT_EQ(target, source);
    target[0].Entities[0].X = 42;
    // Editing the target afterwards leaves the source at 0, so no entity storage is shared.
    EXPECT_EQ(source[0].Entities[0].X, 0);
}

TEST(RegionTools, TranslateMovesPointsCentresAndBoxesAndSaturates) {
    TVQRegionInt region = polygon({{0, 0}, {10, 0}, {10, 10}});
    region.Box = {0, 0, 10, 10};
    region.Entities[1].CentX = 3;
    region.Entities[1].CentY = 4;
    region.Entities[1].Box = {1, 2, 3, 4};
    TVQRegionArrayInt regions{region};
    // Entity 1 runs (10,0) to (10,10) and moves to (15,-7) to (15,3); its centre (3,4) becomes
    // (8,-3). The entity box {1,2,3,4} in xmin, ymin, ymax, xmax order becomes {6,-5,-4,9}. The
    // region box {0,0,10,10} becomes {5,-7,3,15}.
    LXITranslateRegions(regions, 5, -7);
    const TVQEntityInt& e = regions[0].Entities[1];
    EXPECT_EQ(e.X, 15);
    EXPECT_EQ(e.Y, -7);
    EXPECT_EQ(e.X2, 15);
    EXPECT_EQ(e.Y2, 3);
    EXPECT_EQ(e.CentX, 8);
    EXPECT_EQ(e.CentY, -3);
    EXPECT_EQ(e.Box, (TVQBoundBoxInt{6, -5, -4, 9})); // xmin, ymin, ymax, xmax
    EXPECT_EQ(regions[0].Box, (TVQBoundBoxInt{5, -7, 3, 15}));

    LXITranslateRegions(regions, std::numeric_limits<int32_t>::max(), 0);
    // X is 15, so adding the int32 maximum would overflow; the result is clamped to the maximum
    // instead.
    EXPECT_EQ(regions[0].Entities[1].X, std::numeric_limits<int32_t>::max());
}

TEST(RegionTools, SetDirectionReversesOnlyChainsOfTheOtherWinding) {
    const TVQRegionInt ccw = polygon({{0, 0}, {10, 0}, {10, 10}, {0, 10}});
    const TVQRegionInt cw = polygon({{0, 0}, {0, 10}, {10, 10}, {10, 0}});
    TVQRegionInt open = polygon({{0, 0}, {0, 10}, {10, 10}});
    open.Open = true;

    TVQRegionArrayInt regions{ccw, cw, open};
    // With true, the first square already runs the wanted way and is left alone; its Direction
    // flag is set. The second square runs the other way and is reversed. The open chain is
    // returned unchanged.
    LXISetRegionsDirection(regions, true);
    EXPECT_EQ(regions[0].Entities, ccw.Entities);
    EXPECT_TRUE(regions[0].Direction);
    EXPECT_NE(regions[1].Entities, cw.Entities);
    EXPECT_TRUE(chained(regions[1]));
    // The reversed chain keeps its start at (0,0), and its first entity now goes to (10,0).
    EXPECT_EQ(regions[1].Entities.front().X, 0);
    EXPECT_EQ(regions[1].Entities.front().Y, 0);
    EXPECT_EQ(regions[1].Entities.front().X2, 10); // now runs (0,0) -> (10,0) -> ...
    EXPECT_EQ(regions[1].Entities.front().Y2, 0);
    EXPECT_EQ(regions[2], open);

    // Asking for false reverses the second region back to exactly its original entities and clears
    // Direction on the first.
    LXISetRegionsDirection(regions, false);
    EXPECT_EQ(regions[1].Entities, cw.Entities);
    EXPECT_FALSE(regions[0].Direction);
}

TEST(RegionTools, SetDirectionCountsArcs) {
    // A full circle as one arc: no chord area, the arc alone gives the winding.
    TVQEntityInt circle = line(10, 0, 10, 0);
    // Start and end point coincide, so the chord area is zero and only the radius sign can give
    // the winding. Asking for true turns the -10 into 10.
    circle.Rad = -10; // clockwise
    circle.StartAngle = 0;
    circle.EndAngle = 0;
    TVQRegionInt region;
    region.Entities = {circle};
    TVQRegionArrayInt regions{region};
    LXISetRegionsDirection(regions, true);
    EXPECT_EQ(regions[0].Entities[0].Rad, 10);

    // Two half circles, one reversed by the turn, keep start and end angles paired.
    TVQEntityInt upper = line(10, 0, -10, 0);
    upper.Rad = 10;
    upper.StartAngle = 0;
    upper.EndAngle = std::numbers::pi;
    TVQEntityInt lower = line(-10, 0, 10, 0);
    lower.Rad = 10;
    lower.StartAngle = std::numbers::pi;
    lower.EndAngle = 2 * std::numbers::pi;
    // Both halves start with positive radius. Asking for false reverses the chain, and the first
    // entity becomes the reversed lower half: radius -10, start angle 2π, end angle π.
    regions = {TVQRegionInt{}};
    regions[0].Entities = {upper, lower};
    LXISetRegionsDirection(regions, false);
    EXPECT_TRUE(chained(regions[0]));
    EXPECT_EQ(regions[0].Entities[0].Rad, -10);
    EXPECT_EQ(regions[0].Entities[0].StartAngle, 2 * std::numbers::pi);
    EXPECT_EQ(regions[0].Entities[0].EndAngle, std::numbers::pi);
}

TEST(RegionTools, PointGetters) {
    const TVQRegionInt region = polygon({{3, 4}, {10, 4}, {10, 9}});
    int32_t x = 0, y = 0;
    LXIRegStartPoint(region, x, y);
    EXPECT_EQ(x, 3);
    EXPECT_EQ(y, 4);
    // Entity 1 runs (10,4) to (10,9), so its end point is (10,9).
    LXIEndPoint(region.Entities[1], x, y);
    EXPECT_EQ(x, 10);
    EXPECT_EQ(y, 9);
}

TEST(RegionTools, InsertModelPutsACopyAtTheIndex) {
    TVQModelArray models(2);
    models[0].ID = 1;
    models[1].ID = 2;
    TVQModel detail;
    detail.ID = 7;
    detail.Outlines.resize(5);
    // Inserting at 0 shifts the existing models up. Index 99 is past the end, and the second
    // insert still appends the copy at the back.
    LXIInsertModel(detail, models, 0);
    ASSERT_EQ(models.size(), 3u);
    EXPECT_EQ(models[0], detail);
    EXPECT_EQ(models[1].ID, 1);
    LXIInsertModel(detail, models, 99);
    EXPECT_EQ(models.back().ID, 7);
}

TEST(RegionTools, ScaleMirrorsAndRoundsHalfToEven) {
    TVQRegionInt region = polygon({{0, 0}, {10, 0}, {10, 5}});
    region.Box = {0, 0, 5, 10};
    region.Entities[0].Box = {0, 0, 0, 10};
    TVQRegionArrayInt regions{region};
    // X is scaled by -1 and Y by 1. Entity 1, (10,0) to (10,5), becomes (-10,0) to (-10,5). The
    // region box {0,0,5,10} becomes {-10,0,5,0}, with xmin and xmax swapped after negation. The
    // entity box {0,0,0,10} becomes {-10,0,0,0}.
    LXIScaleRegions(regions, -1, 1, 0);
    EXPECT_EQ(regions[0].Entities[1].X, -10);
    EXPECT_EQ(regions[0].Entities[1].Y2, 5);
    EXPECT_EQ(regions[0].Box, (TVQBoundBoxInt{-10, 0, 5, 0}));
    EXPECT_EQ(regions[0].Entities[0].Box, (TVQBoundBoxInt{-10, 0, 0, 0}));
    // Mirroring flips the winding, which SetRegionsDirection then restores.
    LXISetRegionsDirection(regions, true);
    EXPECT_TRUE(chained(regions[0]));

    LXIScaleRegions(regions, 0.25, 0.1, 0);
    // xmin -10 times 0.25 is -2.5 and rounds to -2; ymax 5 times 0.1 is 0.5 and rounds to 0. Both
    // halves go to the even neighbour.
    EXPECT_EQ(regions[0].Box, (TVQBoundBoxInt{-2, 0, 0, 0})); // -2.5 -> -2, 0.5 -> 0

    TVQEntityInt arc = line(10, 0, 0, 10);
    arc.Rad = 10;
    arc.StartAngle = 0;
    arc.EndAngle = std::numbers::pi / 2;
    regions = {TVQRegionInt{}};
    regions[0].Entities = {arc};
    // The quarter arc from (10,0) to (0,10) is scaled by -2 in X and 2 in Y. Its ends become
    // (-20,0) and (0,20), and the radius becomes -20, so the mirror flips the turn. The angles
    // reflect about the Y axis: 0 becomes π, and π/2 stays π/2.
    LXIScaleRegions(regions, -2, 2, 0);
    const TVQEntityInt& m = regions[0].Entities[0];
    EXPECT_EQ(m.X, -20);
    EXPECT_EQ(m.Y2, 20);
    EXPECT_EQ(m.Rad, -20);
    EXPECT_NEAR(m.StartAngle, std::numbers::pi, 1e-12);
    EXPECT_NEAR(m.EndAngle, std::numbers::pi / 2, 1e-12);
}
