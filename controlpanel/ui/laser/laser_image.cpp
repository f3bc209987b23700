/*
 * Turns a picture into raster-laser jobs and reads such jobs back. ComputeSizes derives inch sizes
 * and dots per inch from the pixel spacing; ScalePicture resizes and then calls RotateFlip.
 * MakeRasterText greys the resized picture with ToGrey, writes the "$BVV" header, comment lines
 * and optional start move, then one hex power value per pixel in "$BH" lines whose head digit
 * alternates by row. MakeUsbProgram builds its program from the sizes alone, and
 * LaserImageToBitmap rebuilds a picture from "$BH" lines, using that alternating digit to find row
 * breaks.
 */
#include "laser_image.h"

#include "common/core/StringUtilities.h"

#include <QTransform>

#include <algorithm>
#include <cmath>

namespace millora::laser {

namespace {

// Nearest integer, halves to the even neighbour.
double RoundHalfEven(double v) {
    // std::nearbyint follows the current floating-point rounding mode; under the default mode 50.5
    // gives 50 and 51.5 gives 52.
    return std::nearbyint(v);
}

QString Hex2(int v) {
    // Only the low byte is used, always as two uppercase digits: 20 gives "14", 255 gives "FF".
    return QString::asprintf("%02X", v & 0xFF);
}

// Grey levels stay well inside a 24-bit picture's pixels.
constexpr int kMaxSide = 20000;

} // namespace

TLaserSizes ComputeSizes(QSize loaded, QSize resized, double dyPixelSpacing) {
    TLaserSizes s;
    s.pixelWidth = loaded.width();
    s.pixelHeight = loaded.height();
    s.pixelWidthOut = resized.width();
    s.pixelHeightOut = resized.height();
    s.dyPixelSpacing = dyPixelSpacing;
    // Spacing times 12 over 0.0075: a 0.005 inch spacing gives 8 steps per pixel.
    s.stepsPerPixel = dyPixelSpacing * 12 / 0.0075;
    s.inchWidth = s.pixelWidth * dyPixelSpacing;
    s.inchHeight = s.pixelHeight * dyPixelSpacing;
    s.inchWidthOut = s.pixelWidthOut * dyPixelSpacing;
    s.inchHeightOut = s.pixelHeightOut * dyPixelSpacing;
    // This equals 1 / spacing when defined, e.g. 200 for 0.005; an empty picture or zero spacing
    // gives 0, which MakeUsbProgram refuses.
    s.dotsPerInch = s.inchWidth > 0 ? s.pixelWidth / s.inchWidth : 0;
    s.dotsPerInchOut = s.inchWidthOut > 0 ? s.pixelWidthOut / s.inchWidthOut : 0;
    return s;
}

// QString::asprintf formats in the C locale: always ".".
QString Fixed7Text(double value) {
    // 8 gives "8.0000000", 0.005 gives "0.0050000".
    return QString::asprintf("%06.7f", value);
}

QString InchText(double value) {
    // 1.5 gives "1.500".
    return QString::asprintf("%.3f", value);
}

QImage RotateFlip(const QImage& picture, int rotateFlip) {
    // A null picture or an index outside 1 to 7 is returned unchanged.
    if (picture.isNull() || rotateFlip <= 0 || rotateFlip > 7) return picture;
    QImage out = picture;
    // Index mod 4 gives the quarter turns, so 5 turns like 1; index 6 is a half turn followed by
    // the mirror.
    const int quarters = rotateFlip % 4;
    if (quarters != 0) out = out.transformed(QTransform().rotate(90.0 * quarters));
    // mirrored(true, false) swaps left and right, applied after the turn.
    if (rotateFlip >= 4) out = out.mirrored(true, false);
    return out;
}

QImage ScalePicture(const QImage& loaded, double r, int rotateFlip) {
    // The !(r > 0) form also rejects NaN.
    if (loaded.isNull() || !(r > 0)) return {};
    // Sizes are rounded half to even: a 101-pixel side at r 0.5 becomes 50.
    const double w = RoundHalfEven(loaded.width() * r);
    const double h = RoundHalfEven(loaded.height() * r);
    // A side above kMaxSide also gives a null picture.
    if (w < 1 || h < 1 || w > kMaxSide || h > kMaxSide) return {};
    // The picture is converted to 24-bit RGB first, then stretched to exactly w by h ignoring
    // aspect; the turn comes afterwards, so odd quarter turns swap the result's width and height.
    const QImage stretched = loaded.convertToFormat(QImage::Format_RGB888)
                                 .scaled(int(w), int(h), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return RotateFlip(stretched, rotateFlip);
}

int GreyOf(QRgb pixel) {
    // The weights sum to 1, so the result stays within 0 to 255: white gives 255, black 0.
    return int(RoundHalfEven(0.299 * qRed(pixel) + 0.587 * qGreen(pixel) + 0.114 * qBlue(pixel)));
}

QImage ToGrey(const QImage& picture) {
    if (picture.isNull()) return {};
    // Converting to RGB888 first lets indexed or alpha pictures be rewritten pixel by pixel; all
    // three channels then hold the grey, so readers may take qRed alone.
    QImage out = picture.convertToFormat(QImage::Format_RGB888);
    for (int y = 0; y < out.height(); ++y)
        for (int x = 0; x < out.width(); ++x) {
            const int g = GreyOf(out.pixel(x, y));
            out.setPixel(x, y, qRgb(g, g, g));
        }
    return out;
}

bool ComputeStart(TStartCorner corner, int feedrate, double dotsPerInch, double inchWidth, double inchHeight,
                  double& x, double& y) {
    // The !(x > 0) form also rejects NaN; x and y are then left untouched.
    if (!(dotsPerInch > 0)) return false;
    // Margin in inches: feed 60 gives round(150) = 150 dots, and at 200 dots per inch m = 0.75;
    // MakeUsbProgram's R uses the same quotient unrounded.
    const double m = RoundHalfEven(feedrate / 40.0 * 100) / dotsPerInch;
    // x is -m for the right corners, minus the full width for the left ones and half of it for
    // Centre; y is the height for top corners, half of it for Centre and 0 for bottom corners.
    switch (corner) {
    case TStartCorner::TopRight:
        x = -m;
        y = inchHeight;
        break;
    case TStartCorner::TopLeft:
        x = -inchWidth - m;
        y = inchHeight;
        break;
    case TStartCorner::BottomLeft:
        x = -inchWidth - m;
        y = 0;
        break;
    case TStartCorner::BottomRight:
        x = -m;
        y = 0;
        break;
    case TStartCorner::Centre:
        x = -inchWidth / 2 - m;
        y = inchHeight / 2;
        break;
    }
    return true;
}

bool ReadPowerLevel(const QString& text, int& level) {
    bool ok = false;
    // Base 16 after trimming, so "7f" and "7F" both give 127; "100" (256) or a negative value is
    // refused and level keeps its old value.
    const int v = text.trimmed().toInt(&ok, 16);
    if (!ok || v < 0 || v > 0xFF) return false;
    level = v;
    return true;
}

namespace {

void AppendWithBlank(QStringList& lines, std::initializer_list<const char*> comments) {
    for (const char* c : comments) {
        lines << QString::fromLatin1(c) << QString();
    }
}

void AppendStartComments(QStringList& lines, const TStartMove& start) {
    static const char* kLeftSide = "( Left Side of Engraved Image will be aligned with the start point. )";
    static const char* kRightSide = "( Right Side of Engraved Image will be aligned with the start point. )";
    static const char* kRearY = "( DIZ Router will move: Rear Y direction: ImageHeight distance. )";
    static const char* kMargin = "( DIZ Router will move: Left X direction: margin size distance. )";
    static const char* kWidth =
        "( DIZ Router will move: Left X direction: ImageWidth less margin size distance. )";
    static const char* kCurrentY = "( DIZ Router will start at current Y Position. )";
    static const char* kAfterStart = "( Engraving will start after runtime start movement is completed. )";

    // Only Absolute names X0 Y0; Relative and Override both name the runtime start position.
    if (start.moveType == TMoveType::Absolute)
        AppendWithBlank(lines, {"( DIZ Start Movement Relative to X0 Y0. )"});
    else
        AppendWithBlank(lines, {"( DIZ Start Movement Relative to Runtime start position. )"});
    // Override skips the corner text and names the entered position instead.
    if (start.moveType == TMoveType::Override) {
        lines << QStringLiteral("( DIZ Start Movement will be directly to Entered Position : X ") +
                     FloatToGeneralDotText(start.x) + QStringLiteral(" Y ") + FloatToGeneralDotText(start.y) +
                     QStringLiteral(". )")
              << QString();
        AppendWithBlank(lines, {kAfterStart});
    } else {
        switch (start.corner) {
        case TStartCorner::TopRight:
            AppendWithBlank(lines, {"( Attempting to set image Top Right of start point. )", kLeftSide,
                                    kRearY, kMargin, kAfterStart});
            break;
        case TStartCorner::TopLeft:
            AppendWithBlank(lines, {"( Attempting to set image Top Left of start point. )", kRightSide,
                                    kRearY, kWidth, kAfterStart});
            break;
        case TStartCorner::BottomLeft:
            AppendWithBlank(lines, {"( Attempting to set image Bottom Left of start point. )", kRightSide,
                                    kWidth, kCurrentY, kAfterStart});
            break;
        case TStartCorner::BottomRight:
            AppendWithBlank(lines, {"( Attempting to set image Bottom Right of start point. )", kLeftSide,
                                    kMargin, kCurrentY, kAfterStart});
            break;
        case TStartCorner::Centre:
            AppendWithBlank(lines, {"( Attempting to center image by moving start point. )", kRearY, kMargin,
                                    kAfterStart});
            break;
        }
    }
    QString move;
    // Override sets neither G90 nor G91, so its line starts with "G20"; this move always runs at
    // F100, not at the job feed.
    if (start.moveType == TMoveType::Absolute) move = QStringLiteral("G90");
    if (start.moveType == TMoveType::Relative) move = QStringLiteral("G91");
    lines << move + QStringLiteral("G20 F100 G01 X") + FloatToGeneralDotText(start.x) + QStringLiteral(" Y") +
                 FloatToGeneralDotText(start.y);
}

} // namespace

bool MakeRasterText(const QImage& resized, const TRasterSettings& settings, TRasterJob& job, QString& error) {
    if (resized.isNull()) {
        error = kNoSourceImage;
        return false;
    }
    const int feed = settings.feedrate;
    const QString feedText = QString::number(feed);
    QStringList& lines = job.lines;
    // Lines are cleared first so a job can be filled again; the histogram is zeroed below for the
    // same reason.
    lines.clear();
    // Header values in order: width, height, steps per pixel, 0.000, feed, spacing, and round(feed
    // * 100 / 40), e.g. 150 for feed 60. LaserImageToBitmap reads the first two and expects "$B"
    // on the fourth line, which $BVV3 supplies.
    lines << kLaserWarning << QStringLiteral("$BVV1=") + QString::number(resized.width())
          << QStringLiteral("$BVV2=") + QString::number(resized.height())
          << QStringLiteral("$BVV3=") + Fixed7Text(settings.dyPixelSpacing * 12 / 0.0075)
          << QStringLiteral("$BVV4=0.000") << QStringLiteral("$BVV5=") + feedText
          << QStringLiteral("$BVV6=") + Fixed7Text(settings.dyPixelSpacing)
          << QStringLiteral("$BVV7=") + QString::number(qint64(RoundHalfEven(feed * 100.0 / 40)))
          << QString();
    AppendWithBlank(lines, {"( Laser engraving occurs from the XY start position, )",
                            "( and DIZ moves toward front of DIZ 1 pixel at a time )",
                            "( Completing the final pixel at the front right most position of the image )"});
    if (settings.start.enabled)
        AppendStartComments(lines, settings.start);
    else
        AppendWithBlank(lines, {"( Laser engraving will start at runtime XY location, )",
                                "( and X-Axis whitespace margins will be right of start point )"});
    // The engraving then runs relative (G91) in inches (G20) at the job feed.
    lines << QStringLiteral("$BAN") << QStringLiteral("G91G20 F") + feedText;

    // k is added to the inverted grey: feed / 40 by default (1.5 at feed 60); with a start move, a
    // spacing of exactly 0.06 gives (feed - 40) / 2 and a smaller one (feed - 50) / 2 (5 at feed
    // 60), while a larger spacing keeps feed / 40.
    double k = feed / 40.0;
    if (settings.start.enabled) {
        if (settings.dyPixelSpacing == 0.06)
            k = (feed - 40) / 2.0;
        else if (settings.dyPixelSpacing < 0.06)
            k = (feed - 50) / 2.0;
    }

    job.histogram.fill(0);
    const QImage grey = ToGrey(resized);
    job.output = QImage(grey.size(), QImage::Format_RGB888);
    for (int y = 0; y < grey.height(); ++y) {
        QString row;
        row.reserve(grey.width() * 2);
        for (int x = 0; x < grey.width(); ++x) {
            const int g = qRed(grey.pixel(x, y));
            // The sum is truncated toward zero, then held within the power range: grey 200 with k
            // 1.5 gives 56.5, so 56, written "38". std::clamp requires lo not above hi.
            const int value = std::clamp(int(std::trunc(255 - g + k)), settings.lo, settings.hi);
            row += Hex2(value);
            // The histogram counts source grey levels, not written power values.
            ++job.histogram[static_cast<std::size_t>(g)];
            // The output shows 255 - value, so higher power looks darker; LaserImageToBitmap maps
            // values back the same way.
            const int burnt = 255 - value;
            job.output.setPixel(x, y, qRgb(burnt, burnt, burnt));
        }
        // Even rows use "$BH1" and odd rows "$BH0"; the reader starts a new row whenever this
        // digit changes, so all chunks of one row share it.
        const QString head = y % 2 == 0 ? QStringLiteral("$BH1") : QStringLiteral("$BH0");
        // Each chunk holds at most kChunkPixels pixels, preceded by its pixel count in hex: width
        // 45 gives counts "14", "14" and "05".
        for (int at = 0; at < grey.width(); at += kChunkPixels) {
            const int count = std::min(kChunkPixels, grey.width() - at);
            lines << head + Hex2(count) + row.mid(at * 2, count * 2);
        }
    }
    // The number of grey levels that occur at least once.
    job.uniqueGreys =
        int(std::count_if(job.histogram.begin(), job.histogram.end(), [](int n) { return n > 0; }));
    return true;
}

bool MakeUsbProgram(const QString& picturePath, const TLaserSizes& sizes, int feedrate, QStringList& lines,
                    QString& error) {
    if (!(sizes.dotsPerInch > 0) || !(sizes.dotsPerInchOut > 0)) {
        error = QStringLiteral("The picture has no dots per inch: set a pixel spacing above 0.");
        return false;
    }
    const QString feedText = QString::number(feedrate);
    // Feed 60 at 200 dots per inch gives 0.75, written "00.750".
    const double r = feedrate / 40.0 * 100 / sizes.dotsPerInch;
    // lines is replaced whole, and picturePath goes into the comment line as given.
    lines = {kLaserWarning,
             QStringLiteral("G90"),
             QStringLiteral("G20"),
             QStringLiteral("F") + feedText,
             QStringLiteral("G1 X0.0 Y0.0"),
             QStringLiteral("(fil: ") + picturePath + QStringLiteral(")"),
             QStringLiteral("G1.8 X") + InchText(sizes.inchWidthOut) + QStringLiteral(" Y-") +
                 InchText(sizes.inchHeightOut) + QStringLiteral(" F") + feedText + QStringLiteral(" Q500 D") +
                 InchText(sizes.dotsPerInchOut) + QStringLiteral(" R") +
                 QString::asprintf("%06.3f", r).trimmed(),
             QStringLiteral("G0 X0.0 Y0.0 Z0.0"),
             QStringLiteral("(Turn Laser Off)"),
             QStringLiteral("M65 P2"),
             QStringLiteral("M02")};
    return true;
}

QImage LaserImageToBitmap(const QStringList& lines, QStringList& errors) {
    // At least 22 lines are needed, with "$B" on the fourth, which holds $BVV3 in MakeRasterText's
    // output.
    if (lines.size() < 22 || !lines.at(3).contains(QStringLiteral("$B"))) return {};
    int width = -1, height = -1;
    for (const QString& raw : lines) {
        const QString line = raw.trimmed();
        bool ok = true;
        // Only the first $BVV1 and $BVV2 count; a non-numeric value makes the whole read return a
        // null picture.
        if (width < 0 && line.startsWith(QStringLiteral("$BVV1=")))
            width = line.mid(6).toInt(&ok);
        else if (height < 0 && line.startsWith(QStringLiteral("$BVV2=")))
            height = line.mid(6).toInt(&ok);
        if (!ok) return {};
    }
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide) return {};

    QImage picture(width, height, QImage::Format_RGB888);
    // Pixels that no line reaches stay white.
    picture.fill(Qt::white);
    int row = -1, column = 0;
    QChar direction;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines.at(i).trimmed();
        if (!line.startsWith(QStringLiteral("$BH0")) && !line.startsWith(QStringLiteral("$BH1"))) continue;
        // A change of the digit after "$BH" starts the next row at column 0; the first "$BH" line
        // always does, since direction starts null.
        if (line.at(3) != direction) {
            direction = line.at(3);
            ++row;
            column = 0;
        }
        // Data starts after the head and its two count digits; the data length, not the count,
        // decides how many pixels are set.
        const QString data = line.mid(6);
        QString problem;
        // An odd number of digits skips the whole line.
        if (data.size() % 2 != 0) problem = QStringLiteral("odd number of digits");
        // The loop stops at the first bad pair or the first pixel past the picture; pixels already
        // set from that line stay.
        for (int at = 0; problem.isEmpty() && at + 1 < data.size(); at += 2) {
            bool ok = false;
            const int u = data.mid(at, 2).toInt(&ok, 16);
            if (!ok)
                problem =
                    QStringLiteral("'") + data.mid(at, 2) + QStringLiteral("' is not a hexadecimal value");
            else if (row >= height || column >= width)
                problem = QStringLiteral("pixel outside the picture");
            else
                picture.setPixel(column++, row, qRgb(255 - u, 255 - u, 255 - u));
        }
        if (!problem.isEmpty())
            errors << QStringLiteral("File Line #") + QString::number(i) +
                          QStringLiteral(" err during LaserImageToBitmap : ") + problem;
    }
    return picture;
}

} // namespace millora::laser
