// Digitizer scan files to binary STL, byte for byte.
#include "common/core/ScanToStl.h"

#include "QStringPrinter.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Facet count and facets of a 2 x 2 grid 0.1" apart with heights 0, 0.01,
// 0.02 and -0.01" (worked out by hand in single precision).
const char* const kSmallBody =
    "020000003529253f3529253f8273cec0000000000000000000000000000000005c8f22404a0c823e5c8f22405c8f22404a0c023f"
    "0000352925bfcfbdf73f8273cec00000000000000000000000005c8f22405c8f22404a0c023f5c8f2240000000004a0c82be000"
    "0";

// Twelve facets of a flat scan of three passes of four points, 2.54 mm apart.
const char* const kFlatBody = "0c00000000000000000000008273cec0000000000000000000000000000000005c8f2240000000"
                              "005c8f22405c8f22400000000000"
                              "0000000000000000008273cec00000000000000000000000005c8f22405c8f2240000000005c8f"
                              "2240000000000000000000000000"
                              "0000000000008273cec05c8f224000000000000000005c8f22405c8f2240000000005c8fa2405c"
                              "8f22400000000000000000000000"
                              "0000008273cec05c8f224000000000000000005c8fa2405c8f2240000000005c8fa24000000000"
                              "00000000000000000000000000008"
                              "273cec0000000005c8f224000000000000000005c8fa240000000005c8f22405c8fa2400000000"
                              "0000000000000000000008273cec0"
                              "000000005c8f2240000000005c8f22405c8fa240000000005c8f22405c8f224000000000000000"
                              "000000000000008273cec05c8f22"
                              "405c8f2240000000005c8f22405c8fa240000000005c8fa2405c8fa24000000000000000000000"
                              "000000008273cec05c8f22405c8f"
                              "2240000000005c8fa2405c8fa240000000005c8fa2405c8f224000000000000000000000000000"
                              "008273cec0000000005c8fa24000"
                              "000000000000000ad7f340000000005c8f22400ad7f34000000000000000000000000000008273"
                              "cec0000000005c8fa24000000000"
                              "5c8f22400ad7f340000000005c8f22405c8fa24000000000000000000000000000008273cec05c"
                              "8f22405c8fa240000000005c8f22"
                              "400ad7f340000000005c8fa2400ad7f34000000000000000000000000000008273cec05c8f2240"
                              "5c8fa240000000005c8fa2400ad7"
                              "f340000000005c8fa2405c8fa240000000000000";

class ScanToStlFile : public ::testing::Test {
protected:
    // Writes the lines joined with CRLF, plus a final CRLF, into the temporary directory and
    // returns the path.
    QString Write(const QString& name, const QStringList& lines) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write((lines.join("\r\n") + "\r\n").toUtf8());
        return path;
    }
    static QByteArray Read(const QString& path) {
        // Returns an empty array when the file cannot be opened, so a size check on it then fails.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // The header the control panel writes: the output path padded to 80 bytes.
    static QByteArray PathHeader(const QString& path) {
        // The path is converted to Latin-1, cut to 80 bytes, then filled with NULs up to 80.
        QByteArray h = path.toLatin1().left(80);
        h.append(80 - h.size(), '\0');
        return h;
    }

    // Removed with its contents when the fixture ends.
    QTemporaryDir dir;
};

TEST_F(ScanToStlFile, SmallScanByteForByte) {
    // The blank line and the "probe lifted" line are not points and must be passed over; the four
    // points form a 2 x 2 grid.
    const QString scan =
        Write("part.dzk", {"Digitizer scan", "1,(0.0000,0.0000,0.0000)", "2,(0.1000,0.0000,0.0100)", "",
                           "3,(0.1000,0.1000,0.0200)", "probe lifted", "4,(0.0000,0.1000,-0.0100)"});
    const TScanToStlOutcome out = ScanToStl(scan, TStlHeaderStyle::Path);
    ASSERT_EQ(out.Result, TScanResult::Ok);
    EXPECT_EQ(out.Triangles, 2);
    EXPECT_EQ(out.OutputFile, dir.filePath("part.stl"));
    const QByteArray bytes = Read(out.OutputFile);
    // 184 bytes = 80 header + 4 facet count + 2 facets × 50 bytes of binary STL.
    ASSERT_EQ(bytes.size(), 184);
    EXPECT_EQ(bytes.left(80), PathHeader(out.OutputFile));
    EXPECT_EQ(bytes.mid(80).toHex(), QByteArray(kSmallBody));
    // The message puts CRLF between its text and the output path.
    EXPECT_EQ(ScanToStlMessage(out, scan), "The new STL file is saved as \r\n" + out.OutputFile);
}

TEST_F(ScanToStlFile, FlatScanOfThreePassesByteForByte) {
    QStringList lines{"DIGITIZER"};
    const char* passes[] = {"0.0000", "0.1000", "0.2000", "0.3000"};
    for (int pass = 0; pass < 3; ++pass)
        for (int i = 0; i < 4; ++i) {
            // Even passes list X forward and odd ones backward, and each point carries a fourth
            // value, 9.9, after Z.
            const char* x = passes[pass % 2 == 0 ? i : 3 - i];
            lines << QString("%1,(%2,%3,0.0000,9.9)").arg(pass * 4 + i).arg(x).arg(passes[pass]);
        }
    const QString scan = Write("flat.scan.txt", lines);
    const TScanToStlOutcome out = ScanToStl(scan, TStlHeaderStyle::SolidAndPath);
    ASSERT_EQ(out.Result, TScanResult::Ok);
    // Only the last suffix, .txt, is replaced.
    EXPECT_EQ(out.OutputFile, dir.filePath("flat.scan.stl"));
    const QByteArray bytes = Read(out.OutputFile);
    // 3 passes of 4 points give 2 × 3 cells of two triangles each, 12 facets: 80 + 4 + 12 × 50 =
    // 684.
    ASSERT_EQ(bytes.size(), 684);
    // With SolidAndPath the header is "Solid " followed by the path, padded the same way.
    EXPECT_EQ(bytes.left(80), PathHeader("Solid " + out.OutputFile));
    EXPECT_EQ(bytes.mid(80).toHex(), QByteArray(kFlatBody));
}

