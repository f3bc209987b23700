#include "fixtures/slice_run.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

using namespace slicer_fixtures;

namespace {

// Box (400..800 in both axes) with 3 walls: first wall half a nozzle (8)
// inside, then one step (16) per wall.
UserValues boxValues() {
    UserValues v;
    v.walls = 3;
    v.fillStyle = 2;
    v.fillDensity = 3;
    return v;
}

lx::TVQBoundBoxInt boxOf(const lx::TVQRegionInt& r) {
    return r.Box;
}

std::set<int64_t> rows(const lx::TVQRegionArrayInt& fill, bool horizontal) {
    std::set<int64_t> out;
    for (const auto& r : fill)
        for (const auto& e : r.Entities)
            out.insert(horizontal ? e.Y : e.X);
    return out;
}

TEST(Walls, RingsAreInsetByHalfANozzleThenOneStepEach) {
    for (bool insideOut : {false, true}) {
        UserValues v = boxValues();
        v.insideOut = insideOut;
        const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
        const auto& walls = run.output.GPerimetersI[10];
        ASSERT_EQ(walls.size(), 3u);
        for (int k = 0; k < 3; ++k) {
            const auto& ring = walls[size_t(insideOut ? 2 - k : k)];
            const int32_t in = 8 + 16 * k;
            EXPECT_EQ(boxOf(ring), (lx::TVQBoundBoxInt{400 + in, 400 + in, 800 - in, 800 - in})) << k;
            EXPECT_FALSE(ring.Open);
            EXPECT_EQ(ring.Feed, run.pars.Feedrates.Perimeter);
            EXPECT_EQ(ring.VolumeRatio, run.pars.Ratios.VolumeRatio);
            EXPECT_EQ(ring.Depth, lx::LayerNozzleHeight(run.pars, 10));
        }
    }
}

TEST(Walls, DimensionAdjustMovesTheFirstWallOutwards) {
    UserValues v = boxValues();
    v.adjust = 0.1; // 4 units
    const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
    EXPECT_EQ(boxOf(run.output.GPerimetersI[10][0]), (lx::TVQBoundBoxInt{404, 404, 796, 796}));
}

TEST(Fill, StaysInsideTheInnermostWallAndAlternatesDirection) {
    const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(boxValues()));
    const int32_t innermost = 8 + 16 * 2;
    for (int32_t layer = 1; layer <= 24; ++layer) {
        const auto& fill = run.output.GFillI[size_t(layer)];
        ASSERT_FALSE(fill.empty()) << layer;
        const bool horizontal = layer % 2 == 1;
        for (const auto& r : fill) {
            EXPECT_TRUE(r.Open);
            for (const auto& e : r.Entities) {
                for (auto [x, y] : {std::pair{e.X, e.Y}, std::pair{e.X2, e.Y2}}) {
                    EXPECT_GT(x, 400 + innermost);
                    EXPECT_LT(x, 800 - innermost);
                    EXPECT_GT(y, 400 + innermost);
                    EXPECT_LT(y, 800 - innermost);
                }
                if (horizontal)
                    EXPECT_EQ(e.Y, e.Y2) << layer;
                else
                    EXPECT_EQ(e.X, e.X2) << layer;
            }
        }
    }
}

TEST(Fill, SkinsAreSolidAndTheCoreFollowsTheFillDensity) {
    const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(boxValues()));
    auto spacing = [&](int32_t layer) {
        const auto r = rows(run.output.GFillI[size_t(layer)], layer % 2 == 1);
        std::vector<int64_t> v(r.begin(), r.end());
        int64_t least = 1 << 30;
        for (size_t i = 1; i < v.size(); ++i)
            least = std::min(least, v[i] - v[i - 1]);
        return std::pair{least, v.size()};
    };
    // Three walls, so three skin layers at the bottom and top.
    for (int32_t layer : {1, 2, 3, 23, 24, 25})
        EXPECT_EQ(spacing(layer).first, 16) << layer;
    for (int32_t layer : {5, 10, 15}) {
        EXPECT_EQ(spacing(layer).first, 48) << layer;
        EXPECT_LT(spacing(layer).second, spacing(1).second / 2) << layer;
    }
}

