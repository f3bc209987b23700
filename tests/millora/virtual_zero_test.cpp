/*
 * Exercises the virtual-zero feature end to end. PlanVirtualPoints turns a header size, a
 * tool-path extent, a border and a zero location into five probe points. StoredReadingsFit decides
 * whether saved readings still match an area. The points are written to and read back from a file,
 * and VirtualLine rewrites single G-code lines with a surface Z shift. The preview Draw pass and
 * VirtualPointsModel are also checked. SetLocaleDecimalSeparator sets process-wide state, so each
 * test sets it before anything is formatted or parsed.
 */
#include "file_preview.h"
#include "virtual_zero.h"

#include "common/core/StringUtilities.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

namespace millora {
namespace {

// The points come out in the order corner, corner, opposite corner, corner, centre. Each corner is
// inset by the border and the centre sits at half the size. Here 10 by 8 with a 0.5 border gives X
// in 0.5..9.5, Y in 0.5..7.5 and a centre at (5, 4).
TEST(VirtualPlan, MaterialCornersAndCentreInsideTheBorder) {
    VirtualPlanInput in;
    in.headerWidth = 10;
    in.headerHeight = 8;
    in.border = 0.5;
    in.zeroLocation = 0;
    const VirtualPlan plan = PlanVirtualPoints(in);
    ASSERT_TRUE(plan.ok);
    const auto p = plan.points();
    const double expected[5][2] = {{0.5, 0.5}, {9.5, 0.5}, {9.5, 7.5}, {0.5, 7.5}, {5, 4}};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(p[i].X, expected[i][0]) << i;
        EXPECT_DOUBLE_EQ(p[i].Y, expected[i][1]) << i;
    }
    // Zero in the rear right corner: the area lies below and left of it.
    in.zeroLocation = 2;
    const auto rear = PlanVirtualPoints(in).points();
    // Location 2 mirrors both axes, so point 0 becomes (-(10 - 0.5), -(8 - 0.5)) = (-9.5, -7.5)
    // and point 2 ends at X -0.5.
    EXPECT_DOUBLE_EQ(rear[0].X, -9.5);
    EXPECT_DOUBLE_EQ(rear[0].Y, -7.5);
    EXPECT_DOUBLE_EQ(rear[2].X, -0.5);
}

TEST(VirtualPlan, SizesFromHeaderOrToolPath) {
    VirtualPlanInput in;
    in.headerWidth = 30; // far larger than the tool path
    in.headerHeight = 8;
    in.minTravel = {0, 0, 0};
    in.maxTravel = {10, 8, 0};
    // Given tool-path travel, the plan takes its size from maxTravel minus minTravel (10 by 8),
    // not from the 30-wide header.
    const VirtualPlan plan = PlanVirtualPoints(in);
    ASSERT_TRUE(plan.ok);
    EXPECT_DOUBLE_EQ(plan.width, 10);
    EXPECT_DOUBLE_EQ(plan.height, 8);
    // Nothing known about the file: no plan.
    EXPECT_FALSE(PlanVirtualPoints(VirtualPlanInput{}).ok);
    // A border too large for the area is dropped.
    VirtualPlanInput small;
    small.headerWidth = 3;
    small.headerHeight = 3;
    small.border = 1;
    // A border of 1 on a 3 by 3 header comes back as 0, and the width stays the full 3 rather than
    // shrinking.
    EXPECT_DOUBLE_EQ(PlanVirtualPoints(small).border, 0);
    EXPECT_DOUBLE_EQ(PlanVirtualPoints(small).width, 3);
}

TEST(VirtualPlan, StoredReadingsFitWithinATwentiethOfTheirSpan) {
    // Only points 0, 1 and 3 are filled. Point 1 sets the X span and point 3 the Y span, while the
    // rest stay zero.
    auto readings = [](double width) {
        TVirtualAxes r{};
        r[0] = {0, 0, 0, 0};
        r[1] = {width, 0, 0, 0};
        r[3] = {0, 8, 0, 0};
        return r;
    };
    // Against a 10-wide area, a span of 9 is accepted and a span of 7 is refused.
    EXPECT_TRUE(StoredReadingsFit(readings(9), 10, 8));
    EXPECT_FALSE(StoredReadingsFit(readings(7), 10, 8));
}

TEST(VirtualReadings, FirstFivePointsRoundTrip) {
    SetLocaleDecimalSeparator(u'.');
    QTemporaryDir dir;
    const QString path = dir.filePath("vtc.qzv");
    TQZV units;
    TVirtualAxes points{};
    for (int i = 0; i < 5; ++i)
        points[i] = {i * 1.5, i * 2.25, -0.125 * i, 0};
    // Five points with distinct fractional X and Z values, written with a point separator, must
    // read back exactly.
    ASSERT_TRUE(WriteVirtualReadings(path, points, units));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::Append | QIODevice::Text));
        // The lines appended past the fifth point must be ignored by the reader, as the comparison
        // below shows.
        f.write("X=99 Y=99 Z=99\nX=98 Y=98 Z=98\n"); // more lines than points
    }
    const auto read = ReadVirtualReadings(path, units);
    ASSERT_TRUE(read.has_value());
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ((*read)[i].X, points[i].X);
        EXPECT_DOUBLE_EQ((*read)[i].Z, points[i].Z);
    }
    QFile short_(dir.filePath("short.qzv"));
    ASSERT_TRUE(short_.open(QIODevice::WriteOnly));
    short_.write("X=1 Y=1 Z=0\n");
    short_.close();
    // A file holding only one reading is rejected as a whole rather than padded.
    EXPECT_FALSE(ReadVirtualReadings(dir.filePath("short.qzv"), units).has_value());
}

