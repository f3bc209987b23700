/*
 * Tests for gear, pulley and extrusion building, from raw contours up to meshes placed in a scene.
 * Profiles and outlines are checked as 2-D contours: pulley tooth shapes against a table per belt
 * style, the pulley rim after trimming, and involute and epicycloid flanks against their geometry.
 * The Build functions add a TFreeForm child to a parent TDummyCube and return an empty string on
 * success or a message on refusal. Built meshes go through expectClosedAndOutward, which checks
 * edge pairing and compares the signed volume with the expected one.
 */
#include "print3d/gears/belt_profiles.h"
#include "print3d/gears/extrusion.h"
#include "print3d/gears/gear_builders.h"
#include "print3d/gears/gear_outlines.h"
#include "print3d/scene/scene_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>

namespace print3d {
namespace {

// One row per belt style: the expected outside diameter for the given tooth count, the tooth
// height, the profile's point count, and the absolute x of the profile's two end pairs.
struct PulleyCase {
    int32_t type;
    int32_t teeth;
    double od;
    double height;
    size_t points;
    double halfWidth;
};

TEST(Pulleys, OutsideDiametersHeightsAndProfiles) {
    const PulleyCase cases[] = {
        {MXL, 20, 12.428, 0.508, 22, 0.660421},   {XL, 10, 15.662, 1.27, 22, 1.525411},
        {HTD3, 20, 18.337, 1.289, 45, 1.135062},  {HTD5, 20, 30.688, 2.199, 45, 1.89036},
        {HTD8, 30, 75.023, 3.607, 53, 3.301471},  {GT2_2, 16, 9.678, 0.764, 23, 0.747183},
        {GT2_3, 20, 18.337, 1.169, 27, 1.155171}, {GT2_5, 20, 30.688, 1.969, 43, 1.975908},
    };
    // The profile opens and closes with a vertical drop at ±halfWidth: the inner point of each
    // pair is on y = 0 and the outer one is at or below -0.5. Its highest point must reach the
    // tooth height within 0.01.
    for (const auto& c : cases) {
        EXPECT_NEAR(PulleyOutsideDiameter(c.type, c.teeth), c.od, 0.0005) << c.type;
        EXPECT_DOUBLE_EQ(BeltToothHeight(c.type), c.height) << c.type;
        TContour profile;
        PulleyToothProfile(c.type, profile);
        ASSERT_EQ(profile.size(), c.points) << c.type;
        EXPECT_DOUBLE_EQ(profile[0].x, c.halfWidth);
        EXPECT_DOUBLE_EQ(profile[1].x, c.halfWidth);
        EXPECT_DOUBLE_EQ(profile[1].y, 0);
        EXPECT_DOUBLE_EQ(profile[c.points - 2].x, -c.halfWidth);
        EXPECT_DOUBLE_EQ(profile[c.points - 2].y, 0);
        EXPECT_DOUBLE_EQ(profile.back().x, -c.halfWidth);
        EXPECT_LE(profile.back().y, -0.5);
        double top = 0;
        for (const auto& p : profile)
            top = std::max(top, p.y);
        EXPECT_NEAR(top, c.height, 0.01) << c.type;
    }
    TContour mxl;
    PulleyToothProfile(MXL, mxl);
    // Two sample MXL points pin the shape between the ends, which the table checks leave free.
    EXPECT_EQ(mxl[10], (TPoint2{0.297744, 0.508035}));
    EXPECT_EQ(mxl[16], (TPoint2{-0.541182, 0.083609}));
}

TEST(Pulleys, RimHasNoToothPastItsCircle) {
    TPulleyParameters p;
    p.Style = GT2_2;
    p.Teeth = 16;
    p.Face = 6;
    p.Bore = 5;
    const double r = PulleyOutsideDiameter(GT2_2, 16) / 2;
    const TContours raw = PulleyContours(p);
    // There is one 72-point rim contour, one profile for each of the 16 teeth, and one more
    // contour. Only the middle 16 are scanned for reach.
    ASSERT_EQ(raw.size(), 1u + 16u + 1u);
    EXPECT_EQ(raw.front().size(), 72u);
    double rawReach = 0;
    for (size_t i = 1; i + 1 < raw.size(); ++i)
        for (const auto& q : raw[i])
            rawReach = std::max(rawReach, std::hypot(q.x, q.y));
    EXPECT_GT(rawReach, r + 0.4); // the profiles reach out past the rim as built
    const TContours rim = PulleyRim(p);
    double reach = 0;
    for (const auto& c : rim)
        for (const auto& q : c)
            reach = std::max(reach, std::hypot(q.x, q.y));
    // After trimming, no rim point lies more than 1e-3 beyond the outside radius, 9.678 / 2 =
    // 4.839.
    EXPECT_LE(reach, r + 1e-3);
    // Sixteen gaps cut into the rim.
    size_t deep = 0;
    for (const auto& q : rim.front())
        if (std::hypot(q.x, q.y) < r - 0.5) ++deep;
    EXPECT_GE(deep, 16u);
}

TEST(Gears, InvoluteFlankAndOutline) {
    TGearParameters p;
    p.Pitch = 24;
    p.LinearUnits = 25.4;
    p.Teeth = 20;
    // The module is LinearUnits / Pitch: 25.4 / 24 ≈ 1.058 here, and 1 / 0.5 = 2 below.
    EXPECT_DOUBLE_EQ(GearModule(p), 25.4 / 24);
    p.LinearUnits = 1;
    p.Pitch = 2;
    EXPECT_DOUBLE_EQ(GearModule(p), 2);
    // Module 2, 20 teeth, 20 degrees: base radius 18.794, outside radius 22;
    // roll angles 0..28 degrees stay inside (cos 32 < 20 cos 20 / 22).
    const TContour flank = InvoluteFlank(p);
    // Eight points match roll angles 0, 4, … 28 degrees.
    ASSERT_EQ(flank.size(), 8u);
    const double alpha = 20 * std::numbers::pi / 180;
    // w is the polar angle of the flank's root point. Half of the tooth pitch angle is π/20 ≈
    // 0.15708. Subtracting the involute function tan α − α ≈ 0.014904 and a clearance term (2.2
    // tan α + π) / 40 ≈ 0.098558 leaves w ≈ 0.04362 rad.
    const double w = std::numbers::pi / 20 - (std::tan(alpha) - alpha) -
                     (1.1 * 2 * std::tan(alpha) + std::numbers::pi) / 40;
    // The flank starts on the base circle, 20 cos 20° ≈ 18.794.
    EXPECT_NEAR(std::hypot(flank[0].x, flank[0].y), 20 * std::cos(alpha), 1e-9);
    EXPECT_NEAR(std::atan2(flank[0].y, flank[0].x), w, 1e-12);
    for (const auto& f : flank)
        EXPECT_LE(std::hypot(f.x, f.y), 22.0);
    const TContour outline = GearOutline(flank, 20);
    // 320 = 20 teeth × 16 points, each flank's 8 points plus their mirror image.
    EXPECT_EQ(outline.size(), 320u);
    EXPECT_NEAR(outline[7].y, -flank[0].y, 1e-12); // mirrored flank reversed: root last
}

TEST(Gears, EpicycloidFlankStaysOffTheGapCentre) {
    TGearParameters p;
    p.Style = 1;
    p.Pitch = 2;
    p.Teeth = 20;
    p.NumPins = 8;
    p.PinRadius = 1.5;
    const TContour flank = EpicycloidFlank(p);
    // From the first point at x = 18.5, the pitch radius 2 · 20 / 2 = 20 minus the pin radius 1.5.
    ASSERT_EQ(flank.size(), 30u);
    EXPECT_NEAR(flank[0].x, 20 - 1.5, 1e-3); // the root's deepest point
    EXPECT_NEAR(flank[0].y, 0, 1e-9);
    // From the eleventh point on, y stays at least one pin radius off the gap centre line, with
    // 0.0005 of slack.
    for (size_t i = 10; i < flank.size(); ++i)
        EXPECT_GE(flank[i].y, 1.5 - 0.0005 - 1e-12);
}

// A label for failure output and a parameter set that each builder must refuse.
struct Refusal {
    const char* what;
    TGearParameters gear;
};

TEST(Gears, ImpossibleNumbersAreRefusedAndAddNothing) {
    TGearParameters good;
    good.Pitch = 2;
    good.Teeth = 20;
    good.Face = 5;
    good.PinRadius = 1;
    std::vector<Refusal> refusals;
    // Each entry is the good parameters with one field changed, so each refusal has one cause.
    auto with = [&](const char* what, auto change) {
        TGearParameters g = good;
        change(g);
        refusals.push_back({what, g});
    };
    with("no teeth", [](auto& g) { g.Teeth = 0; });
    with("zero pitch", [](auto& g) { g.Pitch = 0; });
    with("negative pitch", [](auto& g) { g.Pitch = -3; });
    with("NaN pitch", [](auto& g) { g.Pitch = std::nan(""); });
    with("zero face", [](auto& g) { g.Face = 0; });
    with("bore wider than gear", [](auto& g) { g.Bore = 50; });
    // The parent gathers anything built, and the final childCount of 0 shows that no refused call
    // added an object.
    TDummyCube parent;
    for (const auto& r : refusals) {
        EXPECT_FALSE(BuildInvoluteGear(r.gear, parent).empty()) << r.what;
        EXPECT_FALSE(BuildEpicycloidGear(r.gear, parent).empty()) << r.what;
    }
    TGearParameters noPins = good;
    noPins.NumPins = 0;
    // An epicycloid gear needs pins, so zero pins is refused even with otherwise good numbers.
    EXPECT_FALSE(BuildEpicycloidGear(noPins, parent).empty());
    TPulleyParameters tiny;
    tiny.Style = MXL;
    tiny.Teeth = 2;
    tiny.Face = 3;
    // An MXL pulley with 2 teeth is refused, and so is one with 0 teeth.
    EXPECT_FALSE(BuildPulley(tiny, parent).empty());
    tiny.Teeth = 0;
    EXPECT_FALSE(BuildPulley(tiny, parent).empty());
    EXPECT_EQ(parent.childCount(), 0u);
}

// Every edge of a closed surface is shared by exactly two triangles that run
// it in opposite directions.
void expectClosedAndOutward(const Mesh& mesh, double expectedVolume) {
    // Each directed edge adds 1 and its reverse subtracts 1, so the count is 0 only when every
    // edge is run once in each direction. Keys are exact float triples, so neighbouring triangles
    // must share vertices bit for bit.
    std::map<std::pair<std::tuple<float, float, float>, std::tuple<float, float, float>>, int> edges;
    double volume = 0;
    for (size_t t = 0; t < mesh.triangleCount(); ++t) {
        const auto tri = *mesh.triangle(t);
        for (int i = 0; i < 3; ++i) {
            const auto& a = tri[i];
            const auto& b = tri[(i + 1) % 3];
            edges[{{a.x, a.y, a.z}, {b.x, b.y, b.z}}] += 1;
            edges[{{b.x, b.y, b.z}, {a.x, a.y, a.z}}] -= 1;
        }
        const auto& a = tri[0];
        const auto& b = tri[1];
        const auto& c = tri[2];
        // This adds a·(b×c)/6, the signed volume of the tetrahedron from the origin. The sum is
        // positive and equals the enclosed volume when faces wind counter-clockwise seen from
        // outside.
        volume += (double(a.x) * (double(b.y) * c.z - double(b.z) * c.y) -
                   double(a.y) * (double(b.x) * c.z - double(b.z) * c.x) +
                   double(a.z) * (double(b.x) * c.y - double(b.y) * c.x)) /
                  6;
    }
    for (const auto& [edge, balance] : edges)
        ASSERT_EQ(balance, 0);
    // The tolerance is 0.1% of the expected volume, which leaves room for float vertices.
    EXPECT_NEAR(volume, expectedVolume, expectedVolume * 1e-3);
}

TEST(Extrusion, RingIsClosedWithOutwardFaces) {
    const TContours ring{{{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, {{-5, -5}, {-5, 5}, {5, 5}, {5, -5}}};
    // The inner square winds the other way and forms a hole: (20² − 10²) × height 2 = 600.
    expectClosedAndOutward(ExtrudeEvenOdd(ring, 2), (400 - 100) * 2);
}

TEST(Gears, BuiltGearStandsWithItsHub) {
    TDummyCube parent;
    TGearParameters p;
    p.Pitch = 24;
    p.LinearUnits = 25.4;
    p.Teeth = 20;
    p.Face = 0.375 * 25.4;
    p.HubDia = 0.5 * 25.4;
    p.HubWidth = 0.375 * 25.4;
    p.Bore = 0.25 * 25.4;
    // An empty string means the gear was built.
    ASSERT_EQ(BuildInvoluteGear(p, parent), "");
    ASSERT_EQ(parent.childCount(), 1u);
    auto* gear = static_cast<TFreeForm*>(parent.child(0));
    EXPECT_EQ(gear->hint, "New Gear");
    EXPECT_FALSE(gear->pickable);
    EXPECT_EQ(gear->material.frontDiffuse, colours::red);
    const Box3 box = gear->localGeometryBox();
    EXPECT_NEAR(box.max.z, p.Face, 1e-4);
    // The last flank point inside the outside radius m (N + 2) / 2 = 11.64 is
    // at a roll angle of 28 degrees: base radius / cos 28.
    const double baseRadius = 25.4 / 24 * 20 * std::cos(20 * std::numbers::pi / 180) / 2;
    // The base radius is 1.0583 × 20 × cos 20° / 2 ≈ 9.945, and 9.945 / cos 28° ≈ 11.26 is the
    // widest x. That is below the outside radius of 11.64.
    EXPECT_NEAR(box.max.x, baseRadius / std::cos(28 * std::numbers::pi / 180), 0.05);
    ASSERT_EQ(gear->childCount(), 1u);
    // The hub is the gear's only child, raised to the top face at z = Face.
    auto* hub = static_cast<TFreeForm*>(gear->child(0));
    EXPECT_DOUBLE_EQ(hub->position.z, p.Face);
    // The hub ring is 36-sided. A regular n-gon with circumradius R has area n/2 · R² · sin(2π/n),
    // so (6.35² − 3.175²) × 18 × sin 10° ≈ 94.5 mm², times a width of 9.525 ≈ 900 mm³.
    const double ringArea =
        (std::pow(p.HubDia / 2, 2) - std::pow(p.Bore / 2, 2)) * 36 / 2 * std::sin(2 * std::numbers::pi / 36);
    expectClosedAndOutward(hub->meshes()[0], ringArea * p.HubWidth);

    TPulleyParameters pulley;
    pulley.Style = GT2_2;
    pulley.Teeth = 20;
    pulley.Face = 7;
    pulley.Bore = 5;
    ASSERT_EQ(BuildPulley(pulley, parent), "");
    // The pulley becomes a second child beside the gear.
    EXPECT_EQ(parent.childCount(), 2u);
}

} // namespace
} // namespace print3d