// The cut outline of a round upright side moves by a unit or so from layer
// to layer; that must not leave slivers of skin (dabs of solid fill) along
// the wall between the bottom and top skins.
TEST(Fill, UprightRoundSideGetsNoSkinSlivers) {
    const SliceRun run = sliceMesh(cylinderMesh(20, 20, 8, 5, 48), userPars(boxValues()));
    const int32_t sparse = 48;
    for (int32_t layer = 5; layer <= 20; ++layer) {
        const auto& fill = run.output.GFillI[size_t(layer)];
        ASSERT_FALSE(fill.empty()) << layer;
        const bool horizontal = layer % 2 == 1;
        const auto r = rows(fill, horizontal);
        const std::vector<int64_t> v(r.begin(), r.end());
        for (size_t i = 1; i < v.size(); ++i)
            EXPECT_EQ(v[i] - v[i - 1], sparse) << "layer " << layer;
    }
}

TEST(Fill, StylesNoneAndSolid) {
    UserValues v = boxValues();
    v.fillStyle = 0;
    SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
    EXPECT_TRUE(run.output.GFillI[10].empty());
    EXPECT_FALSE(run.output.GFillI[1].empty()); // skins still close the part
    v.fillStyle = 1;
    run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
    EXPECT_EQ(rows(run.output.GFillI[10], false).size(), rows(run.output.GFillI[2], false).size());
}

TEST(Fill, HoleOfATubeStaysEmpty) {
    const SliceRun run = sliceMesh(tubeMesh(20, 20, 20, 10, 3), userPars(boxValues()));
    for (const auto& r : run.output.GFillI[1])
        for (const auto& e : r.Entities) {
            const int64_t mx = (int64_t(e.X) + e.X2) / 2, my = (int64_t(e.Y) + e.Y2) / 2;
            EXPECT_FALSE(mx > 600 && mx < 1000 && my > 600 && my < 1000);
        }
}

// Around a hole the head works down one side and back up the other; it
// does not cross the hole on every row (each crossing a retraction).
TEST(Fill, CrossesAHoleOnlyOnceOrTwice) {
    const SliceRun run = sliceMesh(tubeMesh(20, 20, 20, 10, 3), userPars(boxValues()));
    for (int32_t layer : {1, 2}) {
        const auto& fill = run.output.GFillI[size_t(layer)];
        ASSERT_GT(fill.size(), 30u);
        int crossings = 0;
        for (size_t i = 1; i < fill.size(); ++i) {
            const auto& from = fill[i - 1].Entities.back();
            const auto& to = fill[i].Entities.front();
            if (std::hypot(double(to.X) - from.X2, double(to.Y) - from.Y2) > 400) ++crossings;
        }
        EXPECT_LE(crossings, 2) << layer;
    }
}

// Walls and fill each finish one part before moving to the next.
TEST(Fill, FinishesOnePartBeforeTheNext) {
    print3d::Mesh m = boxMesh(10, 10, 0, 20, 20, 2);
    append(m, boxMesh(30, 10, 0, 40, 20, 2));
    const SliceRun run = sliceMesh(m, userPars(boxValues()));
    auto switches = [](const lx::TVQRegionArrayInt& regions) {
        int count = 0;
        bool left = true;
        for (size_t i = 0; i < regions.size(); ++i) {
            const bool here = regions[i].Entities.front().X < 1000;
            if (i > 0 && here != left) ++count;
            left = here;
        }
        return count;
    };
    for (int32_t layer : {1, 2}) {
        ASSERT_GT(run.output.GFillI[size_t(layer)].size(), 20u);
        EXPECT_EQ(switches(run.output.GFillI[size_t(layer)]), 1) << layer;
        ASSERT_EQ(run.output.GPerimetersI[size_t(layer)].size(), 6u);
        EXPECT_EQ(switches(run.output.GPerimetersI[size_t(layer)]), 1) << layer;
    }
}

// In the printing order a part gets its walls and all its fill before the
// head moves on to the next part, on skin and sparse layers alike.
TEST(Order, EachPartIsFinishedBeforeTheNext) {
    print3d::Mesh m = boxMesh(10, 10, 0, 20, 20, 3);
    append(m, boxMesh(30, 10, 0, 40, 20, 3));
    append(m, boxMesh(30, 30, 0, 40, 40, 3));
    const SliceRun run = sliceMesh(m, userPars(boxValues()));
    lx::TVQPrintOutput outputs{run.output};
    lx::TVQPrintFoundation f;
    lx::TVQRegionArrayInt regs;
    lx::LXIPostProcessPrint(outputs, f, regs, run.pars);
    for (double z : {lx::LayerNozzleHeight(run.pars, 1), lx::LayerNozzleHeight(run.pars, 7)}) {
        int visits = 0, last = -1, regions = 0;
        for (const auto& r : regs) {
            if (r.Depth != z) continue;
            ++regions;
            const auto& e = r.Entities.front();
            const int part = e.X < 1000 ? 0 : (e.Y < 1000 ? 1 : 2);
            if (part != last) ++visits;
            last = part;
        }
        EXPECT_GT(regions, 15) << z;
        EXPECT_EQ(visits, 3) << z;
    }
}

