/*
 * Tests that slicing meshes into per-layer outlines works: the cut and nozzle heights of each
 * layer, the outline trees produced for a box, a tube, separate and overlapping bodies and a box
 * with a facet removed, the filtering of regions smaller than the nozzle, and how closely a
 * sphere's outlines follow the true circle. Most tests build a mesh with the fixtures, slice it
 * through sliceMesh with user parameters, and read run.model.Outlines by layer index. Coordinates
 * are whole units at 40 per millimetre, so a box corner at 10 mm shows as 400.
 */
#include "fixtures/slice_run.h"
#include "fixtures/slicer_fixtures.h"
#include "lx/slice/clip_ops.h"
#include "lx/slice/layer_heights.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace slicer_fixtures;

namespace {

// Bounding box of a closed path, taken from the region that clip builds from it.
lx::TVQBoundBoxInt boxOf(const lx::TPath& path) {
    return lx::clip::pathToRegion(path, true).Box;
}

// For each thickness t, every cut height must fall off whole units and lie within half a unit of
// its layer's span from (layer-1)*t to layer*t. A thickness of 0 must throw.
TEST(LayerCut, PlaneNeverMeetsAWholeUnit) {
    for (int32_t t : {1, 2, 7, 8, 10})
        for (int32_t layer = 1; layer < 50; ++layer) {
            const double z = lx::LayerCutHeight(layer, t);
            EXPECT_NE(z, std::floor(z)) << t << " " << layer;
            EXPECT_GT(z, (layer - 1) * t - 0.5);
            EXPECT_LT(z, layer * t + 0.5);
        }
    EXPECT_THROW(lx::LayerCutHeight(1, 0), std::invalid_argument);
}

// A 0.2 mm layer is 8 units, so layer n sits at n*8: 8 and 24. A first height of 12 shifts later
// layers by 4, giving 12+2*8=28 for layer 3. A 20-unit foundation adds 20, so layer 3 ends up at
// 48.
TEST(LayerCut, NozzleHeightRisesByTheThicknessOverFirstLayerAndFoundation) {
    UserValues v;
    v.layer = 0.2;
    lx::TVQLXParameters p = userPars(v);
    EXPECT_EQ(lx::LayerNozzleHeight(p, 1), 8);
    EXPECT_EQ(lx::LayerNozzleHeight(p, 3), 24);
    p.Heights.FirstHeight = 12;
    EXPECT_EQ(lx::LayerNozzleHeight(p, 1), 12);
    EXPECT_EQ(lx::LayerNozzleHeight(p, 3), 28);
    p.Foundation.MakeFoundation = true;
    p.Foundation.Height = 20;
    p.ID = 3;
    lx::LXICalcLayerHeight(p);
    EXPECT_EQ(p.Heights.LayerHeight, 48);
}

// A box gives one square outline per layer at every layer thickness,
// including thicknesses whose layer tops meet the box's top exactly.
TEST(Outlines, BoxGivesOneSquarePerLayer) {
    // In units these thicknesses are 8, 7, 10 and 20; the box top is at 5 mm, which is 200 units.
    for (double layer : {0.2, 0.175, 0.25, 0.5}) {
        UserValues v;
        v.layer = layer;
        const SliceRun run = sliceMesh(boxMesh(10, 10, 0, 20, 20, 5), userPars(v));
        const int32_t t = run.pars.Heights.LayerThickness;
        int filled = 0;
        for (int32_t i = run.model.StartL; i <= run.model.EndL; ++i) {
            const lx::TPolyTree& tree = run.model.Outlines[size_t(i)];
            // Layers cut above the box top must have no outline.
            if (lx::LayerCutHeight(i, t) > 200) {
                EXPECT_TRUE(tree.empty()) << "layer " << i;
                continue;
            }
            ++filled;
            ASSERT_EQ(tree.Childs.size(), 1u) << "layer " << i << " thickness " << layer;
            const lx::TPolyNode& node = tree.Childs[0];
            EXPECT_FALSE(node.IsHole);
            EXPECT_TRUE(node.Childs.empty());
            EXPECT_EQ(node.Contour.size(), 4u);
            EXPECT_EQ(boxOf(node.Contour), (lx::TVQBoundBoxInt{400, 400, 800, 800}));
            EXPECT_EQ(tree.Depth, lx::LayerNozzleHeight(run.pars, i));
        }
        // ceil(200/t - 0.5) counts the layers cut below the top: 25 for t=8, 29 for t=7, 20 for
        // t=10 and 10 for t=20.
        EXPECT_EQ(filled, static_cast<int>(std::ceil(200.0 / t - 0.5))) << layer;
    }
}

TEST(Outlines, TubeGivesAContourWithAHole) {
    // The tube spans 10..30 mm with a 15..25 mm hole, which is 400..1200 and 600..1000 in units.
    const SliceRun run = sliceMesh(tubeMesh(20, 20, 20, 10, 3), userPars({}));
    const lx::TPolyTree& tree = run.model.Outlines[5];
    ASSERT_EQ(tree.Childs.size(), 1u);
    const lx::TPolyNode& outer = tree.Childs[0];
    EXPECT_FALSE(outer.IsHole);
    EXPECT_EQ(boxOf(outer.Contour), (lx::TVQBoundBoxInt{400, 400, 1200, 1200}));
    ASSERT_EQ(outer.Childs.size(), 1u);
    EXPECT_TRUE(outer.Childs[0].IsHole);
    EXPECT_EQ(boxOf(outer.Childs[0].Contour), (lx::TVQBoundBoxInt{600, 600, 1000, 1000}));
}

TEST(Outlines, TwoSeparateBoxesGiveTwoIslands) {
    print3d::Mesh m = boxMesh(0, 0, 0, 5, 5, 2);
    append(m, boxMesh(10, 0, 0, 15, 5, 2));
    const SliceRun run = sliceMesh(m, userPars({}));
    EXPECT_EQ(run.model.Outlines[3].Childs.size(), 2u);
}

// Bodies that overlap, or a body stored twice, give their union: no hole
// where they meet.
TEST(Outlines, OverlappingBodiesUnite) {
    // The box is appended twice on purpose; the duplicate must merge rather than cancel out.
    print3d::Mesh m = boxMesh(2, 2, 0, 12, 12, 2);
    append(m, boxMesh(8, 8, 0, 18, 14, 2));
    append(m, boxMesh(8, 8, 0, 18, 14, 2));
    print3d::Mesh hollow = tubeMesh(40, 40, 20, 10, 2);
    append(m, hollow);
    append(m, boxMesh(38, 38, 0, 42, 42, 2)); // an island in the hole
    const SliceRun run = sliceMesh(m, userPars({}));
    const lx::TPolyTree& tree = run.model.Outlines[3];
    ASSERT_EQ(tree.Childs.size(), 2u);
    // The two-box union is the only outline with 8 corners, since the tube's outer contour has 4.
    // This picks it whatever the child order.
    const lx::TPolyNode& joined = tree.Childs[0].Contour.size() == 8 ? tree.Childs[0] : tree.Childs[1];
    EXPECT_EQ(joined.Contour.size(), 8u);
    EXPECT_TRUE(joined.Childs.empty());
    // The union spans 2..18 mm in one axis and 2..14 mm in the other.
    EXPECT_EQ(boxOf(joined.Contour), (lx::TVQBoundBoxInt{80, 80, 560, 720}));
    // Address comparison selects whichever child was not taken as the union.
    const lx::TPolyNode& tube = &joined == &tree.Childs[0] ? tree.Childs[1] : tree.Childs[0];
    ASSERT_EQ(tube.Childs.size(), 1u);
    EXPECT_TRUE(tube.Childs[0].IsHole);
    ASSERT_EQ(tube.Childs[0].Childs.size(), 1u);
    // The island at 38..42 mm is 1520..1680 units and must nest inside the tube's hole.
    EXPECT_EQ(boxOf(tube.Childs[0].Childs[0].Contour), (lx::TVQBoundBoxInt{1520, 1520, 1680, 1680}));
}

TEST(Outlines, MissingFacetStillGivesAClosedOutline) {
    print3d::Mesh m = boxMesh(10, 10, 0, 20, 20, 5);
    // Removes three indices, which is one triangle, leaving the mesh open on one side.
    m.indices.erase(m.indices.begin() + 12, m.indices.begin() + 15); // one side triangle gone
    const SliceRun run = sliceMesh(m, userPars({}));
    for (int32_t i = 1; i <= 24; ++i)
        ASSERT_EQ(run.model.Outlines[size_t(i)].Childs.size(), 1u) << i;
}

// A nozzle of 0.4 mm is 16 units.
TEST(Outlines, RegionsSmallerThanTheNozzleAreFiltered) {
    UserValues v;
    v.nozzle = 0.4;
    const lx::TVQLXParameters p = userPars(v);
    lx::TVQRegionArrayInt regions;
    regions.push_back(lx::clip::pathToRegion({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 10, 0}}, true));
    regions.push_back(lx::clip::pathToRegion({{0, 0, 0}, {40, 0, 0}, {40, 5, 0}}, true));
    regions.push_back(lx::clip::pathToRegion({{0, 0, 0}, {10, 10, 0}}, false));
    // Of a 10-unit square, a 40 by 5 triangle and an open two-point path, only the triangle is
    // kept.
    lx::LXIFilterRegions(regions, p, 0);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_EQ(regions[0].Box.xmax, 40);
}

