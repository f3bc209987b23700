/*
 * Tests how slicer print data becomes drawable paths and how scene models become slicer input.
 * RegionPaths and TreePaths turn regions and polygon trees into paths that carry depth, open and
 * hole flags. TScene then draws those paths as child line objects. TPrintOutputViews gathers the
 * regions of one kind for one layer, and TablePartsOf collects what stands on the table. The last
 * test checks that the slicer's triangles have the same corners as the view draws.
 */
#include "mesh_fixtures.h"
#include "print3d/scene/lx_layer_paths.h"
#include "print3d/scene/scene.h"

#include "print3d/triangles/scene_to_triangles.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

using namespace print3d;
using namespace scene_test;

namespace {

// Builds a closed square as four edge entities, each running from one corner to the next. For size
// 100 the edges are (0,0)-(100,0), (100,0)-(100,100), (100,100)-(0,100) and (0,100)-(0,0). The
// fifth row repeats the start so c[i + 1] exists when i is 3.
lx::TVQRegionInt square(int32_t size, double depth, bool open = false) {
    lx::TVQRegionInt r;
    r.Depth = depth;
    r.Open = open;
    const int32_t c[5][2] = {{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        lx::TVQEntityInt e;
        e.X = c[i][0];
        e.Y = c[i][1];
        e.X2 = c[i + 1][0];
        e.Y2 = c[i + 1][1];
        r.Entities.push_back(e);
    }
    return r;
}

} // namespace

TEST(LxLayerPaths, RegionsKeepTheirIndexAndPoints) {
    // Four edges are expected to give five points, the closing corner included, so points[2] is
    // the third corner (100,100).
    const auto paths = RegionPaths({square(100, 30), lx::TVQRegionInt{}, square(50, 30, true)});
    ASSERT_EQ(paths.size(), 3u);
    ASSERT_EQ(paths[0].points.size(), 5u);
    EXPECT_EQ(paths[0].points[2].x, 100);
    EXPECT_EQ(paths[0].points[2].y, 100);
    EXPECT_EQ(paths[0].depth, 30);
    EXPECT_TRUE(paths[1].points.empty());
    EXPECT_TRUE(paths[2].open);

    TScene scene;
    scene.DrawRegions(paths, LayerViewKind::Perimeters);
    // Three paths give two children because the empty region draws nothing.
    ASSERT_EQ(scene.dcPerimeters->childCount(), 2u);
    EXPECT_EQ(scene.dcPerimeters->child(1)->tag, 2); // the empty region keeps its number
    EXPECT_EQ(static_cast<TLines*>(scene.dcPerimeters->child(1))->lineColour, colours::red);
}

// One outer triangle holding one hole. TreePaths is expected to list the parent before its child
// and to copy the tree's Depth of 40 into every path.
TEST(LxLayerPaths, TreeNodesInOrderWithHoles) {
    lx::TPolyTree tree;
    tree.Depth = 40;
    lx::TPolyNode outer;
    outer.Contour = {{0, 0}, {100, 0}, {100, 100}};
    lx::TPolyNode hole;
    hole.IsHole = true;
    hole.Contour = {{10, 10}, {20, 10}, {20, 20}};
    outer.Childs.push_back(hole);
    tree.Childs.push_back(outer);
    const auto paths = TreePaths(tree);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_FALSE(paths[0].hole);
    EXPECT_TRUE(paths[1].hole);
    EXPECT_EQ(paths[1].depth, 40);

    TScene scene;
    scene.ShowLayerOutlines(paths, 9, LayerViewKind::Outline);
    const auto* holeLine = static_cast<TLines*>(scene.dcOutline->child(1));
    EXPECT_EQ(holeLine->lineColour, colours::violet);
    // The hole's three contour points give four nodes, so the outline is expected to close back on
    // its first point.
    EXPECT_EQ(holeLine->nodes.size(), 4u);
}

// GPerimetersI is indexed by layer number, and regions at that index are gathered from every
// output entry. Layer 1 gets squares 10 and 20 from entry 0 plus square 30 from entry 1, which
// makes 3. Layer 2 gets only square 40. Layers 7 and -1 lie outside every vector and give nothing.
TEST(LxLayerPaths, PrintOutputGivesEachKindOfALayer) {
    lx::TVQPrintOutput output(2);
    output[0].GPerimetersI = {{}, {square(10, 1), square(20, 1)}};
    output[1].GPerimetersI = {{}, {square(30, 1)}, {square(40, 2)}};
    output[1].GSupportPillarI = {{}, {square(5, 1)}};
    output[1].GSupportI = {{}, {square(6, 1)}};
    const TPrintOutputViews views(output);
    EXPECT_EQ(views.LayerRegions(LayerViewKind::Perimeters, 1).size(), 3u);
    EXPECT_EQ(views.LayerRegions(LayerViewKind::Perimeters, 2).size(), 1u);
    EXPECT_TRUE(views.LayerRegions(LayerViewKind::Perimeters, 7).empty());
    EXPECT_TRUE(views.LayerRegions(LayerViewKind::Perimeters, -1).empty());
    const auto supports = views.LayerRegions(LayerViewKind::Support, 1);
    ASSERT_EQ(supports.size(), 2u);
    // points[1].x is the second corner of the 5 mm pillar square, so pillars come before square 6
    // from GSupportI.
    EXPECT_EQ(supports[0].points[1].x, 5); // pillars first
    EXPECT_TRUE(views.LayerRegions(LayerViewKind::Fill, 1).empty());
}

// The marker between the two models also becomes a part, which is why there are three parts and
// parts[1] is not free-form. A part's head comes from the model's tag, and its model copies the
// position, turn, scale and 12-triangle mesh.
TEST(LxLayerPaths, TablePartsFollowTheModelsOnTheTable) {
    TScene scene;
    auto* a = scene.AddModel({cube(10)}, "/models/a.stl");
    scene.dcModel->add<TDummyCube>("marker");
    auto* b = scene.AddModel({cube(20)}, "/models/b.stl");
    b->tag = 2;
    b->position = {100, 50, 10};
    b->rotationDegrees = {0, 0, 45};
    b->scale = {2, 2, 2};
    const TableParts parts = TablePartsOf(scene);
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_TRUE(parts[0].freeForm);
    EXPECT_EQ(parts[0].hint, a->hint);
    EXPECT_FALSE(parts[1].freeForm);
    EXPECT_EQ(parts[2].head, 2);
    EXPECT_EQ(parts[2].model.absolutePosition, (Vec3d{100, 50, 10}));
    EXPECT_EQ(parts[2].model.rotationDegrees.z, 45);
    EXPECT_EQ(parts[2].model.scale.x, 2);
    EXPECT_EQ(parts[2].model.meshes.front().triangleCount(), 12u);
}

TEST(LxLayerPaths, TheViewShowsWhatTheSlicerGets) {
    // Corners of the slicing triangles equal those the view draws, for
    // turns about each axis.
    const Vec3d turns[] = {{90, 0, 0}, {0, 90, 0}, {0, 0, 90}, {90, 0, 90}, {0, 180, 90}};
    for (const Vec3d& turn : turns) {
        // Packs the three angles into one traced number, so {0, 180, 90} shows as 90180000.
        SCOPED_TRACE(turn.x + 1000 * turn.y + 1e6 * turn.z);
        TScene scene;
        auto* m = scene.AddModel({box({0, 0, 0}, {40, 20, 10})}, "m");
        m->rotationDegrees = turn;
        m->position = {100, 50, 30};
        m->scale = {2, 2, 2};
        lx::TVQTriangleArray tris;
        SceneToTriangles(TablePartsOf(scene)[0].model, tris, 1, 1);
        // Multisets compare the corners rounded to whole units while ignoring triangle and corner
        // order. Repeated corners still have to match in count.
        std::multiset<std::array<long, 3>> sliced, shown;
        for (const auto& t : tris)
            for (const auto& v : {t.Vert1, t.Vert2, t.Vert3})
                sliced.insert({std::lround(v.x), std::lround(v.Y), std::lround(v.z)});
        for (const TFacet& f : SubtreeFacets(*m))
            for (const Vec3d& v : f)
                shown.insert({std::lround(v.x), std::lround(v.y), std::lround(v.z)});
        EXPECT_EQ(sliced, shown);
    }
}