// Two pillars joined by a slab: the slab's first layer spans the gap as a
// bridge when bridging is on.
TEST(Bridges, SpanTheGapUnderASlab) {
    print3d::Mesh m = boxMesh(10, 10, 0, 12, 20, 4);
    append(m, boxMesh(18, 10, 0, 20, 20, 4));
    append(m, boxMesh(10, 10, 4, 20, 20, 5));
    UserValues v = boxValues();
    v.walls = 1;
    v.bridging = true;
    const SliceRun run = sliceMesh(m, userPars(v));
    const int32_t first = 21; // first layer above z = 4 mm (160 units)
    ASSERT_FALSE(run.output.GBridgesI[size_t(first)].empty());
    for (const auto& r : run.output.GBridgesI[size_t(first)])
        for (const auto& e : r.Entities) {
            EXPECT_GT(std::max(e.X, e.X2), 480 - 16);
            EXPECT_LT(std::min(e.X, e.X2), 720 + 16);
        }
    for (int32_t layer : {10, 23})
        EXPECT_TRUE(run.output.GBridgesI[size_t(layer)].empty()) << layer;
}

// A narrow stem under a wide slab: supports fill the space under the slab
// and keep clear of the stem.
TEST(Supports, StandUnderOverhangsAndClearOfTheModel) {
    print3d::Mesh m = boxMesh(14, 14, 0, 16, 16, 4);
    append(m, boxMesh(10, 10, 4, 20, 20, 5));
    UserValues v = boxValues();
    v.supports = true;
    const SliceRun run = sliceMesh(m, userPars(v));
    for (int32_t layer = 1; layer <= 19; ++layer) {
        const auto& comb = run.output.GSupportI[size_t(layer)];
        ASSERT_FALSE(comb.empty()) << layer;
        for (const auto& r : comb)
            for (const auto& e : r.Entities)
                for (auto [x, y] : {std::pair{e.X, e.Y}, std::pair{e.X2, e.Y2}}) {
                    EXPECT_GE(x, 400);
                    EXPECT_LE(x, 800);
                    // Stem 560..640, first wall at 568; the gap keeps 16 + 8 more.
                    EXPECT_FALSE(x > 560 - 8 && x < 640 + 8 && y > 560 - 8 && y < 640 + 8) << x << "," << y;
                }
        EXPECT_EQ(comb.front().Tool, run.pars.SupportTool);
    }
    // Layer 20, right under the slab, is left empty so the support breaks away.
    for (int32_t layer = 20; layer <= 25; ++layer)
        EXPECT_TRUE(run.output.GSupportI[size_t(layer)].empty()) << layer;
    v.supports = false;
    const SliceRun without = sliceMesh(m, userPars(v));
    EXPECT_TRUE(without.output.GSupportI[5].empty());
}

// Under a ball the supports stand in a ring around each layer, keep clear of
// the ball, and end below where the surface gets flatter than 45 degrees
// (z = 10 - 10 / sqrt(2) = 2.93 mm, layer 15): the last rings are thinner
// than a line.
TEST(Supports, RingUnderABall) {
    UserValues v = boxValues();
    v.supports = true;
    const SliceRun run = sliceMesh(sphereMesh(20, 20, 10, 96, 48), userPars(v));
    for (int32_t layer : {3, 6, 8}) {
        const auto& comb = run.output.GSupportI[size_t(layer)];
        ASSERT_FALSE(comb.empty()) << layer;
        const double z = lx::LayerCutHeight(layer, 8) / 40.0;
        const double r = std::sqrt(100 - (z - 10) * (z - 10)) * 40;
        for (const auto& reg : comb)
            for (const auto& e : reg.Entities)
                for (auto [x, y] : {std::pair{e.X, e.Y}, std::pair{e.X2, e.Y2}}) {
                    const double d = std::hypot(x - 800.0, y - 800.0);
                    EXPECT_GT(d, r + 8) << layer;
                    EXPECT_LT(d, 7.1 * 40 + 16) << layer;
                }
    }
    for (int32_t layer = 14; layer <= 100; ++layer)
        EXPECT_TRUE(run.output.GSupportI[size_t(layer)].empty()) << layer;
}

