/*
 * Tests for SceneToTriangles, which flattens every mesh of a SceneModel into a TVQTriangleArray.
 * It applies the X scale times a / b, the rotation and the position, and rounds Z. Each triangle's
 * vertices are ordered by Z with ZMin and ZMax, and triangles are ordered by ZMin across meshes.
 * tri builds sorted triangles directly, and these also feed the tests of SortTrianglesByZMin on
 * whole arrays and sub-ranges.
 */
#include "print3d/triangles/scene_to_triangles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>

using lx::TVQTriangle;
using lx::TVQTriangleArray;
using lx::TVQVertex;
using namespace print3d;

namespace {

SceneModel oneTriangle(Vec3f a, Vec3f b, Vec3f c) {
    SceneModel model;
    model.meshes.emplace_back().addTriangle(a, b, c);
    return model;
}

TVQTriangle tri(TVQVertex a, TVQVertex b, TVQVertex c) {
    TVQTriangle t;
    t.Vert1 = a;
    t.Vert2 = b;
    t.Vert3 = c;
    // Besides ordering the vertices, SortTriangleVertices fills ZMin, which the sort test below
    // relies on.
    SortTriangleVertices(t);
    return t;
}

void expectNear(const TVQVertex& got, const TVQVertex& want) {
    EXPECT_NEAR(got.x, want.x, 1e-4);
    EXPECT_NEAR(got.Y, want.Y, 1e-4);
    EXPECT_NEAR(got.z, want.z, 1e-4);
}

} // namespace

TEST(SceneToTriangles, StoresVerticesByAscendingZWithZMinAndZMax) {
    TVQTriangleArray tris;
    // With a = b = 1 the vertices come out as z 1, 3, 5, taken from the second, third and first
    // mesh vertices.
    SceneToTriangles(oneTriangle({0, 0, 5}, {1, 0, 1}, {2, 0, 3}), tris, 1, 1);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].Vert1, (TVQVertex{1, 0, 1}));
    EXPECT_EQ(tris[0].Vert2, (TVQVertex{2, 0, 3}));
    EXPECT_EQ(tris[0].Vert3, (TVQVertex{0, 0, 5}));
    EXPECT_EQ(tris[0].ZMin, 1);
    EXPECT_EQ(tris[0].ZMax, 5);
    EXPECT_EQ(tris[0].Angle, 0);

    // Equal Z values keep their mesh order.
    TVQTriangle t = tri({1, 0, 2}, {2, 0, 2}, {3, 0, 1});
    EXPECT_EQ(t.Vert1.x, 3);
    EXPECT_EQ(t.Vert2.x, 2);
    EXPECT_EQ(t.Vert3.x, 1);
}

