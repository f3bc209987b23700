#include "mesh_fixtures.h"
#include "print3d/scene/scene_input.h"

#include <gtest/gtest.h>

using namespace print3d;
using namespace scene_test;

namespace {

struct RecordedEvents : TSceneWindowEvents {
    std::vector<std::string> calls;
    void DisplayModelProperties(TSceneObject* o) override { calls.push_back("properties " + o->name); }
    void DisplayModelPosition(TSceneObject* o) override { calls.push_back("position " + o->name); }
    void DisplayDefaultProperties() override { calls.push_back("default"); }
};

// A table seen from the start camera, two 20 mm cubes standing on it.
class SceneInputTest : public ::testing::Test {
protected:
    SceneInputTest() {
        scene.UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
        scene.SetCameraDistance();
        scene.RemoveSplash();
        input.setViewport(800, 600);
        for (int i = 0; i < 200; ++i)
            input.GLCadencerProgress(0.05);
        a = scene.AddModel({cube(20)}, "a");
        a->name = "a";
        a->position = {200, 150, 10};
        b = scene.AddModel({cube(20)}, "b");
        b->name = "b";
        b->position = {300, 150, 10};
    }

    Vec3d screenOf(const Vec3d& p) const { return *scene.camera.project(p, 800, 600); }
    Vec3d screenOf(const TSceneObject* o) const { return screenOf(o->absolutePosition()); }
    void rightDown(const Vec3d& s) { input.ScnMouseDown(kRightButton, kRightButton, s.x, s.y); }
    void rightDrag(const Vec3d& s) { input.ScnMouseMove(kRightButton, s.x, s.y); }

    TScene scene;
    RecordedEvents events;
    TSceneInput input{scene, &events};
    TFreeForm* a = nullptr;
    TFreeForm* b = nullptr;
};

} // namespace

TEST_F(SceneInputTest, RightClickPicksAndColoursTheModel) {
    rightDown(screenOf(a));
    EXPECT_EQ(scene.oldPick, a);
    EXPECT_EQ(scene.DeleteableObj, a);
    EXPECT_EQ(a->material.frontDiffuse, colours::blue);
    EXPECT_FALSE(a->material.transparentBlending);
    ASSERT_TRUE(input.lastMouseWorldPos);
    EXPECT_NEAR(input.lastMouseWorldPos->z, 10, 1e-9); // on the plane through the pick
    EXPECT_EQ(events.calls, std::vector<std::string>{"properties a"});

    // Picking the other one turns the first yellow and see-through.
    rightDown(screenOf(b));
    EXPECT_EQ(scene.oldPick, b);
    EXPECT_EQ(a->material.frontDiffuse, withAlpha(colours::yellow, 0.8f));
    EXPECT_TRUE(a->material.transparentBlending);
}

TEST_F(SceneInputTest, RightClickOnEmptySpaceKeepsThePickWhichStillDrags) {
    rightDown(screenOf(a));
    const Vec3d empty = screenOf(Vec3d{100, 250, 0});
    rightDown(empty);
    EXPECT_EQ(scene.oldPick, a);
    EXPECT_EQ(scene.DeleteableObj, nullptr);
    EXPECT_EQ(a->material.frontDiffuse, withAlpha(colours::yellow, 0.8f));
    const Vec3d start = a->position;
    const Vec3d target = screenOf(Vec3d{120, 200, 10});
    rightDrag(target);
    EXPECT_NE(a->position, start);
    EXPECT_EQ(a->material.frontDiffuse, colours::blue);
}

TEST_F(SceneInputTest, DragMovesOnTheTablePlaneAndTurnsRedOnContact) {
    rightDown(screenOf(a));
    // Grabbed at the centre's height: the model follows the cursor point.
    struct Step {
        Vec3d to; // where the grabbed point goes
        bool red;
    };
    const Step steps[] = {
        {{250, 150, 10}, false}, {{285, 150, 10}, true}, {{295, 160, 10}, true}, {{250, 100, 10}, false}};
    Vec3d grabbed = *input.lastMouseWorldPos;
    for (const Step& s : steps) {
        rightDrag(screenOf(s.to));
        const Vec3d moved = *input.lastMouseWorldPos - grabbed;
        EXPECT_NEAR(moved.z, 0, 1e-9);
        EXPECT_NEAR(a->position.z, 10, 1e-9);
        EXPECT_EQ(input.collision, s.red) << s.to.x;
        EXPECT_EQ(a->material.frontDiffuse, s.red ? colours::red : colours::blue);
    }
    EXPECT_NEAR(a->position.x, 200 + (*input.lastMouseWorldPos - grabbed).x, 1e-6);
    EXPECT_EQ(events.calls.back(), "position a");

    // Letting go of the right button leaves the model picked and blue.
    input.ScnMouseUp(kRightButton, 0, 0, 0);
    EXPECT_EQ(scene.oldPick, a);
    EXPECT_EQ(a->material.frontDiffuse, colours::blue);
    // Releasing another button while the right one stays down drops the pick.
    input.ScnMouseUp(kLeftButton, kRightButton, 0, 0);
    EXPECT_EQ(scene.oldPick, nullptr);
    EXPECT_EQ(scene.DeleteableObj, nullptr);
    EXPECT_EQ(a->material.frontDiffuse, withAlpha(colours::yellow, 80));
}