TEST(Brim, RingsLieOutsideTheFirstLayer) {
    UserValues v = boxValues();
    v.brim = 3;
    const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
    lx::TBoundaryModelArray models{run.bmodel};
    lx::TVQPrintFoundation f;
    lx::LXProcessBrim(models, f, run.pars);
    ASSERT_EQ(f.Brim.size(), 3u);
    for (int k = 1; k <= 3; ++k) {
        const auto& b = f.Brim[size_t(k - 1)].Box;
        const int32_t out = 16 * k - 8; // beyond the outline
        EXPECT_NEAR(b.xmin, 400 - out, 1) << k;
        EXPECT_NEAR(b.xmax, 800 + out, 1) << k;
        EXPECT_NEAR(b.ymin, 400 - out, 1) << k;
        EXPECT_EQ(f.Brim[size_t(k - 1)].Depth, lx::LayerNozzleHeight(run.pars, 1));
    }
    lx::TVQLXParameters none = run.pars;
    none.BrimThickness = 0;
    lx::LXProcessBrim(models, f, none);
    EXPECT_TRUE(f.Brim.empty());
}

// Supports on the first layer are part of what the brim goes around: its
// rings must not be laid over the support lines.
TEST(Brim, GoesAroundFirstLayerSupportsNotOverThem) {
    UserValues v = boxValues();
    v.brim = 3;
    v.supports = true;
    const SliceRun run = sliceMesh(sphereMesh(20, 20, 10, 48, 24), userPars(v));
    lx::TBoundaryModelArray models{run.bmodel};
    lx::TVQPrintFoundation f;
    lx::LXProcessBrim(models, f, run.pars);
    ASSERT_EQ(f.Brim.size(), 3u);
    const double step = run.pars.StepOffsetI;
    const auto near = [](const lx::TVQEntityInt& e, double x, double y) {
        const double dx = e.X2 - e.X, dy = e.Y2 - e.Y, len2 = dx * dx + dy * dy;
        const double t = len2 > 0 ? std::clamp(((x - e.X) * dx + (y - e.Y) * dy) / len2, 0.0, 1.0) : 0;
        return std::hypot(e.X + t * dx - x, e.Y + t * dy - y);
    };
    int supportPoints = 0;
    for (const auto* regions : {&run.output.GSupportI[1], &run.output.GSupportPillarI[1]})
        for (const auto& r : *regions)
            for (const auto& s : r.Entities) {
                ++supportPoints;
                for (const auto& ring : f.Brim)
                    for (const auto& e : ring.Entities)
                        ASSERT_GE(near(e, s.X, s.Y), step * 0.9) << s.X << "," << s.Y;
            }
    EXPECT_GT(supportPoints, 20);
}

TEST(Foundation, LiesUnderTheFirstLayerAndCoversTheFootprint) {
    UserValues v = boxValues();
    v.foundation = true;
    v.foundationHeight = 0.6; // 24 units
    const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
    lx::TVQPrintOutput outputs{run.output};
    lx::TVQPrintFoundation f;
    lx::LXIMakeFoundation(outputs, f, run.pars);
    ASSERT_FALSE(f.FoundBaseRegs.empty());
    ASSERT_FALSE(f.FoundMeshRegs.empty());
    const double first = lx::LayerNozzleHeight(run.pars, 1);
    EXPECT_EQ(first, 24 + 8);
    for (const auto* regs : {&f.FoundBaseRegs, &f.FoundMeshRegs})
        for (const auto& r : *regs)
            EXPECT_LT(r.Depth, first);
    const auto& outline = f.FoundBaseRegs.front().Box;
    EXPECT_LT(outline.xmin, 400);
    EXPECT_GT(outline.xmax, 800);
    lx::TVQLXParameters off = run.pars;
    off.Foundation.Height = 0;
    lx::LXIMakeFoundation(outputs, f, off);
    EXPECT_TRUE(f.FoundBaseRegs.empty());
}

} // namespace