TEST(SceneToTriangles, ScaleAndPositionTable) {
    struct Case {
        const char* name;
        double scaleX, a, b;
        Vec3d position;
        TVQVertex want; // the image of the vertex (1.25, -2.5, 3)
    };
    // The factor is scaleX · a / b, and a product of exactly 0 or 1 leaves coordinates as they
    // are. In the last row, (1.25 + 1, −2.5 + 2, 3 + 0.5) × 10 gives (22.5, −5, 35). In the a / b
    // row, 3 × 39.37 ≈ 118.1 rounds to Z 118.
    const Case cases[] = {
        {"scaling 1 and k 1 keep the size", 1, 1, 1, {}, {1.25f, -2.5f, 3}},
        {"a factor of exactly 0 does nothing", 0, 40, 1, {}, {1.25f, -2.5f, 3}},
        {"a product of 1 does nothing", 0.5, 2, 1, {}, {1.25f, -2.5f, 3}},
        {"scaling 2 with k 40 multiplies by 80", 2, 40, 1, {}, {100, -200, 240}},
        {"k is a / b", 1, 1000, 25.4, {}, {49.212597f, -98.425194f, 118}},
        {"position moves by k times itself", 1, 10, 1, {1, 2, 0.5}, {22.5f, -5, 35}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SceneModel model = oneTriangle({1.25f, -2.5f, 3}, {1.25f, -2.5f, 3}, {1.25f, -2.5f, 3});
        // The Y and Z scales are set to 7 and 9 to show that they have no effect.
        model.scale = {c.scaleX, 7, 9}; // only the X scale counts
        model.absolutePosition = c.position;
        TVQTriangleArray tris;
        SceneToTriangles(model, tris, c.a, c.b);
        ASSERT_EQ(tris.size(), 1u);
        expectNear(tris[0].Vert1, c.want);
        // All three vertices coincide, so ZMin and ZMax both equal the one Z.
        EXPECT_EQ(tris[0].ZMin, c.want.z);
        EXPECT_EQ(tris[0].ZMax, c.want.z);
    }
}

TEST(SceneToTriangles, QuarterTurnAboutEachAxis) {
    struct Case {
        const char* name;
        Vec3d degrees;
        TVQVertex from, to;
    };
    // A Z turn is counter-clockwise, while X and Y turns go by minus the angle. For example, X 90
    // takes (0, 10, 0) to (0, 0, −10).
    const Case cases[] = {
        {"Z turns X into Y", {0, 0, 90}, {10, 0, 0}, {0, 10, 0}},
        {"Y turns by minus the angle: X into -Z", {0, 90, 0}, {10, 0, 0}, {0, 0, -10}},
        {"Y takes Z into X", {0, 90, 0}, {0, 0, 10}, {10, 0, 0}},
        {"X turns by minus the angle: Y into -Z", {90, 0, 0}, {0, 10, 0}, {0, 0, -10}},
        {"X takes Z into Y", {90, 0, 0}, {0, 0, 10}, {0, 10, 0}},
    };
    auto near = [](const TVQVertex& a, const TVQVertex& b) {
        return std::abs(a.x - b.x) < 1e-4 && std::abs(a.Y - b.Y) < 1e-4 && std::abs(a.z - b.z) < 1e-4;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The triangle is from, the origin and twice from, so each image can be found among the
        // vertices whatever order the Z sort gives.
        const TVQVertex twice{2 * c.from.x, 2 * c.from.Y, 2 * c.from.z};
        SceneModel model =
            oneTriangle({c.from.x, c.from.Y, c.from.z}, {0, 0, 0}, {twice.x, twice.Y, twice.z});
        model.rotationDegrees = c.degrees;
        TVQTriangleArray tris;
        SceneToTriangles(model, tris, 1, 1);
        ASSERT_EQ(tris.size(), 1u);
        const TVQTriangle& t = tris[0];
        for (const TVQVertex& want : {c.to, TVQVertex{2 * c.to.x, 2 * c.to.Y, 2 * c.to.z}, TVQVertex{}})
            EXPECT_TRUE(near(t.Vert1, want) || near(t.Vert2, want) || near(t.Vert3, want));
        // Sorted by Z again after the turn.
        EXPECT_LE(t.Vert1.z, t.Vert2.z);
        EXPECT_LE(t.Vert2.z, t.Vert3.z);
        EXPECT_EQ(t.ZMin, t.Vert1.z);
        EXPECT_EQ(t.ZMax, t.Vert3.z);
    }
}

TEST(SceneToTriangles, RoundsZHalfToEvenAndKeepsXYFractions) {
    TVQTriangleArray tris;
    // Z rounds half to even: 2.5 gives 2, 3.5 gives 4 and −2.5 gives −2. X and Y keep their
    // fractions, and sorting uses the rounded Z.
    SceneToTriangles(oneTriangle({0.5f, 0.25f, 2.5f}, {1.5f, 0, 3.5f}, {0, 0, -2.5f}), tris, 1, 1);
    ASSERT_EQ(tris.size(), 1u);
    EXPECT_EQ(tris[0].Vert1, (TVQVertex{0, 0, -2}));
    EXPECT_EQ(tris[0].Vert2, (TVQVertex{0.5f, 0.25f, 2}));
    EXPECT_EQ(tris[0].Vert3, (TVQVertex{1.5f, 0, 4}));
    EXPECT_EQ(tris[0].ZMin, -2);
    EXPECT_EQ(tris[0].ZMax, 4);
}

TEST(SceneToTriangles, OrdersTrianglesByZMinAcrossMeshes) {
    SceneModel model;
    for (float z : {7.f, 3.f, 9.f})
        model.meshes.emplace_back().addTriangle({0, 0, z}, {1, 0, z + 1}, {0, 1, z + 2});
    // The second mesh also gets a flat triangle at z = 1, so the output order 1, 3, 7, 9 mixes
    // meshes.
    model.meshes[1].addTriangle({0, 0, 1}, {1, 0, 1}, {0, 1, 1});
    TVQTriangleArray tris;
    SceneToTriangles(model, tris, 1, 1);
    std::vector<float> zmins;
    for (const TVQTriangle& t : tris)
        zmins.push_back(t.ZMin);
    EXPECT_EQ(zmins, (std::vector<float>{1, 3, 7, 9}));
}

TEST(SceneToTriangles, EmptyAndBrokenMeshes) {
    // The array starts with three entries, so an empty result shows that the output is replaced,
    // not appended to.
    TVQTriangleArray tris(3);
    SceneToTriangles(SceneModel{}, tris, 1, 1);
    EXPECT_TRUE(tris.empty());

    SceneModel model;
    Mesh& mesh = model.meshes.emplace_back();
    mesh.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    // The second triangle names vertex 7 of three and is dropped. The seventh index has no
    // partners and is ignored.
    mesh.indices = {0, 1, 2, 0, 1, 7, 2}; // second triangle points outside, last index is left over
    SceneToTriangles(model, tris, 1, 1);
    EXPECT_EQ(tris.size(), 1u);
    // A zero divisor b is refused with invalid_argument.
    EXPECT_THROW(SceneToTriangles(model, tris, 1, 0), std::invalid_argument);
}

TEST(SortTrianglesByZMin, SortsAnyInputAndOnlyTheGivenRange) {
    std::mt19937 random(7);
    std::uniform_int_distribution<int> z(-50, 50);
    // The inputs cover empty, single, two, 1000 equal values, 2000 ascending values reversed into
    // descending order, and 5000 values from a fixed seed.
    const std::vector<std::vector<float>> inputs = {
        {},
        {4},
        {2, 1},
        std::vector<float>(1000, 3.f),
        [] {
            std::vector<float> v(2000);
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = static_cast<float>(i);
            return v;
        }(),
        [&] {
            std::vector<float> v(5000);
            for (float& f : v)
                f = static_cast<float>(z(random));
            return v;
        }(),
    };
    for (const auto& input : inputs) {
        TVQTriangleArray tris;
        for (float f : input)
            tris.push_back(tri({0, 0, f}, {0, 0, f}, {0, 0, f}));
        std::reverse(tris.begin(), tris.end());
        // Bounds are inclusive, so an empty array passes a last index of −1.
        SortTrianglesByZMin(tris, 0, static_cast<long>(tris.size()) - 1);
        EXPECT_TRUE(std::is_sorted(tris.begin(), tris.end(), [](const TVQTriangle& a, const TVQTriangle& b) {
            return a.ZMin < b.ZMin;
        })) << input.size();
        EXPECT_EQ(tris.size(), input.size());
    }

    TVQTriangleArray tris;
    for (float f : {9.f, 5.f, 3.f, 1.f})
        tris.push_back(tri({0, 0, f}, {0, 0, f}, {0, 0, f}));
    // Only indices 1 and 2 are sorted, turning 5, 3 into 3, 5, while the 9 and the 1 at the ends
    // stay in place.
    SortTrianglesByZMin(tris, 1, 2);
    EXPECT_EQ(tris[0].ZMin, 9);
    EXPECT_EQ(tris[1].ZMin, 3);
    EXPECT_EQ(tris[2].ZMin, 5);
    EXPECT_EQ(tris[3].ZMin, 1);
}
