// Pictures to raster-laser jobs: the serial controller's raster text, the USB
// controller's G1.8 program, and a raster text read back.
#include "laser_image.h"

#include "../common/QStringPrinter.h"
#include "../common/SeparatorScope.h"

#include "canon_run.h"

#include <gtest/gtest.h>

using namespace millora::laser;

namespace {

// Black, white, red and a dark blue-grey: greys 0, 255, 76 and 18.
QImage TwoByTwo() {
    // Pixel (x, y): the top row is black then white, the bottom row red then the dark blue-grey.
    QImage p(2, 2, QImage::Format_RGB888);
    p.setPixel(0, 0, qRgb(0, 0, 0));
    p.setPixel(1, 0, qRgb(255, 255, 255));
    p.setPixel(0, 1, qRgb(255, 0, 0));
    p.setPixel(1, 1, qRgb(10, 20, 30));
    return p;
}

QImage Filled(int w, int h, QRgb colour) {
    QImage p(w, h, QImage::Format_RGB888);
    p.fill(colour);
    return p;
}

// A failed MakeRasterText is reported as a test failure but the job is still returned, so callers
// go on with an empty result.
TRasterJob Raster(const QImage& picture, const TRasterSettings& settings = {}) {
    TRasterJob job;
    QString error;
    EXPECT_TRUE(MakeRasterText(picture, settings, job, error)) << error.toStdString();
    return job;
}

TEST(LaserImage, SizesInInchesAndDotsPerInch) {
    // Input 200 x 100 pixels at 0.005 inch each is 1.0 x 0.5 inches; output 100 x 50 is 0.5 wide;
    // 1 / 0.005 gives 200 dots per inch.
    const TLaserSizes s = ComputeSizes({200, 100}, {100, 50}, 0.005);
    EXPECT_DOUBLE_EQ(s.inchWidth, 1.0);
    EXPECT_DOUBLE_EQ(s.inchHeight, 0.5);
    EXPECT_DOUBLE_EQ(s.dotsPerInch, 200);
    EXPECT_DOUBLE_EQ(s.inchWidthOut, 0.5);
    EXPECT_DOUBLE_EQ(s.dotsPerInchOut, 200);
    EXPECT_DOUBLE_EQ(s.stepsPerPixel, 8);
    // A pitch of 0 yields 0 dots per inch instead of dividing by zero.
    EXPECT_EQ(ComputeSizes({200, 100}, {200, 100}, 0).dotsPerInch, 0); // never divided by 0
}

TEST(LaserImage, TwoByTwoRasterText) {
    // The desktop separator is a comma for this scope, yet every number in the job must use a dot.
    SeparatorScope comma(u','); // the job is read by a controller: "." always
    const TRasterJob job = Raster(TwoByTwo());
    const QStringList expected{
        "($DLWarning: Laser file! Wear eye protection when running this file!)",
        "$BVV1=2",
        "$BVV2=2",
        "$BVV3=8.0000000",
        "$BVV4=0.000",
        "$BVV5=60",
        "$BVV6=0.0050000",
        "$BVV7=150",
        "",
        "( Laser engraving occurs from the XY start position, )",
        "",
        "( and DIZ moves toward front of DIZ 1 pixel at a time )",
        "",
        "( Completing the final pixel at the front right most position of the image )",
        "",
        "( Laser engraving will start at runtime XY location, )",
        "",
        "( and X-Axis whitespace margins will be right of start point )",
        "",
        "$BAN",
        "G91G20 F60",
        // 255 - grey + 1.5, truncated: 256 clamps to FF, 1.5 to 01, 180.5 to B4, 238.5 to EE.
        "$BH102FF01",
        "$BH002B4EE",
    };
    // Each data line is $BH, then 1 on the first row and 0 on the second, then the pixel count and
    // each pixel value as two hex digits.
    EXPECT_EQ(job.lines, expected);
    // The histogram is indexed by grey level, one count per pixel.
    EXPECT_EQ(job.uniqueGreys, 4);
    EXPECT_EQ(job.histogram[0], 1);
    EXPECT_EQ(job.histogram[76], 1);
    EXPECT_EQ(job.histogram[18], 1);
    // The output picture stores 255 minus the written value: red's B4 is 180, so its red channel
    // is 75.
    EXPECT_EQ(qRed(job.output.pixel(0, 1)), 255 - 0xB4);

    TRasterJob none;
    QString error;
    // An empty picture is refused with a message, not turned into an empty job.
    EXPECT_FALSE(MakeRasterText(QImage(), {}, none, error));
    EXPECT_EQ(error, "No source image currently selected");
}

TEST(LaserImage, FeedPowerValueRoundsHalvesToEven) {
    struct {
        int feed;
        const char* line;
    } cases[] = {{60, "$BVV7=150"}, {1, "$BVV7=2"}, {3, "$BVV7=8"}, {61, "$BVV7=152"}, {63, "$BVV7=158"}};
    for (const auto& c : cases) {
        TRasterSettings s;
        s.feedrate = c.feed;
        // Index 7 is the $BVV7 line, after the warning line and $BVV1 to $BVV6.
        EXPECT_EQ(Raster(TwoByTwo(), s).lines.at(7), c.line) << c.feed;
    }
}

// Each value is 255 minus grey plus k, truncated and then held within lo and hi; k is 1.5 without
// a start move, otherwise it depends on feed and pitch as each case name shows.
TEST(LaserImage, SinglePixelValues) {
    struct Case {
        const char* what;
        QRgb colour;
        int feed;
        double dY;
        bool start;
        int lo, hi;
        const char* line;
    } cases[] = {
        {"black, k 1.5, clamped", qRgb(0, 0, 0), 60, 0.005, false, 0x00, 0xFF, "$BH101FF"},
        {"white, k 1.5", qRgb(255, 255, 255), 60, 0.005, false, 0x00, 0xFF, "$BH10101"},
        {"white under the range", qRgb(255, 255, 255), 60, 0.005, false, 0x10, 0xE0, "$BH10110"},
        {"black over the range", qRgb(0, 0, 0), 60, 0.005, false, 0x10, 0xE0, "$BH101E0"},
        {"start move, fine pitch: k (60 - 50) / 2", qRgb(255, 255, 255), 60, 0.005, true, 0, 0xFF,
         "$BH10105"},
        {"start move, pitch 0.06: k (60 - 40) / 2", qRgb(255, 255, 255), 60, 0.06, true, 0, 0xFF, "$BH1010A"},
        {"start move, coarse pitch: k 60 / 40", qRgb(255, 255, 255), 60, 0.07, true, 0, 0xFF, "$BH10101"},
        {"negative k clamps at the low end", qRgb(255, 255, 255), 40, 0.005, true, 0, 0xFF, "$BH10100"},
        {"mid grey: 128.5 truncated", qRgb(128, 128, 128), 60, 0.005, false, 0, 0xFF, "$BH10180"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TRasterSettings s;
        s.feedrate = c.feed;
        s.dyPixelSpacing = c.dY;
        s.start.enabled = c.start;
        s.lo = c.lo;
        s.hi = c.hi;
        // A 1 x 1 picture has one data line, the last line of the job.
        EXPECT_EQ(Raster(Filled(1, 1, c.colour), s).lines.last(), c.line);
    }
}

TEST(LaserImage, RowsAreCutIntoChunksOfTwenty) {
    // A 45-pixel row is cut 20 + 20 + 5, so two rows give six data lines.
    const QStringList lines = Raster(Filled(45, 2, qRgb(255, 255, 255))).lines;
    const QStringList data = lines.filter("$BH");
    ASSERT_EQ(data.size(), 6);
    // 14 hex is a count of 20, and white is written 01 each.
    EXPECT_EQ(data[0], "$BH114" + QString("01").repeated(20));
    EXPECT_EQ(data[1], "$BH114" + QString("01").repeated(20));
    EXPECT_EQ(data[2], "$BH105" + QString("01").repeated(5));
    // The second row's lines carry 0 instead of 1 after $BH.
    EXPECT_TRUE(data[3].startsWith("$BH014"));
    EXPECT_TRUE(data[5].startsWith("$BH005"));
}

TEST(LaserImage, StartMoveWithDotNumbers) {
    SeparatorScope comma(u',');
    double x = 0, y = 0;
    ASSERT_TRUE(ComputeStart(TStartCorner::TopRight, 60, 200, 1.0, 0.5, x, y));
    // Y is the full 0.5 height for the top right corner.
    EXPECT_DOUBLE_EQ(x, -0.75); // margin round(150) / 200
    EXPECT_DOUBLE_EQ(y, 0.5);
    ASSERT_TRUE(ComputeStart(TStartCorner::Centre, 60, 200, 1.0, 0.5, x, y));
    // The centre start adds half the 1.0 width to the 0.75 margin, giving -1.25, and Y is half the
    // height, 0.25.
    EXPECT_DOUBLE_EQ(x, -1.25);
    EXPECT_DOUBLE_EQ(y, 0.25);
    // With 0 dots per inch no start can be worked out, so the call fails.
    EXPECT_FALSE(ComputeStart(TStartCorner::TopLeft, 60, 0, 1.0, 0.5, x, y));

    TRasterSettings s;
    s.start = {true, TMoveType::Absolute, TStartCorner::TopRight, -0.75, 0.5};
    QStringList lines = Raster(TwoByTwo(), s).lines;
    EXPECT_TRUE(lines.contains("( Attempting to set image Top Right of start point. )"));
    EXPECT_TRUE(lines.contains("G90G20 F100 G01 X-0.75 Y0.5"));
    // The start move comes directly before $BAN.
    EXPECT_EQ(lines.indexOf("$BAN"), lines.indexOf("G90G20 F100 G01 X-0.75 Y0.5") + 1);

    s.start = {true, TMoveType::Override, TStartCorner::TopRight, 1.5, -2};
    lines = Raster(TwoByTwo(), s).lines;
    EXPECT_TRUE(lines.contains("( DIZ Start Movement will be directly to Entered Position : X 1.5 Y -2. )"));
    // An override start has no G90 or G91, only G20 and the entered position.
    EXPECT_TRUE(lines.contains("G20 F100 G01 X1.5 Y-2"));
}

TEST(LaserImage, UsbProgramWithTheImageTraverse) {
    // Even under a comma locale the program must carry dots.
    SeparatorScope comma(u',');
    const TLaserSizes sizes = ComputeSizes({200, 100}, {200, 100}, 0.005);
    QStringList lines;
    QString error;
    ASSERT_TRUE(MakeUsbProgram("/data/newpicture.bmp", sizes, 60, lines, error));
    // G1.8 takes the width as X, minus the height as Y, dots per inch as D and the 0.750 margin as
    // R.
    const QStringList expected{
        "($DLWarning: Laser file! Wear eye protection when running this file!)",
        "G90",
        "G20",
        "F60",
        "G1 X0.0 Y0.0",
        "(fil: /data/newpicture.bmp)",
        "G1.8 X1.000 Y-0.500 F60 Q500 D200.000 R00.750",
        "G0 X0.0 Y0.0 Z0.0",
        "(Turn Laser Off)",
        "M65 P2",
        "M02",
    };
    EXPECT_EQ(lines, expected);

    // A pitch of 0 leaves no dots per inch: refused, not divided by.
    lines.clear();
    // Nothing is appended on failure and an error message is set.
    EXPECT_FALSE(MakeUsbProgram("/data/p.bmp", ComputeSizes({200, 100}, {200, 100}, 0), 60, lines, error));
    EXPECT_TRUE(lines.isEmpty());
    EXPECT_FALSE(error.isEmpty());
}

TEST(LaserImage, InterpreterRunsTheUsbProgram) {
    QStringList lines;
    QString error;
    ASSERT_TRUE(MakeUsbProgram("/data/newpicture.bmp", ComputeSizes({200, 100}, {200, 100}, 0.005), 60, lines,
                               error));
    diz::TCanonRun run;
    int failed = -1;
    // The program is joined into one text and run as UTF-16; 0 means it ran, and failed stays 0.
    EXPECT_EQ(run.Program(lines.join('\n').toStdU16String(), failed), 0);
    EXPECT_EQ(failed, 0);
    bool traverse = false, fileName = false;
    for (const std::string& l : run.Nml.Lines) {
        if (l.rfind("TRAVERSE_IMAGE", 0) == 0) {
            traverse = true;
            // 1 x 0.5 inches, 200 dots per unit, margin 0.75.
            EXPECT_NE(l.find("25.4000 -12.7000"), std::string::npos) << l;
            EXPECT_NE(l.find("200.0000 0.7500"), std::string::npos) << l;
        }
        if (l.find("SET_FILE_NAME") != std::string::npos &&
            l.find("/data/newpicture.bmp") != std::string::npos)
            fileName = true;
    }
    EXPECT_TRUE(traverse);
    EXPECT_TRUE(fileName);
}

TEST(LaserImage, RasterTextReadsBack) {
    QStringList errors;
    const QImage back = LaserImageToBitmap(Raster(TwoByTwo()).lines, errors);
    ASSERT_EQ(back.size(), QSize(2, 2));
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0));
    // Read back as 255 minus each written value: FF gives 0, 01 gives 254, B4 gives 75 and EE
    // gives 17.
    EXPECT_EQ(back.pixel(1, 0), qRgb(254, 254, 254));
    EXPECT_EQ(back.pixel(0, 1), qRgb(75, 75, 75));
    EXPECT_EQ(back.pixel(1, 1), qRgb(17, 17, 17));

