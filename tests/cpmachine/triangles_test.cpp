#include "controlpanel/machine/Triangles.h"

#include <gtest/gtest.h>

namespace {

TVirtualAxes square(double centreZ) {
    TVirtualAxes p{};
    p[0] = {0, 0, 0, 0};
    p[1] = {10, 0, 0, 0};
    p[2] = {10, 10, 0, 0};
    p[3] = {0, 10, 0, 0};
    p[4] = {5, 5, centreZ, 0};
    return p;
}

TEST(Triangles, CentreIsShiftedToZeroAndPlanesFollow) {
    TTriangles surface;
    EXPECT_FALSE(surface.SetupComplete());
    EXPECT_EQ(surface.Update(square(1), UsInches), 0);
    EXPECT_TRUE(surface.SetupComplete());
    for (int i = 0; i < 4; ++i)
        EXPECT_DOUBLE_EQ(surface.VirtualAxes()[i].Z, -1);
    EXPECT_DOUBLE_EQ(surface.VirtualAxes()[4].Z, 0);
    EXPECT_DOUBLE_EQ(surface.getVirtualGCode(TXy{5, 5}), 0);
    EXPECT_NEAR(surface.getVirtualGCode(TXy{5, 0.1}), -1, 0.05);
    // Half way from the front edge to the centre, the front plane is half way up.
    EXPECT_NEAR(surface.getVirtualGCode(TXy{5, 2.5}), -0.5, 1e-12);
    EXPECT_TRUE(surface.TriangleZsDoNotMatch());
    EXPECT_FALSE(surface.virtualAxesDoNotMatch(surface.VirtualAxes()));
    EXPECT_TRUE(surface.virtualAxesDoNotMatch(square(1)));
    EXPECT_FALSE(surface.validVirtualGCode()); // point 0 is nearest the origin and lies at -1
}

TEST(Triangles, TriangleChoiceAndTies) {
    TTriangles surface;
    surface.Update(square(0), UsInches);
    struct Case {
        TXy p;
        int triangle;
    } cases[] = {
        {{5, 1}, 0},   // near the front edge
        {{9, 5}, 1},   // near the right edge
        {{5, 9}, 2},   // near the rear edge
        {{1, 5}, 3},   // near the left edge
        {{5, 5}, 3},   // all equal: the X side, left over right
        {{5, 4.9}, 0}, // front closer than top, sides farther
    };
    for (const auto& c : cases)
        EXPECT_EQ(surface.getTriangle(c.p), c.triangle) << c.p[0] << "," << c.p[1];
    // Equally far from front and rear, farther from both sides: the top.
    TVirtualAxes wide = square(0);
    wide[1].X = wide[2].X = 100;
    surface.Update(wide, UsInches);
    EXPECT_EQ(surface.getTriangle(TXy{50, 5}), 2);
}

TEST(Triangles, ZeroPointAndUnits) {
    TVirtualAxes far = square(0);
    for (auto& p : far)
        p.X += 2000;
    EXPECT_EQ(TTriangles::getZeroPoint(far), -1);
    TTriangles surface;
    surface.Update(far, UsInches);
    EXPECT_FALSE(surface.validVirtualGCode());
    EXPECT_EQ(TTriangles::getZeroPoint(square(0)), 0);

    TTriangles flat;
    flat.Update(square(0), UsInches);
    TVirtualAxes raised = square(0);
    raised[0].Z = 1;
    flat.Update(raised, UsInches);
    EXPECT_DOUBLE_EQ(flat.HiZ(UsInches), 1);
    EXPECT_NEAR(flat.HiZ(EuMillimeter), 25.4, 1e-9);

    // A vertical plane has no height.
    TTriangle t;
    t.setPoints(0, {0, 0, 0, 0}, {0, 0, 1, 0}, {1, 0, 0, 0});
    EXPECT_EQ(t.getZ(TXy{0.5, 0}), 0);
}

} // namespace
