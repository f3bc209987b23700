/*
 * Tests the axis text formatting and parsing of TQZV, the angle and distance helpers of TUtils,
 * the G-code word splitting of TParser and the travel sizing and picture fitting of TGValue. Each
 * test builds fresh objects, so none depends on another's state. The formatting and parsing tests
 * pin the decimal separator with SeparatorScope so the expected texts are fixed.
 */
#include "controlpanel/machine/GValue.h"
#include "controlpanel/machine/Parser.h"
#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Utils.h"

#include "../common/QStringPrinter.h"
#include "../common/SeparatorScope.h"
#include "common/core/StringUtilities.h"

#include <gtest/gtest.h>

#include <numbers>

namespace {

TEST(QZV, FormatsAxisValuesWithTheLocaleSeparator) {
    SeparatorScope dot(u'.');
    TQZV q;
    // true gives three decimals and false seven; FormatXyza below leaves A out when it is 0, and
    // FormatGCode writes the letters without '='.
    EXPECT_EQ(q.FormatAxis(1.5, true), "1.500");
    EXPECT_EQ(q.FormatAxis(1.5, false), "1.5000000");
    EXPECT_EQ(q.FormatAxis(-0.25, true), "-0.250");
    EXPECT_EQ(q.FormatXyza({1, 2, 3, 0}, true), "X=1.000 Y=2.000 Z=3.000");
    EXPECT_EQ(q.FormatXyza({1, 2, 3, 90}, true), "X=1.000 Y=2.000 Z=3.000 A=90.000");
    EXPECT_EQ(q.FormatGCode({1, -2, 0.5, 0}, true), "X1.000 Y-2.000 Z0.500");
    // Index 2 picks Z from the point, so 3 is formatted.
    EXPECT_EQ(q.FormatAxis(2, TXyza{1, 2, 3, 4}, true), "3.000");

    SeparatorScope comma(u',');
    EXPECT_EQ(q.FormatAxis(1.5, true), "1,500");
}

TEST(QZV, ReadsAxisTextsBack) {
    for (QChar sep : {QChar(u'.'), QChar(u',')}) {
        SeparatorScope scope(sep);
        TQZV q;
        const TXyza p = q.getGCode(q.FormatXyza({1.25, -2, 3, 90}, true));
        EXPECT_DOUBLE_EQ(p.X, 1.25);
        EXPECT_DOUBLE_EQ(p.Y, -2);
        EXPECT_DOUBLE_EQ(p.Z, 3);
        EXPECT_DOUBLE_EQ(p.A, 90);
    }
    TQZV q;
    // "Z=" with nothing after it also leaves Z at 0, and B is skipped as no axis letter here.
    const TXyza bad = q.getGCode("X=1a Y=2.5 B=7 Z=");
    EXPECT_EQ(bad.X, 0); // a letter in the value leaves the axis at 0
    EXPECT_DOUBLE_EQ(bad.Y, 2.5);
    EXPECT_EQ(bad.Z, 0);
}

// Angles run counter-clockwise from +X, from the first point to the second, in [0, 2π): straight
// down gives 3π/2, not -π/2.
TEST(Utils, CanonAngleAndDistance) {
    const double pi = std::numbers::pi;
    TUtils u;
    struct {
        double px, py, angle;
    } cases[] = {{0, -1, 3 * pi / 2}, {-1, 0, pi},         {1, 0, 0},           {0, 1, pi / 2},
                 {1, 1, pi / 4},      {1, -1, 7 * pi / 4}, {-1, -1, 5 * pi / 4}};
    for (const auto& c : cases)
        EXPECT_NEAR(u.CANON_ANGLE(0, 0, c.px, c.py), c.angle, 1e-12) << c.px << "," << c.py;
    // The same rule holds with the centre away from the origin: (2,1) lies straight below (2,2).
    EXPECT_NEAR(u.CANON_ANGLE(2, 2, 2, 1), 3 * pi / 2, 1e-12);
    EXPECT_DOUBLE_EQ(u.Distance2d(0, 0, 3, 4), 5);
    EXPECT_EQ(u.Distance2d(1, 1, 1, 1), 0);
}

// getEndPoint finds where the first word ends and MoveToNextGcode returns what follows it; the
// rest is trimmed here, so leading spaces in it do not count.
TEST(Parser, SplitsTheFirstWordOff) {
    TParser p;
    struct {
        const char* line;
        int end;
        const char* rest;
    } cases[] = {{"G01X1.0", 3, "X1.0"},
                 {"  G1 X1.0", 3, "X1.0"},
                 {"X1.5Y2", 4, "Y2"},
                 {"G0(move)", 2, "(move)"},
                 {"M3", 2, ""}};
    for (const auto& c : cases) {
        QString line = c.line;
        const int end = p.getEndPoint(line);
        EXPECT_EQ(end, c.end) << c.line;
        EXPECT_EQ(p.MoveToNextGcode(line, end).trimmed(), c.rest) << c.line;
    }
}

TEST(GValue, TravelExtentsAndOffsets) {
    TGValue g;
    g.MinTravel.X = -2;
    g.MaxTravel.X = 3;
    EXPECT_DOUBLE_EQ(g.CalcSize(0), 5);
    g.MinTravel.X = -5;
    g.MaxTravel.X = -1;
    EXPECT_DOUBLE_EQ(g.CalcSize(0), 5);
    // After the all-negative travel the zero offset is the minimum, -5.
    EXPECT_DOUBLE_EQ(g.zeroOffset.X, -5);
    g.MinTravel.X = 1;
    g.MaxTravel.X = 4;
    EXPECT_DOUBLE_EQ(g.CalcSize(0), 4);
    EXPECT_EQ(g.CalcSize(1), 0); // no Y travel

    g.setDefaults();
    g.MinTravel.Z = -1; // no X travel: Z sizes the picture
    g.MaxTravel.Z = 0.5;
    EXPECT_DOUBLE_EQ(g.CalcSize(0), 2);
}

TEST(GValue, FitsTheTravelIntoThePicture) {
    TGValue g;
    g.MinTravel = {-2, 0, 0};
    g.MaxTravel = {3, 4, 0};
    std::int32_t sx = 0, sy = 0;
    // 216 becomes a 200-pixel picture, and 200 - 16 = 184 pixels cover the 5 units of X; sx =
    // round(2 × 36.8) = round(73.6) = 74 places X 0 two units in.
    g.setImageLimits(216, 216, sx, sy);
    EXPECT_EQ(g.imageWidth, 200);
    EXPECT_DOUBLE_EQ(g.axOffset, 2);
    EXPECT_DOUBLE_EQ(g.MaxZoomX, 184.0 / 5); // the margin is taken off twice
    EXPECT_DOUBLE_EQ(g.MaxZoomY, g.MaxZoomX);
    EXPECT_EQ(sx, std::int32_t(std::nearbyint(2 * 184.0 / 5)));
    EXPECT_EQ(sy, 200);
    // 36.8 pixels a unit over 5 units, centred in 200 pixels, 7 in from the left:
    // X -2 sits at 100 - 92 + 7 and X 3 at 184 further right.
    EXPECT_DOUBLE_EQ(g.CalcX(-2), 15);
    EXPECT_NEAR(g.CalcX(3), 199, 1e-9);
    EXPECT_EQ(g.CalcXCrosshairLeft(-2), 15);
    // The crosshair position is rounded to the nearest pixel, as the traced values beside show.
    EXPECT_EQ(g.CalcXCrosshairLeft(-1.99), 15); // 15.368
    EXPECT_EQ(g.CalcXCrosshairLeft(1.01), 126); // 125.768

    // The margin goes as soon as half the size exceeds 16, fraction counted;
    // the zoom takes it off the kept size once more.
    struct {
        int size, kept;
        double zoom;
    } margins[] = {{33, 17, 17}, {32, 32, 32}, {34, 18, 18}, {50, 34, 18}};
    // Tracing 50: half is 25 > 16, so 16 comes off to leave 34; half of 34 is 17 > 16, so the zoom
    // takes 16 more, giving 18. For 33 the kept 17 has half 8.5, so the zoom stays 17.
    for (const auto& m : margins) {
        TGValue small;
        small.MinTravel = {0, 0, 0};
        small.MaxTravel = {1, 1, 0};
        small.setImageLimits(m.size, m.size, sx, sy);
        EXPECT_EQ(small.imageWidth, m.kept) << m.size;
        EXPECT_EQ(small.imageHeight, m.kept) << m.size;
        EXPECT_DOUBLE_EQ(small.MaxZoomX, m.zoom) << m.size;
    }

    TGValue empty;
    empty.setImageLimits(216, 216, sx, sy);
    EXPECT_NEAR(empty.MaxZoomX, 184.0 / (200 * 166.667), 1e-12); // about 1/166.667
}

} // namespace
