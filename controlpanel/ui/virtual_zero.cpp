/*
 * Plans the five virtual-zero collection points from the file's header size and its travel and cut
 * extents. It judges whether stored readings fit a plan, reads and writes the readings file, and
 * rebuilds a motion line for the probed surface. Extents count as known only when both bounds have
 * moved off their NoValue starting values.
 */
#include "virtual_zero.h"

#include "common/core/StringUtilities.h"

#include <QFile>
#include <QSaveFile>
#include <QTextStream>

#include <cmath>

namespace millora {
namespace {

bool known(double lo, double hi) {
    // Minimum bounds start at NoValue and maximum bounds at -NoValue.
    return hi != -NoValue && lo != NoValue;
}

} // namespace

// Each point is the previous one plus its offset; the first is start plus offsets[0].
std::array<TXyza, 5> VirtualPlan::points() const {
    std::array<TXyza, 5> p{};
    TXyza at = start;
    for (int k = 0; k < 5; ++k) {
        at.X += offsets[k][0];
        at.Y += offsets[k][1];
        p[k] = at;
    }
    return p;
}

VirtualPlan PlanVirtualPoints(const VirtualPlanInput& in) {
    VirtualPlan plan;
    // The header size is kept unless the travel extent is positive and the header is 0 or more
    // than 1.25 times it; header width 20 with travel 10 gives 10.
    double width = in.headerWidth, height = in.headerHeight;
    const double xExtent = in.maxTravel.X - in.minTravel.X;
    const double yExtent = in.maxTravel.Y - in.minTravel.Y;
    if (in.minTravel.X < NoValue && in.maxTravel.X > -NoValue && xExtent > 0 &&
        (width == 0 || width > 1.25 * xExtent))
        width = xExtent;
    if (in.minTravel.Y < NoValue && in.maxTravel.Y > -NoValue && yExtent > 0 &&
        (height == 0 || height > 1.25 * yExtent))
        height = yExtent;
    const bool anyExtent = known(in.minCut.X, in.maxCut.X) || known(in.minCut.Y, in.maxCut.Y) ||
                           known(in.minTravel.X, in.maxTravel.X) || known(in.minTravel.Y, in.maxTravel.Y);
    // Returns ok false.
    if (!anyExtent && !(in.headerWidth != 0 && in.headerHeight != 0)) return plan;

    plan.start.Z = in.startZ;
    const auto area = static_cast<CollectionArea>(in.area);
    if (area == CollectionArea::Deck) {
        width = 5.46341 * in.unitConversion;
        height = 10.5 * in.unitConversion;
    } else if (area == CollectionArea::CutArea) {
        // Cut extents are used unless they are unknown and travel is known; the start is the
        // matching minimum.
        const bool cutX = known(in.minCut.X, in.maxCut.X), cutY = known(in.minCut.Y, in.maxCut.Y);
        width = !cutX && known(in.minTravel.X, in.maxTravel.X) ? xExtent : in.maxCut.X - in.minCut.X;
        height = !cutY && known(in.minTravel.Y, in.maxTravel.Y) ? yExtent : in.maxCut.Y - in.minCut.Y;
        plan.start.X = cutX ? in.minCut.X : in.minTravel.X;
        plan.start.Y = cutY ? in.minCut.Y : in.minTravel.Y;
    }
    double b = in.border;
    // Example: width 20, height 10, border 2: 10 > 4 and 5 > 4 leave 16 by 6. With border 3, 5 > 6
    // fails, so the border becomes 0 and the size stays.
    if (width / 2 > 2 * b && height / 2 > 2 * b) {
        const double d = 2 * b;
        if (width > d && height > d) {
            width -= d;
            height -= d;
        }
    } else {
        b = 0;
    }
    const double w = width, h = height;
    TXy first{0, 0};
    // Only the material area moves the first point from start, by zero location. Example w 16, h
    // 6, b 2, location 0: points (2,2), (18,2), (18,8), (2,8), (10,5) from start.
    if (area == CollectionArea::Material) {
        switch (in.zeroLocation) {
        case 0:
            first = {b, b};
            break;
        case 1:
            first = {-w - b, b};
            break;
        case 2:
            first = {-w - b, -h - b};
            break;
        case 3:
            first = {b, -h - b};
            break;
        default:
            first = {-w / 2, -h / 2};
            break;
        }
    }
    plan.offsets = {first, TXy{w, 0}, TXy{0, h}, TXy{-w, 0}, TXy{w / 2, -h / 2}};
    plan.width = w;
    plan.height = h;
    plan.border = b;
    plan.ok = true;
    return plan;
}

bool StoredReadingsFit(const TVirtualAxes& stored, double width, double height) {
    // dx spans points 0 and 1, dy spans points 0 and 3; width 10 accepts dx from about 8.33 to 12.
    const double dx = std::fabs(stored[0].X - stored[1].X);
    const double dy = std::fabs(stored[3].Y - stored[0].Y);
    return width / 1.2 <= dx && dx <= 1.2 * width && height / 1.2 <= dy && dy <= 1.2 * height;
}

std::optional<TVirtualAxes> ReadVirtualReadings(const QString& path, const TQZV& units) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return std::nullopt;
    TVirtualAxes points{};
    int count = 0;
    QTextStream in(&file);
    // Only the five points are read, however long the file is.
    while (count < 5 && !in.atEnd()) {
        // Each line is read up to 4096 characters and blank lines are skipped, so they do not
        // count toward the five.
        const QString line = in.readLine(4096).trimmed();
        if (line.isEmpty()) continue;
        points[count++] = units.getGCode(line);
    }
    if (count < 5) return std::nullopt;
    return points;
}

bool WriteVirtualReadings(const QString& path, const TVirtualAxes& points, const TQZV& units) {
    // QSaveFile replaces the file only when commit succeeds, so a failed write leaves the old
    // readings.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    QTextStream out(&file);
    for (const TXyza& p : points)
        out << units.FormatXyza(p, false) << "\n";
    out.flush();
    return file.commit();
}

QString VirtualLine(const VirtualLineInput& in) {
    // Codes outside 0 to 3 return the loaded text as it was.
    if (in.g < 0 || in.g > 3) return in.loadedText;
    // QString::number(in.g) adds one digit, so the code is written G00 to G03.
    QString text = QStringLiteral("G0") + QString::number(in.g);
    if (in.hasX) text += QStringLiteral(" X") + FloatToDotText(in.x);
    if (in.hasY) text += QStringLiteral(" Y") + FloatToDotText(in.y);
    if (in.g == 2 || in.g == 3)
        text += QStringLiteral(" I") + FloatToDotText(in.i) + QStringLiteral(" J") + FloatToDotText(in.j);
    else if (in.hasZ)
        text += QStringLiteral(" Z") + FloatToDotText(in.z + in.zShift);
    const QString origin = QStringLiteral("X0.0000 Y0.0000");
    // Only above Z 0 (before the shift) and only when the loaded text did not already hold that
    // pair: the pair is removed with its leading space, then without it.
    if (text.contains(origin) && in.z > 0 && !in.loadedText.contains(origin)) {
        text.remove(QStringLiteral(" ") + origin);
        text.remove(origin);
    }
    return text;
}

} // namespace millora