TEST(ScanToStl, SmallScansWriteNoFacets) {
    // A grid with a single row or column has no cells, so the output is only the header and a zero
    // count: 84 bytes.
    struct Case {
        const char* what;
        QStringList lines;
        int rows, columns;
    } cases[] = {
        {"no points", {"digitizer"}, 0, 0},
        {"one pass", {"digitizer", "a,(0,0,1)", "b,(0.1,0,1)", "c,(0.2,0,1)"}, 3, 1},
        {"one row", {"digitizer", "a,(0,0,1)", "b,(0,0.1,1)", "c,(0,0.2,1)"}, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TScanGrid grid;
        ASSERT_EQ(ReadScanGrid(c.lines, grid).Result, TScanResult::Ok);
        EXPECT_EQ(grid.Rows(), c.rows);
        EXPECT_EQ(grid.Columns(), c.columns);
        EXPECT_EQ(GridTriangleCount(grid), 0);
        const QByteArray bytes = GridToStl(grid, "h");
        ASSERT_EQ(bytes.size(), 84);
        EXPECT_EQ(bytes.mid(80), QByteArray(4, '\0'));
    }
}

TEST_F(ScanToStlFile, RefusedScansWriteNoFile) {
    // FailedLine is the 0-based index of the offending line, with the header at 0. It is -1 when
    // the header itself is refused.
    struct Case {
        const char* what;
        QStringList lines;
        TScanResult result;
        int failedLine;
    } cases[] = {
        {"not a scan", {"probe log", "1,(0,0,0)"}, TScanResult::NotDigitizer, -1},
        {"bad number", {"digitizer", "1,(0,0,0)", "2,(0.1,0,x)", "3,(0.1,0.1,0)"}, TScanResult::BadNumber, 2},
        {"no closing values", {"digitizer", "1,(0,0)"}, TScanResult::BadNumber, 1},
        {"first X not 0", {"digitizer", "1,(0.1,0,0)", "2,(0.2,0,0)"}, TScanResult::PointOutsideGrid, 1},
        {"pass longer than the first",
         {"digitizer", "1,(0,0,0)", "2,(0.1,0,0)", "3,(0.1,0.1,0)", "4,(0,0.1,0)", "5,(-0.1,0.1,0)"},
         TScanResult::PointOutsideGrid,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString scan = Write("s.dzk", c.lines);
        // Removing any earlier output first makes the existence check below apply to this case
        // alone.
        QFile::remove(dir.filePath("s.stl"));
        const TScanToStlOutcome out = ScanToStl(scan, TStlHeaderStyle::Path);
        EXPECT_EQ(out.Result, c.result);
        EXPECT_EQ(out.FailedLine, c.failedLine);
        EXPECT_TRUE(out.OutputFile.isEmpty());
        EXPECT_FALSE(QFile::exists(dir.filePath("s.stl")));
        EXPECT_FALSE(ScanToStlMessage(out, scan).isEmpty());
    }
    // The message names the file as the caller passed it, here just t.txt.
    EXPECT_EQ(ScanToStlMessage(ScanToStl(Write("t.txt", {"log"}), TStlHeaderStyle::Path), "t.txt"),
              "The file (t.txt) does not contain Digitizer Information");
    // A path that does not exist gives NoFile.
    EXPECT_EQ(ScanToStl(dir.filePath("missing.dzk"), TStlHeaderStyle::Path).Result, TScanResult::NoFile);
}

TEST(ScanToStl, OutputPathReplacesOnlyTheSuffix) {
    // Only the suffix of the last path component changes. A dot in a directory is kept, and a name
    // without a suffix gains .stl. ".dzk", a name starting with a dot, is treated as having no
    // suffix.
    EXPECT_EQ(StlPathFor("/scans/part.dzk"), "/scans/part.stl");
    EXPECT_EQ(StlPathFor("/scans.v2/part.dzk"), "/scans.v2/part.stl");
    EXPECT_EQ(StlPathFor("/scans/part.final.txt"), "/scans/part.final.stl");
    EXPECT_EQ(StlPathFor("/scans.v2/part"), "/scans.v2/part.stl");
    EXPECT_EQ(StlPathFor("/scans/.dzk"), "/scans/.dzk.stl");
}

TEST(ScanToStl, HeaderIsCutAt80Bytes) {
    // The "Solid " prefix counts toward the 80 bytes.
    const QString longPath = "/" + QString(100, 'a') + ".stl";
    EXPECT_EQ(StlHeaderFor(longPath, TStlHeaderStyle::Path), longPath.toLatin1().left(80));
    EXPECT_EQ(StlHeaderFor(longPath, TStlHeaderStyle::SolidAndPath),
              ("Solid " + longPath).toLatin1().left(80));
}

} // namespace
