/*
 * Converts digitizer scan text into a binary STL surface. ScanToStl reads the lines and checks the
 * first one with IsDigitizerText. ReadScanGrid parses the "(x,y,z)" points into a grid of
 * millimetre heights. GridToStl emits an 80-byte header, a triangle count and two triangles per
 * grid cell. The bytes are saved beside the input under an .stl name. The outcome carries the
 * result kind, the failing line index and detail text, which ScanToStlMessage turns into operator
 * text.
 */
#include "common/core/ScanToStl.h"

#include "common/core/StringUtilities.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <bit>
#include <cstdint>

namespace {

constexpr double kMillimetresPerInch = 25.4;

struct TScanPoint {
    double X, Y, Z;
    int Line;
};

// Little-endian, lowest byte first: 2 becomes 02 00 00 00.
void AppendUInt32(QByteArray& out, std::uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((v >> (8 * i)) & 0xFF));
}

void AppendFloat(QByteArray& out, double v) {
    // STL stores 32-bit IEEE floats, so the double is narrowed and its bits are copied unchanged.
    AppendUInt32(out, std::bit_cast<std::uint32_t>(static_cast<float>(v)));
}

struct TVertex {
    double x, y, z;
};

void AppendFacet(QByteArray& out, const TVertex& a, const TVertex& b, const TVertex& c) {
    // The normal is the cross product (b − a) × (c − a), not normalised; its direction follows the
    // vertex order.
    const double ux = b.x - a.x, uy = b.y - a.y, uz = b.z - a.z;
    const double vx = c.x - a.x, vy = c.y - a.y, vz = c.z - a.z;
    AppendFloat(out, uy * vz - uz * vy);
    AppendFloat(out, uz * vx - ux * vz);
    AppendFloat(out, ux * vy - uy * vx);
    for (const TVertex* p : {&a, &b, &c}) {
        AppendFloat(out, p->x);
        AppendFloat(out, p->y);
        AppendFloat(out, p->z);
    }
    // The two zero bytes are the attribute count, so each facet takes 12 × 4 + 2 = 50 bytes.
    out.append(2, '\0');
}

// The point of a data line; false when one of its numbers cannot be read.
bool ReadPoint(const QString& line, TScanPoint& point, QString& badText) {
    // The numbers are read between the first '(' and the next ')', or to the end of the line
    // without ')'. Without '(' the inner text is empty. A part missing from the comma split is
    // read as an empty text.
    const int open = line.indexOf(u'(');
    const int close = open < 0 ? -1 : line.indexOf(u')', open + 1);
    const QString inner = open < 0 ? QString() : line.mid(open + 1, close < 0 ? -1 : close - open - 1);
    const QStringList parts = inner.split(u',');
    double values[3] = {0, 0, 0};
    for (int i = 0; i < 3; ++i) {
        const QString text = i < parts.size() ? parts.at(i) : QString();
        if (!TryStrToFloatLocale(text, values[i])) {
            badText = text;
            return false;
        }
    }
    point.X = values[0];
    point.Y = values[1];
    point.Z = values[2];
    return true;
}

} // namespace

bool IsDigitizerText(const QStringList& lines) {
    return !lines.isEmpty() && lines.first().contains(QStringLiteral("digitizer"), Qt::CaseInsensitive);
}

TScanToStlOutcome ReadScanGrid(const QStringList& lines, TScanGrid& grid) {
    TScanToStlOutcome outcome;
    // The grid is reset first, so every early return leaves it empty.
    grid = TScanGrid{};
    std::vector<TScanPoint> points;
    // Index 0 is the digitizer header line; lines with no comma, or a comma first, are skipped.
    for (int i = 1; i < lines.size(); ++i) {
        const QString& line = lines.at(i);
        if (line.isEmpty() || line.indexOf(u',') < 1) continue;
        TScanPoint p{0, 0, 0, i};
        if (!ReadPoint(line, p, outcome.Detail)) {
            outcome.Result = TScanResult::BadNumber;
            outcome.FailedLine = i;
            return outcome;
        }
        points.push_back(p);
    }

    // The first pass runs along X at Y 0: its length is the number of rows.
    int rows = static_cast<int>(points.size());
    for (std::size_t i = 0; i < points.size(); ++i)
        if (points[i].Y > 0) {
            rows = static_cast<int>(i);
            break;
        }
    for (const TScanPoint& p : points)
        if (p.X > 0) {
            // The first positive X and Y become the steps, converted from inches: X 0.05 gives
            // 1.27 mm.
            grid.XStep = kMillimetresPerInch * p.X;
            break;
        }
    for (const TScanPoint& p : points)
        if (p.Y > 0) {
            grid.YStep = kMillimetresPerInch * p.Y;
            break;
        }

    // A repeated X is a step to the next pass, which runs back the other way.
    int row = 0, direction = -1, columns = 0;
    double previousX = 0;
    for (const TScanPoint& p : points) {
        if (p.X != previousX) {
            row += direction;
        } else {
            ++columns;
            direction = -direction;
        }
        previousX = p.X;
        // A first point with nonzero X moves row to −1 and fails here; columns of at least one
        // keeps columns − 1 a valid index.
        if (row < 0 || row >= rows || columns == 0) {
            outcome.Result = TScanResult::PointOutsideGrid;
            outcome.FailedLine = p.Line;
            grid = TScanGrid{};
            return outcome;
        }
        // Resizing on each point keeps every row equally wide; cells not yet reached stay 0.
        grid.Cells.resize(static_cast<std::size_t>(rows));
        for (auto& cells : grid.Cells)
            cells.resize(static_cast<std::size_t>(columns), 0.0);
        grid.Cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(columns - 1)] =
            kMillimetresPerInch * p.Z;
    }
    return outcome;
}