    // Every pixel of every chunk, over rows cut into several lines.
    QImage wide(45, 3, QImage::Format_RGB888);
    // Red climbs 5 per column and green 80 per row, so every pixel of the three 20, 20 and 5
    // chunks differs from its neighbours.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 45; ++x)
            wide.setPixel(x, y, qRgb(x * 5, y * 80, 0));
    const TRasterJob job = Raster(wide);
    const QImage wideBack = LaserImageToBitmap(job.lines, errors);
    ASSERT_EQ(wideBack.size(), QSize(45, 3));
    EXPECT_TRUE(errors.isEmpty());
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 45; ++x)
            ASSERT_EQ(wideBack.pixel(x, y), job.output.pixel(x, y)) << x << "," << y;
}

TEST(LaserImage, UnreadableRasterLines) {
    QStringList lines = Raster(TwoByTwo()).lines;
    // Index 21 is the first row's data line; ZZ is not hex.
    lines[21] = "$BH102FFZZ";
    lines.append("$BH1020101"); // a third row in a two-row picture
    QStringList errors;
    const QImage back = LaserImageToBitmap(lines, errors);
    ASSERT_EQ(back.size(), QSize(2, 2));
    // One error per bad line, numbered by its index in the list.
    ASSERT_EQ(errors.size(), 2);
    EXPECT_TRUE(errors[0].startsWith("File Line #21 err during LaserImageToBitmap : "))
        << errors[0].toStdString();
    EXPECT_TRUE(errors[1].startsWith("File Line #23 err during LaserImageToBitmap : "))
        << errors[1].toStdString();
    // Pixel (0, 0) comes from the FF before the bad digits, so reading stops only at the fault.
    EXPECT_EQ(back.pixel(0, 0), qRgb(0, 0, 0)); // the line is read up to its fault
    EXPECT_EQ(back.pixel(1, 1), qRgb(17, 17, 17));

    // The first 21 lines hold no data line, and the result is a null image.
    EXPECT_TRUE(LaserImageToBitmap(lines.mid(0, 21), errors).isNull()); // too short
    // Replaces the $BVV3 header line, after which nothing is read back.
    lines[3] = "G1 X1";
    EXPECT_TRUE(LaserImageToBitmap(lines, errors).isNull());
}

