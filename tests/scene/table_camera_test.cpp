/*
 * Tests how a machine footprint becomes the table's layout and how the camera rig places, zooms,
 * turns and projects. MakeMachineFootprint and LayoutTable are checked as plain functions, then
 * TScene::UpdateMachineFootprint and SetLinearUnits are checked for copying that layout onto the
 * scene's grid, arrows, labels and extents box. The rig's controller camera is moved directly by
 * SetCameraDistance, wheel and moveAroundTarget, while progress turns it by mouse deltas and lets
 * the render camera trail it. project and screenRay are checked against each other through
 * intersectHorizontalPlane.
 */
#include "print3d/scene/camera_rig.h"
#include "print3d/scene/machine_footprint.h"
#include "print3d/scene/scene.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace print3d;

namespace {

// Compares each component against the same absolute tolerance, so one off axis is reported on its
// own.
void expectNear(const Vec3d& a, const Vec3d& b, double tolerance = 1e-9) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

// Lets the rendering camera catch up with the controlling one.
void settle(TCameraRig& rig) {
    // Zero mouse deltas leave only the trailing; 200 ticks of 0.05 s are 2000 steps of 5 ms, and
    // 0.95 to the 2000th power leaves no visible gap.
    double dmx = 0, dmy = 0;
    for (int i = 0; i < 200; ++i)
        rig.progress(0.05, dmx, dmy);
}

} // namespace

TEST(MachineFootprint, MidsLieHalfwayAndGridFollowsTheUnit) {
    // Each mid is halfway between its limits: (-200 + 200) / 2 = 0, (-100 + 525) / 2 = 212.5 and
    // (-25 + 175) / 2 = 75.
    const TVQMachineFootPrint fp = MakeMachineFootprint(-200, 200, -100, 525, -25, 175);
    EXPECT_EQ(fp.XMid, 0);
    EXPECT_EQ(fp.YMid, 212.5);
    EXPECT_EQ(fp.ZMid, 75);

    struct Case {
        double linearUnits;
        double step;
    };
    // Only the inch unit 25.4 gives a 25.4 grid; the other units listed, zero included, give 25.
    for (const Case c : {Case{25.4, 25.4}, Case{1.0, 25.0}, Case{25.0, 25.0}, Case{0.0, 25.0}}) {
        SCOPED_TRACE(c.linearUnits);
        EXPECT_EQ(TableGridStep(c.linearUnits), c.step);
    }
}

TEST(MachineFootprint, TableLayout) {
    // Each arrow is centred halfway along its own axis and spans the full size, and its label sits
    // 0.25 past the end, so 500 gives 500.25.
    const TTableLayout t = LayoutTable(MakeMachineFootprint(0, 500, 0, 300, 0, 150), 1.0, 6);
    EXPECT_EQ(t.gridStep, 25);
    EXPECT_EQ(t.gridMin, (Vec3d{0, 0, 0}));
    EXPECT_EQ(t.gridMax, (Vec3d{500, 300, 150}));
    EXPECT_EQ(t.xArrow.centre, (Vec3d{250, 0, 0}));
    EXPECT_EQ(t.xArrow.length, 500);
    EXPECT_EQ(t.yArrow.centre, (Vec3d{0, 150, 0}));
    EXPECT_EQ(t.zArrow.centre, (Vec3d{0, 0, 75}));
    EXPECT_EQ(t.xArrow.labelPosition, (Vec3d{500.25, 0, 0}));
    EXPECT_EQ(t.yArrow.labelPosition, (Vec3d{0, 300.25, 0}));
    EXPECT_EQ(t.zArrow.labelPosition, (Vec3d{0, 0, 150.25}));
    EXPECT_EQ(t.extentsScale, (Vec3d{500, 300, 150}));
    EXPECT_EQ(t.extentsPosition, (Vec3d{250, 150, 75}));
    EXPECT_EQ(t.splashPosition, (Vec3d{250, 150, 75}));
    EXPECT_EQ(t.versionPosition, (Vec3d{0, 1, 3}));

    // With negative minima the grid and the arrows start from the minimum corner, so the x arrow's
    // centre takes y = -100 and z = -25.
    const TTableLayout shifted = LayoutTable(MakeMachineFootprint(-200, 200, -100, 525, -25, 175), 25.4, 6);
    EXPECT_EQ(shifted.gridStep, 25.4);
    EXPECT_EQ(shifted.gridPosition, (Vec3d{0, 0, -25}));
    EXPECT_EQ(shifted.xArrow.centre, (Vec3d{0, -100, -25}));
    EXPECT_EQ(shifted.splashPosition.z, 87.5);
}

TEST(SceneTable, UpdateMachineFootprintPlacesTheTableObjects) {
    TScene scene;
    scene.SetLinearUnits(25.4);
    // The units are set before the footprint here, so these checks show UpdateMachineFootprint
    // uses the unit already stored.
    scene.UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
    EXPECT_EQ(scene.MachFootPrint.YMid, 150);
    EXPECT_EQ(scene.glGrid->x.step, 25.4);
    EXPECT_EQ(scene.glGrid->y.max, 300);
    EXPECT_EQ(scene.glMachineExtents->scale, (Vec3d{500, 300, 150}));
    EXPECT_EQ(scene.glTxtZ->position, (Vec3d{0, 0, 150.25}));
    EXPECT_EQ(scene.glYArrow->height, 300);
    // Changing the unit afterwards steps the grid again without another footprint update.
    scene.SetLinearUnits(1.0);
    EXPECT_EQ(scene.glGrid->z.step, 25);
}

