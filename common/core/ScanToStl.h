#pragma once
// Digitizer scan files (probed points of a serpentine surface scan, in
// inches) to a binary STL surface beside them. Pure functions: what to show
// the user is left to the caller, which gets the outcome and its text.

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <vector>

// Heights in millimetres, rows x columns, and the spacing of the scan.
struct TScanGrid {
    double XStep = 0; // mm between the points of a pass
    double YStep = 0; // mm between passes
    std::vector<std::vector<double>> Cells;

    int Rows() const { return static_cast<int>(Cells.size()); }
    int Columns() const { return Cells.empty() ? 0 : static_cast<int>(Cells.front().size()); }
};

enum class TScanResult {
    Ok,
    NoFile,           // the scan file does not exist: nothing happens
    NotDigitizer,     // line 1 lacks "digitizer"
    BadNumber,        // a point's number could not be read
    PointOutsideGrid, // a pass longer than the first, or a scan not starting at X 0
    WriteFailed,
};

// How the 80 header bytes start: the control panel writes the output path,
// the 3D program "Solid " and the path.
enum class TStlHeaderStyle { Path, SolidAndPath };

struct TScanToStlOutcome {
    TScanResult Result = TScanResult::Ok;
    QString OutputFile; // the STL file, when one was written
    int Triangles = 0;
    int FailedLine = -1; // 0-based line of a bad number or a misplaced point
    QString Detail;      // the number text or the write error
};

// True when the first line names the file a digitizer scan (any case).
bool IsDigitizerText(const QStringList& lines);

// Reads the data lines (from the second line on) into grid. A line counts
// when it is not empty and holds "," after its first character; its point is
// the text between "(" and ")", X, Y and Z in the user's number format.
TScanToStlOutcome ReadScanGrid(const QStringList& lines, TScanGrid& grid);

// Binary STL of the grid: two facets per cell, normals not normalised. A grid
// with fewer than two rows or columns has no facets.
QByteArray GridToStl(const TScanGrid& grid, const QByteArray& header);
int GridTriangleCount(const TScanGrid& grid);

// The scan path with only its file name's last suffix replaced by ".stl" (or
// ".stl" added when the name has none).
QString StlPathFor(const QString& scanPath);

// The 80-byte header for the output path in the given style: one byte per
// character, cut at 80, padded with zero bytes.
QByteArray StlHeaderFor(const QString& outputPath, TStlHeaderStyle style);

// Loads, reads and writes. Nothing is written unless every point was read and
// placed.
TScanToStlOutcome ScanToStl(const QString& fileName, TStlHeaderStyle style);

// The text the caller shows for an outcome (empty for NoFile).
QString ScanToStlMessage(const TScanToStlOutcome& outcome, const QString& fileName);