TEST(LaserImage, RotationAndFlip) {
    QImage p(3, 2, QImage::Format_RGB888);
    p.fill(Qt::white);
    p.setPixel(0, 0, qRgb(0, 0, 0)); // marks the top left corner
    struct {
        int type;
        QSize size;
        QPoint mark;
    } cases[] = {
        {0, {3, 2}, {0, 0}}, {1, {2, 3}, {1, 0}}, {2, {3, 2}, {2, 1}}, {3, {2, 3}, {0, 2}},
        {4, {3, 2}, {2, 0}}, {5, {2, 3}, {0, 0}}, {6, {3, 2}, {0, 1}}, {7, {2, 3}, {1, 2}},
    };
    for (const auto& c : cases) {
        // Types 0 to 3 turn the picture 0, 90, 180 and 270 degrees clockwise; 4 to 7 are mirrored
        // forms, and odd types swap width and height.
        const QImage r = RotateFlip(p, c.type);
        ASSERT_EQ(r.size(), c.size) << c.type;
        EXPECT_EQ(r.pixel(c.mark), qRgb(0, 0, 0)) << c.type;
    }
    const QImage scaled = ScalePicture(p, 2.5, 1); // 7.5 x 5 rounds to 8 x 5, then a quarter turn
    EXPECT_EQ(scaled.size(), QSize(5, 8));
    // A zero scale gives a null image, not an empty-sized one.
    EXPECT_TRUE(ScalePicture(p, 0, 0).isNull());
}

TEST(LaserImage, GreyLevels) {
    // The weights 0.299, 0.587 and 0.114 times 255, rounded to the nearest whole grey.
    EXPECT_EQ(GreyOf(qRgb(255, 0, 0)), 76);  // 76.245
    EXPECT_EQ(GreyOf(qRgb(0, 255, 0)), 150); // 149.685
    EXPECT_EQ(GreyOf(qRgb(0, 0, 255)), 29);  // 29.07
    const QImage g = ToGrey(TwoByTwo());
    EXPECT_EQ(g.pixel(0, 1), qRgb(76, 76, 76));
}

} // namespace