TEST(VirtualLine, MotionLinesFollowTheSurfaceArcsKeepTheirCentre) {
    // A comma separator is set here, yet every expected output still uses a point.
    SetLocaleDecimalSeparator(u',');
    struct Case {
        VirtualLineInput in;
        QString out;
    } cases[] = {
        {{1, 1.5, 2, -0.1, 0, 0, true, true, true, "G1 X1.5 Y2 Z-0.1", 0.25}, "G01 X1.5000 Y2.0000 Z0.1500"},
        // A modal line without its own G word is rewritten the same way.
        {{1, 3, 2, -0.1, 0, 0, true, false, true, "X3 Z-0.1", -0.05}, "G01 X3.0000 Z-0.1500"},
        {{0, 4, 4, 0.5, 0, 0, true, true, false, "G0 X4 Y4", 0.3}, "G00 X4.0000 Y4.0000"},
        {{2, 1, 1, -0.1, 0.5, -0.25, true, true, true, "G2 X1 Y1 I0.5 J-0.25 Z-0.1", 0.2},
         "G02 X1.0000 Y1.0000 I0.5000 J-0.2500"},
        {{-1, 0, 0, 0, 0, 0, false, false, false, "M3 S1000", 0.2}, "M3 S1000"},
        // A return to the origin above the work is sent without X0 Y0.
        {{0, 0, 0, 0.5, 0, 0, true, true, true, "G0 X0 Y0 Z0.5", 0}, "G00 Z0.5000"},
        {{0, 0, 0, 0.5, 0, 0, true, true, true, "G0 X0.0000 Y0.0000 Z0.5", 0}, "G00 X0.0000 Y0.0000 Z0.5000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VirtualLine(c.in), c.out) << c.in.loadedText.toStdString();
    // The separator is global, so it is put back for the tests that follow.
    SetLocaleDecimalSeparator(u'.');
}

} // namespace
} // namespace millora

