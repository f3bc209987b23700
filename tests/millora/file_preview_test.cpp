/*
 * Checks TFilePreview's parsing and drawing of G-code. The header gives material size, zero
 * location and raster settings. Unit codes switch units through an event, and $DL text sets the
 * laser dialog or an end message. Drawing goes to RecordingCanvas, which turns each call into a
 * text entry so exact pixel positions and colours can be compared. The last test checks how
 * ClassifyLoadPath sorts empty, missing, folder, picture and G-code paths.
 */
#include "file_loading.h"
#include "file_preview.h"

#include "common/core/StringUtilities.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace millora {
namespace {

// Records the drawing as text, one operation per entry.
class RecordingCanvas : public PreviewCanvas {
public:
    QStringList ops;
    PreviewColour pen = 0;
    void setPen(PreviewColour colour) override { pen = colour; }
    void moveTo(double x, double y) override { ops << QString("move %1 %2").arg(x).arg(y); }
    void lineTo(double x, double y) override {
        // The pen colour is printed as six hex digits, so blue prints as 0000ff.
        ops << QString("line %1 %2 %3").arg(x).arg(y).arg(pen, 6, 16, QChar('0'));
    }
    void angleArc(double, double, double, double start, double sweep) override {
        ops << QString("arc %1 %2").arg(start).arg(sweep);
    }
    // Grid lines are only counted; their coordinates are dropped.
    void line(double, double, double, double) override { ops << "grid"; }
    // Filters entries by their leading word, such as line or arc.
    QStringList only(const QString& kind) const { return ops.filter(QRegularExpression("^" + kind)); }
};

// Bundles a preview with its units and collects the messages and unit switches a parse reports.
struct Parsed {
    TFilePreview preview;
    TQZV units;
    QStringList messages;
    QList<bool> switches;
    // The callbacks capture this, so the Parsed object must outlive any parse that uses them.
    PreviewEvents events() {
        PreviewEvents e;
        e.message = [this](const QString& m) { messages << m; };
        e.switchUnits = [this](bool inches) { switches << inches; };
        return e;
    }
    bool parse(const QStringList& lines, bool millimetres = false) {
        // The starting units are chosen per test, so a switch message appears only when they
        // differ from the file's G20 or G21.
        units.UnitSize = millimetres ? EuMillimeter : UsInches;
        return preview.Parse(lines, units, events());
    }
};

TEST(FilePreviewHeader, MaterialSizeAndZeroLocation) {
    struct Case {
        QStringList lines;
        QString size;
        int zero;
    } cases[] = {
        {{"( X=12.5, Y= 8, Z= 0.5 )", "( XY Origin for Material = Bottom Left Corner )", "G1 X1 Y1"},
         "X=12.5 Y=8",
         0},
        {{"( XY Origin for Material = Top Right Corner)", "G0 X-2 Y-3", "G1 X4 Y5"}, "X=6 Y=8", 2},
        {{"( XY Origin for Material = Center )", "G1 X0 Y0", "G1 X1 Y1"}, "X=1 Y=1", 4},
        {{"G0 X0 Y0", "G1 X1 Y2"}, "X=1 Y=2", 4},
        {{"( raster )", "$BVV1=400", "$BVV2=300", "$BVV6=0.01", "G1 X0"}, "X=4 Y=3", 4},
    };
    // Fixes the decimal point so values like 12.5 parse and print the same in any locale.
    SetLocaleDecimalSeparator(u'.');
    // Without a size header the size comes from the path's extent. For Top Right, X runs from -2
    // to 4 and Y from -3 to 5, giving X=6 Y=8. For raster, 400 times 0.01 gives X=4.
    for (const auto& c : cases) {
        Parsed p;
        ASSERT_TRUE(p.parse(c.lines)) << p.preview.errorText().toStdString();
        EXPECT_EQ(p.preview.materialSizeText(), c.size) << c.lines.join('|').toStdString();
        EXPECT_EQ(p.preview.zeroLocation(), c.zero) << c.lines.join('|').toStdString();
    }
    Parsed raster;
    raster.parse({"( raster )", "$BVV1=400", "$BVV2=300", "$BVV6=0.01"});
    EXPECT_EQ(raster.preview.rasterWidth(), 400);
    EXPECT_EQ(raster.preview.rasterHeight(), 300);
    EXPECT_DOUBLE_EQ(raster.preview.rasterResolution(), 0.01);
    Parsed bad;
    // A non-numeric size fails the parse and leaves an error text.
    EXPECT_FALSE(bad.parse({"( X=abc, Y= 1, Z= 0 )"}));
    EXPECT_TRUE(bad.preview.errorText().startsWith("Error in ProcessFile. "));
}

TEST(FilePreviewHeader, UnitSwitchesLaserMessagesAndRisk) {
    Parsed inches;
    // A G20 file opened in millimetres switches once to inches, reported as true.
    inches.parse({"G20", "G1 X1"}, true);
    EXPECT_EQ(inches.messages,
              QStringList{"Your Unit Size has been changed to Inches to match the tap file being loaded."});
    EXPECT_EQ(inches.switches, QList<bool>{true});
    EXPECT_FALSE(inches.units.IsMillimeter());

    Parsed mm;
    mm.parse({"G21 G90", "G1 X1"}, false);
    EXPECT_EQ(
        mm.messages,
        QStringList{"Your Unit Size has been changed to Millimeters to match the tap file being loaded."});
    EXPECT_TRUE(mm.units.IsMillimeter());

    Parsed same;
    // Units that already match produce no message.
    same.parse({"G20", "G1 X1"}, false);
    EXPECT_TRUE(same.messages.isEmpty());

    Parsed laser;
    // The parenthesised $DL line sets the laser dialog, and this file is expected to be marked at
    // risk.
    laser.parse({"G1 X1", "($DLWear your glasses)", "G1 X2 Q50", "M5"});
    EXPECT_EQ(laser.preview.laserDialog(), "Wear your glasses");
    EXPECT_TRUE(laser.preview.laserAtRisk());

    Parsed endMessage;
    // Without parentheses, the $DL line becomes an end-of-file message instead of a dialog.
    endMessage.parse({"G1 X1", "$DLAll done"});
    EXPECT_EQ(endMessage.messages, QStringList{"End of file message: All done"});
    EXPECT_TRUE(endMessage.preview.laserDialog().isEmpty());

    // The next file's flags are its own.
    laser.parse({"G1 X1"});
    EXPECT_TRUE(laser.preview.laserDialog().isEmpty());
    EXPECT_FALSE(laser.preview.laserAtRisk());
}

TEST(FilePreviewArcs, PiecesOfTheAngleArcs) {
    using P = std::vector<std::pair<double, double>>;
    // Each pair is a start angle and a sweep. With 2 the sweep is negative and with 3 positive.
    // Equal start and end give a full circle, and an arc crossing 0 degrees splits in two, as in
    // 45 to 0 then 0 on to 270.
    EXPECT_EQ(TFilePreview::ArcPieces(2, 90, 0), (P{{90, -90}}));
    EXPECT_EQ(TFilePreview::ArcPieces(2, 45, 270), (P{{45, -45}, {0, -90}})); // through 0 degrees
    EXPECT_EQ(TFilePreview::ArcPieces(3, 270, 45), (P{{270, 90}, {0, 45}}));
    EXPECT_EQ(TFilePreview::ArcPieces(3, 0, 90), (P{{0, 90}}));
    EXPECT_EQ(TFilePreview::ArcPieces(2, 30, 30), (P{{30, -360}}));
    EXPECT_EQ(TFilePreview::ArcPieces(3, 30, 30), (P{{30, 360}}));
}

TEST(FilePreviewDrawing, PathFollowsTheParsedPointsIncludingModalLines) {
    Parsed p;
    // "X2 Y0" and "Y1" give only coordinates, so they take the G1 still in force.
    const QStringList lines{"G0 X0 Y0 Z1",    "G1 Z-0.1",        "X2 Y0", "Y1",
                            "G2 X3 Y2 I1 J0", "G3 X2 Y3 I-1 J0", "G0 Z1"};
    ASSERT_TRUE(p.parse(lines));
    EXPECT_DOUBLE_EQ(p.preview.position().MaxTravel.X, 3);
    EXPECT_DOUBLE_EQ(p.preview.position().MaxTravel.Y, 3);
    EXPECT_DOUBLE_EQ(p.preview.position().MinCut.X, 2); // cutting below Z 0
    RecordingCanvas canvas;
    PreviewSettings settings;
    settings.gridLines = false;
    ASSERT_TRUE(p.preview.Draw(lines, p.units, settings, canvas, 400, 300));
    const auto& pv = p.preview;
    // Builds each expected line entry through the preview's own pixel mapping, so the test does
    // not depend on scale or margins.
    auto at = [&](double x, double y, PreviewColour c) {
        return QString("line %1 %2 %3").arg(pv.pixelX(x)).arg(pv.pixelY(y)).arg(c, 6, 16, QChar('0'));
    };
    // The modal lines "X2 Y0" and "Y1" are drawn as cuts.
    const QStringList lineOps = canvas.only("line");
    ASSERT_EQ(lineOps.size(), 3) << canvas.ops.join('\n').toStdString();
    EXPECT_EQ(lineOps[0], at(0, 0, 0x0000FF)); // G1 Z-0.1 stays on the point
    EXPECT_EQ(lineOps[1], at(2, 0, 0x0000FF));
    EXPECT_EQ(lineOps[2], at(2, 1, 0x0000FF));
    // Rapids before the job's start line only move the pen.
    EXPECT_EQ(canvas.ops.back(), QString("move %1 %2").arg(pv.pixelX(2)).arg(pv.pixelY(3)));
    // Clockwise from 180 to 90 degrees, counter-clockwise from 0 to 90.
    EXPECT_EQ(canvas.only("arc"), (QStringList{"arc 180 -90", "arc 0 90"}));
    // Every drawn point lies inside the picture.
    for (const QString& op : lineOps) {
        const QStringList f = op.split(' ');
        EXPECT_GE(f[1].toDouble(), 0);
        EXPECT_LE(f[1].toDouble(), 400);
        EXPECT_GE(f[2].toDouble(), 0);
        EXPECT_LE(f[2].toDouble(), 300);
    }
}

TEST(FilePreviewDrawing, LongFilesAreReadInWindows) {
    QStringList lines;
    // X cycles from 0 to 99 and Y steps up every 1000 lines, so the last line has Y 44 and every
    // one of the 45000 lines is drawn.
    for (int i = 0; i < 45000; ++i)
        lines << QString("G1 X%1 Y%2").arg(i % 100).arg(i / 1000);
    Parsed p;
    ASSERT_TRUE(p.parse(lines));
    EXPECT_DOUBLE_EQ(p.preview.position().MaxTravel.Y, 44);
    RecordingCanvas canvas;
    PreviewSettings settings;
    settings.gridLines = false;
    ASSERT_TRUE(p.preview.Draw(lines, p.units, settings, canvas, 400, 300));
    EXPECT_EQ(canvas.only("line").size(), 45000);
}

TEST(FileLoading, PathsAreTestedForExistenceAndWholeExtensions) {
    QTemporaryDir dir;
    auto make = [&](const QString& name) {
        QFile f(dir.filePath(name));
        f.open(QIODevice::WriteOnly);
        return dir.filePath(name);
    };
    // Only an empty path gives None; a folder counts as Missing, the same as an absent file.
    EXPECT_EQ(ClassifyLoadPath(""), LoadKind::None);
    EXPECT_EQ(ClassifyLoadPath(dir.filePath("gone.tap")), LoadKind::Missing);
    EXPECT_EQ(ClassifyLoadPath(dir.path()), LoadKind::Missing);
    // Extensions compare without regard to case, and only whole extensions count, so .bm and .pngx
    // fall back to G-code.
    EXPECT_EQ(ClassifyLoadPath(make("a.TAP")), LoadKind::GCode);
    EXPECT_EQ(ClassifyLoadPath(make("photo.PNG")), LoadKind::Picture);
    EXPECT_EQ(ClassifyLoadPath(make("photo.JPeg")), LoadKind::Picture);
    EXPECT_EQ(ClassifyLoadPath(make("odd.bm")), LoadKind::GCode);
    EXPECT_EQ(ClassifyLoadPath(make("odd.pngx")), LoadKind::GCode);
    // A short relative name that exists loads too.
    QDir::setCurrent(dir.path());
    make("a.nc");
    EXPECT_EQ(ClassifyLoadPath("a.nc"), LoadKind::GCode);
}

} // namespace
} // namespace millora