int GridTriangleCount(const TScanGrid& grid) {
    // Example: 3 rows by 4 columns give 2 × 2 × 3 = 12 triangles.
    if (grid.Rows() < 2 || grid.Columns() < 2) return 0;
    return 2 * (grid.Rows() - 1) * (grid.Columns() - 1);
}

QByteArray GridToStl(const TScanGrid& grid, const QByteArray& header) {
    // The header is cut or zero-padded to exactly 80 bytes. With no triangles the result is the
    // header and count alone, 84 bytes.
    QByteArray out = header.left(80);
    out.append(80 - out.size(), '\0');
    const int triangles = GridTriangleCount(grid);
    AppendUInt32(out, static_cast<std::uint32_t>(triangles));
    if (triangles == 0) return out;
    auto vertex = [&](int r, int c) {
        return TVertex{c * grid.XStep, r * grid.YStep,
                       grid.Cells[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)]};
    };
    for (int r = 0; r + 1 < grid.Rows(); ++r)
        for (int c = 0; c + 1 < grid.Columns(); ++c) {
            // Each cell is split along its diagonal from (r, c) to (r + 1, c + 1).
            AppendFacet(out, vertex(r, c), vertex(r + 1, c), vertex(r + 1, c + 1));
            AppendFacet(out, vertex(r, c), vertex(r + 1, c + 1), vertex(r, c + 1));
        }
    return out;
}

QString StlPathFor(const QString& scanPath) {
    // "/d/a.scan" gives "/d/a.stl"; "/d/.scan" gives "/d/.scan.stl"; "/d.v/f" has its dot before
    // the slash and gives "/d.v/f.stl".
    const int slash = scanPath.lastIndexOf(u'/');
    const int dot = scanPath.lastIndexOf(u'.');
    // A dot that starts the name (".scan") is part of the name, not a suffix.
    if (dot > slash + 1) return scanPath.left(dot) + QStringLiteral(".stl");
    return scanPath + QStringLiteral(".stl");
}

QByteArray StlHeaderFor(const QString& outputPath, TStlHeaderStyle style) {
    const QString text =
        style == TStlHeaderStyle::SolidAndPath ? QStringLiteral("Solid ") + outputPath : outputPath;
    QByteArray header;
    // The text is cut to 80 characters, "Solid " included, and each keeps only its low 8 bits.
    for (QChar c : text.left(80))
        header.append(static_cast<char>(c.unicode() & 0xFF));
    header.append(80 - header.size(), '\0');
    return header;
}

TScanToStlOutcome ScanToStl(const QString& fileName, TStlHeaderStyle style) {
    TScanToStlOutcome outcome;
    QFile in(fileName);
    // The isFile test rejects folders and other non-regular paths before opening.
    if (!QFileInfo(fileName).isFile() || !in.open(QIODevice::ReadOnly | QIODevice::Text)) {
        outcome.Result = TScanResult::NoFile;
        return outcome;
    }
    QStringList lines;
    QTextStream text(&in);
    while (!text.atEnd())
        lines.append(text.readLine());
    if (!IsDigitizerText(lines)) {
        outcome.Result = TScanResult::NotDigitizer;
        return outcome;
    }
    TScanGrid grid;
    outcome = ReadScanGrid(lines, grid);
    if (outcome.Result != TScanResult::Ok) return outcome;

    const QString outputFile = StlPathFor(fileName);
    // QSaveFile writes to a temporary file and only commit replaces the target, so a failed write
    // leaves an existing .stl untouched.
    QSaveFile out(outputFile);
    const QByteArray bytes = GridToStl(grid, StlHeaderFor(outputFile, style));
    if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size() || !out.commit()) {
        outcome.Result = TScanResult::WriteFailed;
        outcome.Detail = out.errorString();
        return outcome;
    }
    outcome.OutputFile = outputFile;
    outcome.Triangles = GridTriangleCount(grid);
    return outcome;
}

QString ScanToStlMessage(const TScanToStlOutcome& outcome, const QString& fileName) {
    switch (outcome.Result) {
    case TScanResult::Ok:
        return QStringLiteral("The new STL file is saved as \r\n") + outcome.OutputFile;
    case TScanResult::NoFile:
        // NoFile gives empty text, leaving the caller to show nothing.
        return {};
    case TScanResult::NotDigitizer:
        return QStringLiteral("The file (") + fileName +
               QStringLiteral(") does not contain Digitizer Information");
    case TScanResult::BadNumber:
        return QStringLiteral("'") + outcome.Detail + QStringLiteral("' on line ") +
               QString::number(outcome.FailedLine + 1) +
               QStringLiteral(" is not a valid floating point value; no STL file was written.");
    case TScanResult::PointOutsideGrid:
        return QStringLiteral("The point on line ") + QString::number(outcome.FailedLine + 1) +
               QStringLiteral(" lies outside the scan grid; no STL file was written.");
    case TScanResult::WriteFailed:
        return QStringLiteral("The STL file could not be written: ") + outcome.Detail;
    }
    // Reached only for a value outside the listed results.
    return {};
}