TEST(Outlines, ModelLayeringFollowsTheModelHeight) {
    UserValues v;
    v.layer = 0.2;
    const SliceRun run = sliceMesh(boxMesh(0, 0, 0, 5, 5, 1), userPars(v));
    EXPECT_EQ(run.model.StartL, 1);
    EXPECT_EQ(run.model.EndL, 6); // floor(40 / 8 + 1)
    EXPECT_EQ(run.model.Outlines.size(), 7u);
    // FillSpecs must cover at least one entry beyond the 7 outline indices 0..6.
    EXPECT_GE(run.model.FillSpecs.size(), 8u);
    EXPECT_EQ(run.model.Exts.zmax, 40);
}

} // namespace

namespace {

// A fine sphere's outlines keep to the true circle: no vertex and no edge
// midpoint further off it than the rounding of X, Y and (by the slope of the
// surface) Z to whole units explains.
TEST(Outlines, CurvesStayCloseToTheCut) {
    // The sphere has its centre at 50,50,20 mm (2000, 2000, 800 units) and a radius of 20 mm, so
    // it rests on z = 0.
    const SliceRun run = sliceMesh(sphereMesh(50, 50, 20, 200, 100), userPars({}));
    for (int32_t layer : {3, 50, 100, 190}) {
        const lx::TPolyTree& tree = run.model.Outlines[size_t(layer)];
        ASSERT_EQ(tree.Childs.size(), 1u) << layer;
        const lx::TPath& c = tree.Childs[0].Contour;
        const double z = lx::LayerCutHeight(layer, run.pars.Heights.LayerThickness) / 40.0;
        // True radius of the circle at this cut height, in units.
        const double r = std::sqrt(400 - (z - 20) * (z - 20)) * 40;
        double worst = 0;
        for (size_t i = 0; i < c.size(); ++i) {
            const auto& a = c[i];
            const auto& b = c[(i + 1) % c.size()];
            const double mx = (a.X + b.X) / 2.0, my = (a.Y + b.Y) / 2.0;
            // Vertices may lie on either side of the circle, so their error is taken as an
            // absolute value.
            worst = std::max(worst, std::fabs(std::hypot(a.X - 2000.0, a.Y - 2000.0) - r));
            // Only inward sag counts for edge midpoints, because a chord always lies inside the
            // circle.
            worst = std::max(worst, r - std::hypot(mx - 2000.0, my - 2000.0));
        }
        // The tolerance grows with the surface slope: near the poles a small Z rounding moves the
        // cut far sideways.
        const double slope = std::fabs(z - 20) * 40 / r;
        EXPECT_LT(worst, 2.0 + 0.5 * slope) << layer;
        // More than 20 vertices shows that the contour is a curve and not a coarse polygon.
        EXPECT_GT(c.size(), 20u) << layer;
    }
}

} // namespace