TEST(CameraRig, SetCameraDistanceAimsAtTheTable) {
    struct Case {
        double x, y, z;    // footprint size
        double sceneScale; // of the rendering camera
        double radius;     // r after the scale step
    };
    // The radius is half the footprint's diagonal; in the third case that is about 0.568, so the
    // expected sceneScale of about 1.76 brings the radius to exactly 1.
    const Case cases[] = {
        {500, 300, 150, 1, 0.5 * std::sqrt(500.0 * 500 + 300 * 300 + 150 * 150)},
        {400, 625, 200, 1, 0.5 * std::sqrt(400.0 * 400 + 625 * 625 + 200 * 200)},
        {1, 0.5, 0.2, 1 / (0.5 * std::sqrt(1 + 0.25 + 0.04)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.x);
        TScene scene;
        scene.UpdateMachineFootprint(0, c.x, 0, c.y, 0, c.z);
        scene.SetCameraDistance();
        TCameraRig& rig = scene.camera;
        EXPECT_EQ(rig.target(), scene.glMachineExtents);
        EXPECT_NEAR(rig.render.sceneScale, c.sceneScale, 1e-12);
        const Vec3d centre{c.x / 2, c.y / 2, c.z / 2};
        // For 500 x 300 x 150 the radius is about 301.0, so g is 301.0 / 500 * 300 / 700, about
        // 0.258.
        const double g = (c.radius / std::max({c.x, c.y, c.z})) * 300 / 700;
        // The distance from the controller's starting place, (0, -10000, 1000), to the table's
        // centre.
        const double before = length(Vec3d{0, -10000, 1000} - centre);
        EXPECT_NEAR(rig.distanceToTarget(), before * g * 0.54, 1e-6);
        // The camera stays on the line from the table's centre to its start.
        const Vec3d dir = normalized(rig.controller.position - centre);
        expectNear(dir, normalized(Vec3d{0, -10000, 1000} - centre));
    }
}

TEST(CameraRig, FlatFootprintLeavesTheCameraAlone) {
    TScene scene;
    scene.UpdateMachineFootprint(0, 0, 0, 0, 0, 0);
    // This position is overwritten: with no size the camera goes back to its start and the scale
    // stays 1.
    scene.camera.controller.position = {1, 2, 3};
    scene.SetCameraDistance();
    EXPECT_EQ(scene.camera.controller.position, (Vec3d{0, -10000, 1000}));
    EXPECT_EQ(scene.camera.render.sceneScale, 1);
}

TEST(CameraRig, WheelZoomsAndStopsNearTheOrigin) {
    struct Case {
        Vec3d start;
        int delta;
        double factor; // of the distance to the target at the origin
    };
    // Each 120 of wheel multiplies the distance by 1.05, and 60 by its square root. At 0.95 one
    // step in gives 0.905 and is still allowed, but at 0.9 none is.
    const Case cases[] = {
        {{0, -100, 0}, 120, 1.05},
        {{0, -100, 0}, -120, 1 / 1.05},
        {{0, -100, 0}, -240, 1 / (1.05 * 1.05)},
        {{0, -100, 0}, 60, std::sqrt(1.05)},
        {{0, -0.9, 0}, -120, 1},   // not more than 0.9 away: zooming in stops
        {{0, -0.9, 0}, 120, 1.05}, // zooming out always works
        {{0, -0.95, 0}, -120, 1 / 1.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.delta);
        TCameraRig rig;
        rig.controller.position = c.start;
        rig.wheel(c.delta);
        expectNear(rig.controller.position, c.start * c.factor, 1e-12);
    }
}

TEST(CameraRig, OrbitKeepsTheDistanceAndStopsShortOfThePoles) {
    TCameraRig rig;
    rig.controller.position = {0, -100, 0};
    // The second angle turns about the up axis, taking (0, -100, 0) a quarter turn to (100, 0, 0).
    rig.moveAroundTarget(0, 90);
    expectNear(rig.controller.position, {100, 0, 0}, 1e-9);
    rig.moveAroundTarget(-45, 0); // towards the up axis
    EXPECT_NEAR(length(rig.controller.position), 100, 1e-9);
    EXPECT_NEAR(rig.controller.position.z, 100 * std::sin(M_PI / 4), 1e-9);
    // A pitch of -400 degrees would pass the pole; it stops 0.025 rad short of it, and on the
    // other side 0.025 rad short of pi.
    rig.moveAroundTarget(-400, 0);
    EXPECT_NEAR(length(rig.controller.position), 100, 1e-9);
    EXPECT_NEAR(std::acos(rig.controller.position.z / 100), 0.025, 1e-9);
    rig.moveAroundTarget(400, 0);
    EXPECT_NEAR(std::acos(rig.controller.position.z / 100), M_PI - 0.025, 1e-9);
}

TEST(CameraRig, CadencerTurnsByTheMouseAndTrailsTheController) {
    TCameraRig rig;
    rig.controller.position = {0, -100, 0};
    rig.render.position = {0, -100, 0};
    // 100 pixels at 0.3 degrees each would be 30 degrees, cut to 5, and dmx is used up to 0; 10
    // pixels next give 3 degrees.
    double dmx = 100, dmy = 0; // 0.3 degrees a pixel, at most 5 a tick
    rig.progress(0, dmx, dmy);
    EXPECT_EQ(dmx, 0);
    expectNear(rig.controller.position, {100 * std::sin(5 * M_PI / 180), -100 * std::cos(5 * M_PI / 180), 0},
               1e-9);
    dmx = 10;
    rig.controller.position = {0, -100, 0};
    rig.progress(0, dmx, dmy);
    expectNear(rig.controller.position, {100 * std::sin(3 * M_PI / 180), -100 * std::cos(3 * M_PI / 180), 0},
               1e-9);

    // Two whole 5 ms steps move the rendering camera 5 % of the way each.
    rig.controller.position = {100, 0, 0};
    rig.render.position = {0, 0, 0};
    rig.cameraTimeSteps = 0;
    // 0.0101 s is two whole 5 ms steps, each closing 5 % of the gap, giving 100 * (1 - 0.9025) =
    // 9.75. The remaining 0.0001 s stays in cameraTimeSteps.
    rig.progress(0.0101, dmx, dmy);
    EXPECT_NEAR(rig.render.position.x, 100 * (1 - 0.95 * 0.95), 1e-9);
    EXPECT_NEAR(rig.cameraTimeSteps, 0.0001, 1e-12);
    settle(rig);
    expectNear(rig.render.position, rig.controller.position, 1e-6);
}

TEST(CameraRig, ScreenRaysAndProjectionAgree) {
    TScene scene;
    scene.UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
    scene.SetCameraDistance();
    settle(scene.camera);
    const TCameraRig& rig = scene.camera;
    // The view centre looks at the table's centre.
    const auto centre = rig.project({250, 150, 75}, 800, 600);
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 400, 1e-3);
    EXPECT_NEAR(centre->y, 300, 1e-3);
    struct Point {
        double x, y, z;
    };
    // Projecting a point, casting a ray back through that pixel and cutting the plane at the
    // point's height must return the point.
    for (const Point p : {Point{0, 0, 0}, Point{500, 300, 0}, Point{123, 45, 67}, Point{400, 20, 150}}) {
        const Vec3d world{p.x, p.y, p.z};
        const auto screen = rig.project(world, 800, 600);
        ASSERT_TRUE(screen);
        const Ray ray = rig.screenRay(screen->x, screen->y, 800, 600);
        const auto onPlane = intersectHorizontalPlane(ray, p.z);
        ASSERT_TRUE(onPlane);
        expectNear(*onPlane, world, 1e-6);
    }
    // Up on the screen is away from the viewer on the table.
    const auto nearEdge = rig.project({250, 0, 0}, 800, 600);
    const auto farEdge = rig.project({250, 300, 0}, 800, 600);
    // Screen y grows downwards, so the near edge at y = 0 is lower on screen than the far edge at
    // y = 300.
    EXPECT_GT(nearEdge->y, farEdge->y);
}

