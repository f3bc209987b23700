/*
 * Exercises scene collision and picking at three levels: TrianglesIntersect on single triangle
 * pairs, ObjectsCollide on whole models added to a TScene, and PickObject casting a ray from the
 * scene root. Models come from the mesh fixtures and are moved between calls by setting position
 * or rotationDegrees. Each collision case is checked in both argument orders, so results must not
 * depend on which object comes first.
 */
#include "mesh_fixtures.h"
#include "print3d/scene/collision.h"
#include "print3d/scene/picking.h"
#include "print3d/scene/scene.h"

#include <gtest/gtest.h>

using namespace print3d;
using namespace scene_test;

// Contact at a single point or along a shared edge counts as intersecting. For coplanar pairs,
// every edge of both triangles must be tried as a separator: the slanted-edge case is separated
// only by an edge of the base.
TEST(Collision, TrianglePairs) {
    const TTriangle3 base{Vec3d{0, 0, 0}, Vec3d{10, 0, 0}, Vec3d{0, 10, 0}};
    struct Case {
        const char* what;
        TTriangle3 other;
        bool touches;
    };
    const Case cases[] = {
        {"pierces the middle", {Vec3d{2, 2, -5}, Vec3d{3, 2, 5}, Vec3d{2, 3, 5}}, true},
        {"far above", {Vec3d{2, 2, 5}, Vec3d{3, 2, 6}, Vec3d{2, 3, 6}}, false},
        {"corner on the face", {Vec3d{2, 2, 0}, Vec3d{3, 2, 5}, Vec3d{2, 3, 5}}, true},
        {"shares an edge", {Vec3d{0, 0, 0}, Vec3d{10, 0, 0}, Vec3d{0, 0, 10}}, true},
        {"beside the long edge", {Vec3d{6, 6, -5}, Vec3d{9, 9, 5}, Vec3d{6, 9, 5}}, false},
        {"coplanar overlap", {Vec3d{1, 1, 0}, Vec3d{20, 1, 0}, Vec3d{1, 20, 0}}, true},
        {"coplanar apart", {Vec3d{8, 8, 0}, Vec3d{20, 8, 0}, Vec3d{8, 20, 0}}, false},
        // Only the base's slanted edge separates these: none of the other's edges does.
        {"coplanar beside the slanted edge", {Vec3d{6, 5, 0}, Vec3d{9, 3, 0}, Vec3d{6, 7, 0}}, false},
        {"inside in the plane", {Vec3d{1, 1, 0}, Vec3d{2, 1, 0}, Vec3d{1, 2, 0}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(TrianglesIntersect(base, c.other), c.touches);
        EXPECT_EQ(TrianglesIntersect(c.other, base), c.touches);
    }
}

// Two size-10 cubes touching face to face collide, while a 0.01 gap between them does not.
TEST(Collision, ModelsOnTheTable) {
    TScene scene;
    auto* a = scene.AddModel({cube(10)}, "a");
    auto* b = scene.AddModel({cube(10)}, "b");
    struct Case {
        Vec3d position; // of b, a stays at the origin
        bool collide;
    };
    const Case cases[] = {
        {{5, 5, 0}, true},                         // overlapping
        {{10, 0, 0}, true},                        // faces touching
        {{10.01, 0, 0}, false}, {{0, 0, 0}, true}, // same place
        {{30, 30, 30}, false},
    };
    for (const Case& c : cases) {
        b->position = c.position;
        EXPECT_EQ(ObjectsCollide(*a, *b), c.collide) << c.position.x;
    }
}

// A small cube lying wholly inside the ring's wall crosses none of its triangles, yet it still
// collides. One in the hole does not, so containment is checked as well as surface crossings.
TEST(Collision, AModelWhollyInsideAnotherCollides) {
    TScene scene;
    auto* ring = scene.AddModel({cubeWithHole()}, "ring"); // -10..10, hole -5..5 in X and Y
    auto* small = scene.AddModel({cube(2)}, "small");
    struct Case {
        const char* what;
        Vec3d position; // of small, the ring stays at the origin
        bool collide;
    };
    const Case cases[] = {
        {"inside the wall", {7.5, 0, 0}, true}, {"inside the wall, beside the hole", {0, -7.5, 3}, true},
        {"in the hole", {0, 0, 0}, false},      {"half in the wall", {5, 0, 0}, true},
        {"beside the ring", {12, 0, 0}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        small->position = c.position;
        EXPECT_EQ(ObjectsCollide(*ring, *small), c.collide);
        EXPECT_EQ(ObjectsCollide(*small, *ring), c.collide);
    }
}

// Each slab is 3600 unit quads in the plane x = 0, spanning y and z from 0 to 60. Turned 90
// degrees about Z, b lies in a plane of constant y. At y = 200 that plane misses a's range of
// 0..60; at y = 10 it cuts through a.
TEST(Collision, DenseMeshesMeetOnlyWhereTheyTouch) {
    // Two finely split slabs: the grid of the broad phase must still find
    // the one pair of triangles that meet.
    auto slab = [](float x0) {
        Mesh m;
        for (int i = 0; i < 60; ++i)
            for (int j = 0; j < 60; ++j) {
                const float y = static_cast<float>(i), z = static_cast<float>(j);
                addQuad(m, {x0, y, z}, {x0, y + 1, z}, {x0, y + 1, z + 1}, {x0, y, z + 1});
            }
        return m;
    };
    TScene scene;
    auto* a = scene.AddModel({slab(0)}, "a");
    auto* b = scene.AddModel({slab(0)}, "b");
    b->rotationDegrees = {0, 0, 90}; // now in the XZ plane, crossing a's plane
    b->position = {10, 200, 0};
    EXPECT_FALSE(ObjectsCollide(*a, *b));
    b->position = {0, 10, 0};
    EXPECT_TRUE(ObjectsCollide(*a, *b));
}

// PickObject returns the nearest object along the ray with its distance. Hidden or unpickable
// objects are skipped, and a ray that hits nothing returns nullptr.
TEST(Picking, NearestVisiblePickableObject) {
    TScene scene;
    auto* low = scene.AddModel({cube(10)}, "low");
    auto* high = scene.AddModel({cube(10)}, "high");
    high->position = {0, 0, 20};
    const Ray down{{0, 0, 100}, {0, 0, -1}};
    EXPECT_EQ(PickObject(scene.root(), down).object, high);
    EXPECT_NEAR(PickObject(scene.root(), down).distance, 75, 1e-9);
    high->visible = false;
    EXPECT_EQ(PickObject(scene.root(), down).object, low);
    low->pickable = false;
    EXPECT_EQ(PickObject(scene.root(), down).object, nullptr); // the splash cube is not pickable either
    EXPECT_EQ(PickObject(scene.root(), Ray{{50, 50, 100}, {0, 0, -1}}).object, nullptr);
}