TEST_F(SceneInputTest, OnlyTheDraggedModelsContactsTurnItRed) {
    auto* c = scene.AddModel({cube(20)}, "c");
    c->position = b->position; // c and b overlap each other, not a
    rightDown(screenOf(a));
    rightDrag(screenOf(Vec3d{150, 150, 10}));
    EXPECT_FALSE(input.collision);
    EXPECT_EQ(a->material.frontDiffuse, colours::blue);
}

TEST_F(SceneInputTest, LeftDragBuildsRotationForTheCadencer) {
    input.ScnMouseMove(0, 100, 100);
    input.ScnMouseMove(kLeftButton, 110, 95);
    EXPECT_EQ(input.dmx, -10);
    EXPECT_EQ(input.dmy, 5);
    input.ScnMouseMove(kLeftButton | kRightButton, 130, 95); // not the left button alone
    EXPECT_EQ(input.dmx, -10);
    const double before = scene.camera.distanceToTarget();
    input.GLCadencerProgress(0.01);
    EXPECT_EQ(input.dmx, 0);
    EXPECT_NEAR(scene.camera.distanceToTarget(), before, 1e-6);
}

TEST_F(SceneInputTest, DeleteKeyRemovesThePickAndForgetsIt) {
    rightDown(screenOf(a));
    scene.ResetCameraToPart(a);
    input.FormKeyUp(kDeleteKey);
    EXPECT_EQ(scene.Models(), std::vector<TFreeForm*>{b});
    EXPECT_EQ(scene.oldPick, nullptr);
    EXPECT_EQ(scene.DeleteableObj, nullptr);
    EXPECT_EQ(scene.camera.target(), scene.glMachineExtents);
    EXPECT_EQ(events.calls.back(), "default");
    // A drag afterwards touches nothing that was freed.
    rightDrag(Vec3d{400, 300, 0});
    input.GLCadencerProgress(0.05);

    // With no pick, Delete changes nothing but still resets the fields.
    events.calls.clear();
    input.FormKeyUp(kDeleteKey);
    EXPECT_EQ(scene.Models().size(), 1u);
    EXPECT_EQ(events.calls, std::vector<std::string>{"default"});
    input.FormKeyUp(65);
    EXPECT_EQ(events.calls.size(), 1u);
}

TEST_F(SceneInputTest, DoubleClickTargetsThePickOrTheTable) {
    rightDown(screenOf(b));
    input.ScnDblClick();
    EXPECT_EQ(scene.camera.target(), b);
    rightDown(screenOf(Vec3d{100, 250, 0})); // the delete mark goes
    input.ScnDblClick();
    EXPECT_EQ(scene.camera.target(), scene.glMachineExtents);
}

TEST_F(SceneInputTest, ClearPlatformForgetsEverything) {
    rightDown(screenOf(a));
    scene.temp->add<TFreeForm>("gear");
    scene.ClearPlatform();
    EXPECT_TRUE(scene.Models().empty());
    EXPECT_EQ(scene.temp->childCount(), 0u);
    EXPECT_EQ(scene.oldPick, nullptr);
    EXPECT_EQ(scene.camera.target(), scene.glMachineExtents);
    EXPECT_FALSE(scene.dcPart->visible);
}

TEST_F(SceneInputTest, WheelIsAlwaysHandled) {
    const double d = scene.camera.distanceToTarget();
    EXPECT_TRUE(input.FormMouseWheel(120));
    EXPECT_NEAR(scene.camera.distanceToTarget(), d * 1.05, 1e-6);
}

TEST_F(SceneInputTest, PickingTheStockHeightFieldSelectsItsStandIn) {
    auto* field = scene.glTableOrigin->add<TCube>("stock");
    field->size = {60, 60, 10};
    field->position = {400, 100, 5};
    scene.stockHeightField = field;
    rightDown(screenOf(field));
    EXPECT_EQ(scene.oldPick, scene.dcPart);
    EXPECT_EQ(scene.DeleteableObj, scene.dcPart);
    input.FormKeyUp(kDeleteKey); // not a model: nothing goes
    EXPECT_EQ(scene.Models().size(), 2u);
    EXPECT_EQ(scene.dcPart->parent(), scene.glTableOrigin);
    scene.ClearPlatform();
    EXPECT_FALSE(field->visible);
}
