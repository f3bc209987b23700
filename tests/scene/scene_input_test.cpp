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

namespace {

TEST(DragPlanePoint, RaysNearlyParallelOrBehindTheCameraGiveNothing) {
    const TVQMachineFootPrint table = MakeMachineFootprint(0, 500, 0, 300, 0, 150);
    const struct {
        Vec3d origin, direction;
        std::optional<Vec3d> point;
    } cases[] = {
        {{100, 100, 200}, {0, 0, -1}, Vec3d{100, 100, 10}},
        {{100, -200, 200}, normalized(Vec3d{0, 1, -1}), Vec3d{100, -10, 10}},
        {{100, 100, 200}, {0, 0, 1}, std::nullopt},                      // plane behind the camera
        {{100, 100, 5}, {0, 0, -1}, std::nullopt},                       // camera below the plane
        {{0, 0, 20}, normalized(Vec3d{1, 0, -0.01}), std::nullopt},      // 0.6 degrees: grazing
        {{0, 0, 20}, normalized(Vec3d{1, 0, -0.02}), Vec3d{500, 0, 10}}, // 1.1 degrees: usable
        {{0, 0, 100}, normalized(Vec3d{1, 0, -0.05}), std::nullopt},     // 1.8 m off a 0.5 m table
    };
    for (const auto& c : cases) {
        const std::optional<Vec3d> p = DragPlanePoint({c.origin, c.direction}, 10, table);
        ASSERT_EQ(p.has_value(), c.point.has_value()) << c.direction.x << " " << c.direction.z;
        if (p) {
            EXPECT_NEAR(p->x, c.point->x, 1e-6);
            EXPECT_NEAR(p->y, c.point->y, 1e-6);
            EXPECT_NEAR(p->z, 10, 1e-9);
        }
    }
}

} // namespace

// After a load the camera aims at the model and follows it while it moves:
// the drag must still move it by the distance the pointer moved on the
// table, however the camera was turned.
TEST_F(SceneInputTest, DragMovesByThePointerDisplacementWhileTheCameraFollows) {
    const struct {
        double orbitX, orbitY; // mouse travel that turned the camera first
        double dx, dy;         // pointer travel of the drag, pixels
    } cases[] = {{0, 0, 60, 0},   {0, 0, 0, -10},    {0, 0, -20, 15},
                 {200, 0, 30, 0}, {-150, 60, 25, 5}, {80, -40, -20, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.orbitX << "," << c.orbitY << " drag " << c.dx << "," << c.dy);
        a->position = {200, 150, 10};
        scene.ResetCameraToPart(a);
        input.dmx = c.orbitX;
        input.dmy = c.orbitY;
        for (int i = 0; i < 400; ++i)
            input.GLCadencerProgress(0.05);

        const Vec3d from = screenOf(a);
        const TCameraRig atPress = scene.camera;
        rightDown(from);
        ASSERT_EQ(scene.oldPick, a);
        const Vec3d start = a->position;
        const int steps = 25;
        for (int s = 1; s <= steps; ++s) {
            rightDrag({from.x + c.dx * s / steps, from.y + c.dy * s / steps, 0});
            for (int i = 0; i < 10; ++i) // the camera follows the model meanwhile
                input.GLCadencerProgress(0.02);
        }
        const auto plate = [&](double x, double y) {
            return *intersectHorizontalPlane(atPress.screenRay(x, y, 800, 600), 10);
        };
        const Vec3d expected = plate(from.x + c.dx, from.y + c.dy) - plate(from.x, from.y);
        EXPECT_NEAR(a->position.x - start.x, expected.x, 1e-6);
        EXPECT_NEAR(a->position.y - start.y, expected.y, 1e-6);
        EXPECT_NEAR(a->position.z, start.z, 1e-9);
        input.ScnMouseUp(kRightButton, 0, from.x + c.dx, from.y + c.dy);
    }
}

// In a flat view a few pixels span metres: a long drag stops where the
// pointer leaves the table's surroundings instead of flinging the model.
TEST_F(SceneInputTest, ALongDragInAFlatViewKeepsTheModelNearTheTable) {
    scene.ResetCameraToPart(a);
    input.dmx = -150;
    input.dmy = 60;
    for (int i = 0; i < 400; ++i)
        input.GLCadencerProgress(0.05);
    for (const Vec3d drag : {Vec3d{125, 0, 0}, Vec3d{0, -125, 0}, Vec3d{-125, -60, 0}}) {
        a->position = {200, 150, 10};
        const Vec3d from = screenOf(a);
        rightDown(from);
        for (int s = 1; s <= 25; ++s) {
            rightDrag(from + drag * (s / 25.0));
            for (int i = 0; i < 10; ++i)
                input.GLCadencerProgress(0.02);
        }
        input.ScnMouseUp(kRightButton, 0, from.x + drag.x, from.y + drag.y);
        EXPECT_GT(a->position.x, -500);
        EXPECT_LT(a->position.x, 1000);
        EXPECT_GT(a->position.y, -300);
        EXPECT_LT(a->position.y, 600);
        EXPECT_NEAR(a->position.z, 10, 1e-9);
    }
}

TEST_F(SceneInputTest, PointingAtTheHorizonMovesNothing) {
    const Vec3d from = screenOf(a);
    rightDown(from);
    const Vec3d start = a->position;
    rightDrag({from.x, 1, 0}); // top edge of the view: above the horizon
    EXPECT_EQ(a->position, start);
    rightDrag({from.x + 10, from.y, 0}); // back on the table: moves again, from the press point
    EXPECT_GT(length(a->position - start), 0);
    EXPECT_LT(length(a->position - start), 50);
}