namespace millora {
namespace {

// Draw hands each output line to events.virtualLine in program order. The shift is 0.01 times X,
// so the line at X2 gets Z -0.1 + 0.02 = -0.08. The origin rapid loses its X0 Y0, and those words
// reappear on the next feed line. Comments and M5 pass unchanged, and the arc carries no Z.
TEST(VirtualJob, DrawingPassRewritesEveryMotionLine) {
    SetLocaleDecimalSeparator(u'.');
    TFilePreview preview;
    TQZV units;
    const QStringList lines{"( job )", "G0 X0 Y0 Z0.2", "G1 Z-0.1 F20", "X2", "Y1", "G2 X3 Y2 I1 J0", "M5"};
    // Parse must succeed on the same lines and units before Draw is called with them.
    ASSERT_TRUE(preview.Parse(lines, units, {}));
    // The canvas discards all drawing, so only the events are checked.
    struct NullCanvas : PreviewCanvas {
        void setPen(PreviewColour) override {}
        void moveTo(double, double) override {}
        void lineTo(double, double) override {}
        void angleArc(double, double, double, double, double) override {}
        void line(double, double, double, double) override {}
    } canvas;
    QStringList job;
    PreviewEvents events;
    events.virtualZShift = [](double x, double) { return 0.01 * x; };
    events.virtualLine = [&](const QString& line) { job << line; };
    PreviewSettings settings;
    ASSERT_TRUE(preview.Draw(lines, units, settings, canvas, 300, 200, events));
    EXPECT_EQ(job, (QStringList{"( job )", "G00 Z0.2000", "G01 X0.0000 Y0.0000 Z-0.1000",
                                "G01 X2.0000 Y0.0000 Z-0.0800", "G01 X2.0000 Y1.0000 Z-0.0800",
                                "G02 X3.0000 Y2.0000 I1.0000 J0.0000", "M5"}));
}

} // namespace
} // namespace millora

#include "virtual_windows_model.h"

namespace millora {
namespace {

TEST(VirtualPointsWindow, ZeroRowBordersAndDisplayCycle) {
    SetLocaleDecimalSeparator(u'.');
    TVirtualAxes points{};
    points[0] = {-5, -4, 0, 0};
    points[1] = {5, -4, 0, 0};
    points[2] = {5, 4, 0, 0};
    points[3] = {-5, 4, 0, 0};
    points[4] = {0, 0, 0, 0};
    TQZV units;
    VirtualPointsModel model;
    model.reloadForm(points, points, units);
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(model.rows()[i].zero) << i;
    // Only the row of point 4, which sits at the origin, is marked as zero and its text starts
    // with "*X=".
    EXPECT_TRUE(model.rows()[4].zero);
    EXPECT_TRUE(model.rows()[4].text.startsWith("*X="));
    EXPECT_TRUE(model.rows()[0].ready);
    model.UpdateForm(7, "ignored", points);

    // With the first argument 1 the border is shown. With 2 the text reads 0.0 even though the
    // border is 0.5.
    EXPECT_EQ(VirtualPointsModel::BorderText(1, 0.5), "Borders = 0.5");
    EXPECT_EQ(VirtualPointsModel::BorderText(2, 0.5), "Borders = 0.0");

    TTriangles surface;
    surface.Update(points, UsInches);
    model.resetForm();
    // Each call advances the display one step: adjusted points, then points without the border,
    // then hidden with empty rows. With border 1, point 0 at (-5, -4) shows as (-6, -5).
    model.cycleDisplay(surface, 1, units);
    EXPECT_EQ(model.statusText(), "Collected Points with Adjustment");
    model.cycleDisplay(surface, 1, units);
    EXPECT_EQ(model.statusText(), "Points without Border");
    EXPECT_TRUE(model.rows()[0].text.startsWith("X=-6.000 Y=-5.000")) << model.rows()[0].text.toStdString();
    model.cycleDisplay(surface, 1, units);
    EXPECT_FALSE(model.statusShown());
    EXPECT_TRUE(model.rows()[0].text.isEmpty());
}

} // namespace
} // namespace millora