TEST(RayPlane, Intersections) {
    struct Case {
        Ray ray;
        double height;
        bool hits;
        Vec3d point;
    };
    // From (5, 5, 10) along (1, 0, -1) the ray falls 10 while moving 10 in x, reaching (15, 5, 0).
    // A ray going up from below still hits, while a ray pointing away or running parallel gives no
    // point.
    const Case cases[] = {
        {{{0, 0, 10}, {0, 0, -1}}, 0, true, {0, 0, 0}},
        {{{5, 5, 10}, normalized({1, 0, -1})}, 0, true, {15, 5, 0}},
        {{{0, 0, 10}, {0, 0, -1}}, 4, true, {0, 0, 4}},
        {{{0, 0, 10}, {1, 0, 0}}, 0, false, {}}, // parallel
        {{{0, 0, 10}, {0, 0, 1}}, 0, false, {}}, // plane behind
        {{{0, 0, -5}, {0, 0, 1}}, 0, true, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        const auto p = intersectHorizontalPlane(c.ray, c.height);
        ASSERT_EQ(p.has_value(), c.hits);
        if (p) expectNear(*p, c.point);
    }
}

TEST(SceneTable, ParametersSetTheUnitOfTheGrid) {
    TScene scene;
    scene.UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
    lx::TVQLXParameters pars;
    pars.LinearUnits = 25.4;
    // The grid step follows LinearUnits taken from the parameters, not just fLinearUnits.
    scene.SetGUIfromPars(pars);
    EXPECT_EQ(scene.fLinearUnits, 25.4);
    EXPECT_EQ(scene.glGrid->x.step, 25.4);
}
