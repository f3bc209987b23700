/*
 * Tests how TScene turns 2D layer paths into scaled TLines children of its per-kind containers,
 * and how line style follows the kind and the open and hole flags. ShowPolyViews chooses which
 * layers and kinds to show, drawing regions on demand from a TLayerViewSource; here FakeOutput
 * records each request. The file also covers detail cubes and texts placed on a build plate, and
 * the splash cube's show, step and remove cycle.
 */
#include "mesh_fixtures.h"
#include "print3d/scene/scene.h"

#include <gtest/gtest.h>

#include <map>

using namespace print3d;
using namespace scene_test;

namespace {

// Builds a closed square at the given depth; the last two fields are the open and hole flags.
TLayerPath square(double size, double depth, bool open = false) {
    return {{{0, 0}, {size, 0}, {size, size}, {0, size}, {0, 0}}, depth, open, false};
}

// Gives one perimeter, fill, bridge and support region per layer.
struct FakeOutput : TLayerViewSource {
    // Mutable so that the const LayerRegions can record each request.
    mutable std::vector<std::pair<LayerViewKind, int>> asked;
    std::vector<TLayerPath> LayerRegions(LayerViewKind kind, int layer) const override {
        asked.emplace_back(kind, layer);
        // Depth grows by 100 per layer, so layer 3 comes back at depth 300.
        return {square(1000, 100.0 * layer)};
    }
};

// Casts every child to TLines; any child of another type shows up as a null entry.
std::vector<TLines*> lines(const TDummyCube* c) {
    std::vector<TLines*> out;
    for (const auto& child : c->children())
        out.push_back(dynamic_cast<TLines*>(child.get()));
    return out;
}

} // namespace

// Open paths are red in the outline, perimeter and fill views, and outline holes that are closed
// are violet. Foundation base lines are 5 wide, foundation mesh lines are 1 wide, and all other
// kinds are 2 wide.
TEST(LayerViews, StylePerKind) {
    struct Case {
        LayerViewKind kind;
        bool open, hole;
        TColor colour;
        float width;
    };
    const Case cases[] = {
        {LayerViewKind::Outline, false, false, colours::blue, 2},
        {LayerViewKind::Outline, false, true, colours::violet, 2},
        {LayerViewKind::Outline, true, true, colours::red, 2},
        {LayerViewKind::Perimeters, false, false, colours::yellow, 2},
        {LayerViewKind::Perimeters, true, false, colours::red, 2},
        {LayerViewKind::Fill, false, false, colours::green, 2},
        {LayerViewKind::Fill, true, false, colours::red, 2},
        {LayerViewKind::FoundationBase, true, false, colours::yellow, 5},
        {LayerViewKind::FoundationMesh, false, false, colours::yellow, 1},
        {LayerViewKind::Bridge, false, false, colours::grey80, 2},
        {LayerViewKind::Support, true, false, colours::grey40, 2},
    };
    for (const Case& c : cases) {
        const TLayerPathStyle s = LayerPathStyle(c.kind, c.open, c.hole);
        EXPECT_EQ(s.colour, c.colour) << static_cast<int>(c.kind);
        EXPECT_EQ(s.width, c.width) << static_cast<int>(c.kind);
    }
}

// With fDrawScale 100, depth 250 becomes z = 2.5 and the corner (500,500) becomes (5,5,0). The
// one-point path adds no line, and the tag carries the layer passed in.
TEST(LayerViews, PathsAreScaledIntoTheirContainerAtTheirDepth) {
    TScene scene;
    scene.fDrawScale = 100; // drawing units per millimetre
    scene.ShowRegionPaths({square(500, 250), TLayerPath{{{1, 1}}, 0}}, 7, LayerViewKind::FoundationMesh);
    ASSERT_EQ(scene.dcFoundation->childCount(), 1u); // a single point draws nothing
    TLines* l = lines(scene.dcFoundation)[0];
    EXPECT_EQ(l->position.z, 2.5);
    EXPECT_EQ(l->tag, 7);
    EXPECT_EQ(l->nodes[2], (Vec3d{5, 5, 0}));
    EXPECT_EQ(l->lineWidth, 1);
    EXPECT_FALSE(l->pickable);
    EXPECT_FALSE(l->nodesVisible);

    // A three-point outline is closed with a fourth node that repeats the first.
    scene.ShowLayerOutlines({{{{0, 0}, {100, 0}, {0, 100}}, 10, false, false}}, 3, LayerViewKind::Outline);
    TLines* outline = lines(scene.dcOutline)[0];
    ASSERT_EQ(outline->nodes.size(), 4u); // closed by repeating the first point
    EXPECT_EQ(outline->nodes.back(), outline->nodes.front());
    EXPECT_EQ(outline->tag, 3);

    // DrawRegions tags each line with its index in the list, so the third line gets tag 2.
    scene.DrawRegions({square(1, 0), square(2, 0), square(3, 0)}, LayerViewKind::Support);
    EXPECT_EQ(lines(scene.dcSupport)[2]->tag, 2);

    scene.ClearVisualLayers();
    for (TDummyCube* c : {scene.dcOutline, scene.dcFoundation, scene.dcSupport})
        EXPECT_EQ(c->childCount(), 0u);
}

TEST(LayerViews, ShowLayerRangeHidesEverythingElse) {
    TScene scene;
    auto* model = scene.AddModel({cube()}, "m");
    scene.DrawRegions({square(10, 0)}, LayerViewKind::Fill);
    // ShowLayerRange hides the models and the lines of other kinds, leaving only the lines it just
    // drew visible.
    scene.ShowLayerRange({square(10, 0)}, 5, LayerViewKind::Outline);
    EXPECT_FALSE(model->visible);
    EXPECT_FALSE(scene.dcFill->child(0)->visible);
    EXPECT_TRUE(scene.dcOutline->child(0)->visible);
}

// From the outlines drawn for layers 1..4, only 2 and 3 stay visible. Perimeters and supports are
// fetched from FakeOutput once per layer, two of each. Layer 3's perimeter sits at depth 300
// divided by the draw scale.
TEST(LayerViews, ShowPolyViewsPicksLayersAndKinds) {
    TScene scene;
    auto* model = scene.AddModel({cube()}, "m");
    for (int layer = 1; layer <= 4; ++layer)
        scene.ShowLayerOutlines({square(10, layer)}, layer, LayerViewKind::Outline);
    scene.ShowRegionPaths({square(10, 0)}, 0, LayerViewKind::FoundationBase);
    FakeOutput output;

    TLayerViewSwitches show;
    show.model = false;
    show.outline = true;
    show.perimeters = true;
    show.supports = true;
    scene.ShowPolyViews(show, 2, 3, &output);
    EXPECT_FALSE(model->visible);
    EXPECT_FALSE(scene.dcFoundation->child(0)->visible);
    std::vector<bool> outlineShown;
    for (auto* l : lines(scene.dcOutline))
        outlineShown.push_back(l->visible);
    EXPECT_EQ(outlineShown, (std::vector<bool>{false, true, true, false}));
    EXPECT_EQ(scene.dcPerimeters->childCount(), 2u);
    EXPECT_EQ(scene.dcSupport->childCount(), 2u);
    EXPECT_EQ(scene.dcFill->childCount(), 0u);
    EXPECT_EQ(lines(scene.dcPerimeters)[1]->position.z, 300 / scene.fDrawScale);

    // Turning a view off: perimeters go, fill and supports are only hidden.
    show = {};
    show.fill = true;
    scene.ShowPolyViews(show, 1, 1, &output);
    EXPECT_TRUE(model->visible);
    EXPECT_EQ(scene.dcPerimeters->childCount(), 0u);
    EXPECT_EQ(scene.dcFill->childCount(), 1u);
    ASSERT_EQ(scene.dcSupport->childCount(), 2u);
    EXPECT_FALSE(scene.dcSupport->child(0)->visible);
}

// The plate is the model named "plate"; before it exists, AddTopDetailText does nothing. The top
// detail sits at y = 37.5 - 0.5 - 10 = 27 and the bottom at y = -37.5 + 17.5 = -20, both at z
// 2.05. Calling SetupDetails again replaces the details rather than adding more.
TEST(PlateDetails, DetailCubesAndTextsSitOnThePlate) {
    TScene scene;
    scene.AddTopDetailText("no plate"); // nothing happens without a plate
    auto* plate = scene.AddModel({box({0, 0, 0}, {300, 150, 4})}, "", "plate");
    scene.SetupDetails(1, 0, 1);
    TSceneObject* top = plate->findByName("topdetail");
    TSceneObject* bottom = plate->findByName("botdetail");
    ASSERT_TRUE(top && bottom);
    EXPECT_EQ(top->position, (Vec3d{0, 75.0 / 2 - 0.5 - 10, 2.05}));
    EXPECT_EQ(bottom->position, (Vec3d{0, -0.5 * 75 + 17.5, 2.05}));
    scene.SetupDetails(1, 0, 1); // made again, not twice
    EXPECT_EQ(plate->childCount(), 2u);

    scene.DrawRegions({square(10, 0)}, LayerViewKind::Fill);
    scene.oldPick = plate;
    scene.DeleteableObj = plate;
    plate->material.emission = colours::red;
    // Each new top text replaces the previous one. Adding text also clears DeleteableObj, sets the
    // plate's emission to black and removes the fill region lines.
    scene.AddTopDetailText("ABC 123");
    scene.AddTopDetailText("XYZ 789");
    top = plate->findByName("topdetail");
    ASSERT_EQ(top->childCount(), 1u);
    auto* text = dynamic_cast<TSpaceText*>(top->child(0));
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(text->text, "XYZ 789");
    EXPECT_EQ(text->name, "toptext");
    EXPECT_EQ(text->hint, "Top Text Detail");
    EXPECT_EQ(text->textHeight, 10);
    EXPECT_EQ(text->fontFamily, "Arial Narrow");
    EXPECT_EQ(text->material.frontDiffuse, colours::blue);
    EXPECT_EQ(scene.DeleteableObj, nullptr);
    EXPECT_EQ(plate->material.emission, colours::black);
    EXPECT_EQ(scene.dcFill->childCount(), 0u);
    scene.AddBotDetailText("below");
    EXPECT_EQ(plate->findByName("bottext")->hint, "Bottom Text Detail");
}

// The splash cube turns 2 degrees about Z per SplashStep. RemoveSplash hides it, and newHeader
// shows it again.
TEST(Splash, ShowsUntilRemovedAndComesBackWithANewHeader) {
    TScene scene;
    EXPECT_TRUE(scene.splashShown());
    const double roll = scene.glSplashCube->rotationDegrees.z;
    scene.SplashStep();
    EXPECT_EQ(scene.glSplashCube->rotationDegrees.z, roll + 2);
    scene.RemoveSplash();
    EXPECT_FALSE(scene.splashShown());
    EXPECT_FALSE(scene.glSplashCube->visible);
    scene.newHeader();
    EXPECT_TRUE(scene.splashShown());
    EXPECT_TRUE(scene.glSplashCube->visible);
}
