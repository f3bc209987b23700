// Height grids, the ball-tip mask and binary STL, and a scan downloaded from
// the simulated controller.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>

#include "diz/core/nml_codes.h"
#include "diz/core/usb/scan_grid.h"
#include "sim_fixture.h"
#include "temp_folder.h"

namespace diz {
namespace {

// Checks the grid-to-STL writer, the ball-tip mask and compensation, and a scan read back from the
// simulated controller into an STL. readFile loads the written file, and floatAt reads a 4-byte
// float from it as stored. grid builds a rows-by-columns grid of zeros with steps of 1. A binary
// STL here is 84 bytes of header and triangle count, followed by 50 bytes per triangle.
std::vector<uint8_t> readFile(const std::string& name) {
    std::ifstream in(name, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

float floatAt(const std::vector<uint8_t>& b, size_t at) {
    float f;
    std::memcpy(&f, b.data() + at, 4);
    return f;
}

TVQZGrid grid(int rows, int cols) {
    TVQZGrid g;
    g.XStep = g.AYStep = 1;
    g.Grid.assign(static_cast<size_t>(rows), TVQRowArray(static_cast<size_t>(cols), 0.0f));
    return g;
}

TEST(GridSTL, SizesAndTriangleCounts) {
    test::TTempFolder tmp;
    struct Case {
        int rows, cols;
        size_t bytes;
    } cases[] = {{1, 5, 84}, {5, 1, 84}, {0, 0, 84}, {3, 4, 684}};
    for (const Case& c : cases) {
        const std::string name = tmp / "g.stl";
        ASSERT_TRUE(WriteGridSTL(name, grid(c.rows, c.cols)));
        const std::vector<uint8_t> b = readFile(name);
        EXPECT_EQ(b.size(), c.bytes) << c.rows << "x" << c.cols;
        EXPECT_EQ(std::string(b.begin(), b.begin() + 6), "Solid ");
    }
}

TEST(GridSTL, FirstTriangleAndItsNormal) {
    test::TTempFolder tmp;
    TVQZGrid g = grid(2, 2);
    g.Grid[1][1] = 1;
    const std::string name = tmp / "t.stl";
    ASSERT_TRUE(WriteGridSTL(name, g));
    const std::vector<uint8_t> b = readFile(name);
    ASSERT_EQ(b.size(), 84u + 2 * 50u);
    // b[80] is the low byte of the triangle count.
    EXPECT_EQ(b[80], 2);
    // The record is the normal, then three vertices. The normal is the cross product of the edges
    // from vertex 1, (0,1,0) × (1,1,1) = (1,0,-1), not scaled to unit length.
    const float expected[12] = {1, 0, -1, 0, 0, 0, 0, 1, 0, 1, 1, 1};
    for (int i = 0; i < 12; ++i)
        EXPECT_FLOAT_EQ(floatAt(b, 84 + 4 * static_cast<size_t>(i)), expected[i]) << i;
}

TEST(ToolMask, ZeroTipLeavesTheGridUnchanged) {
    TVQToolMask mask;
    // A zero tip diameter gives a 1 by 1 mask holding only the outside marker.
    BuildToolMask(mask, 1, 1, 0);
    ASSERT_EQ(mask.size(), 1u);
    EXPECT_EQ(mask[0][0], kOutsideTool);
    BuildToolMask(mask, 0, 0, 3); // zero spacing divides nothing
    EXPECT_EQ(mask.size(), 1u);
    // A 4 mm tip at 1 mm spacing gives a 5 by 5 mask with 0 at its centre and the corners outside.
    BuildToolMask(mask, 1, 1, 4);
    ASSERT_EQ(mask.size(), 5u);
    EXPECT_DOUBLE_EQ(mask[2][2], 0);
    EXPECT_EQ(mask[0][0], kOutsideTool);

    TVQZGrid g = grid(3, 3);
    g.Grid[1][1] = -2;
    g.Grid[0][2] = 1;
    const TVQZGrid before = g;
    // A zero tip changes no heights but still sets ZMin and ZMax from the grid.
    CompensateTool(g, 0);
    EXPECT_EQ(g.Grid, before.Grid);
    EXPECT_DOUBLE_EQ(g.ZMin, -2);
    EXPECT_DOUBLE_EQ(g.ZMax, 1);
}

TEST(ToolMask, BallTipWidensANarrowPit) {
    TVQZGrid g = grid(5, 5);
    for (auto& row : g.Grid)
        std::fill(row.begin(), row.end(), 1.0f);
    g.Grid[2][2] = -1;
    CompensateTool(g, 4);
    // The cells beside the pit are where a 4 mm ball's surface reaches down
    // into it; the corners lie outside the ball.
    EXPECT_NEAR(g.Grid[2][1], 1 - std::sqrt(3.0), 1e-4);
    EXPECT_FLOAT_EQ(g.Grid[0][0], 1.0f);
    EXPECT_FLOAT_EQ(g.Grid[2][2], -1.0f);
}

struct ScanFixture : ::testing::Test {
    test::TSimDriver d;
    test::TTempFolder tmp;
    void scan(int cols, int rows) {
        TNMLCommand s = test::Direct(ncPerformScanXY);
        // EndPos gives the column and row counts, and Normal gives the spacing in x and y.
        s.EndPos.tran.x = cols;
        s.EndPos.tran.y = rows;
        s.Normal.x = 1;
        s.Normal.y = 1;
        ASSERT_EQ(d.driver->SendCommandToHardware(s), 0);
    }
};

TEST_F(ScanFixture, ScanDownloadsIntoAnSTLOfTheProbedSurface) {
    ASSERT_EQ(d.Connect(3), 0);
    scan(4, 3);
    const std::string name = tmp / "scan.stl";
    EXPECT_EQ(d.driver->SaveScanToSTL(name, 0), 0);
    const std::vector<uint8_t> b = readFile(name);
    // The 4 by 3 scan gives 12 triangles, 684 bytes.
    ASSERT_EQ(b.size(), 684u);
    // Vertex 1 of the first triangle is cell (0, 0) in mm; odd rows were
    // probed backwards and land in their own columns again.
    EXPECT_FLOAT_EQ(floatAt(b, 84 + 12 + 8), d.sim->ScanHeight(0, 0) / 100.0f);
    EXPECT_FLOAT_EQ(floatAt(b, 84 + 24 + 8), d.sim->ScanHeight(0, 1) / 100.0f);
}

TEST_F(ScanFixture, MalformedScansAreRefusedBeforeAnyFile) {
    ASSERT_EQ(d.Connect(3), 0);
    scan(4, 3);
    // Break the second row's marker: block 1 holds the rows.
    std::vector<uint8_t> rows = d.sim->StorageBlock(1);
    // 5 * 4 is the byte offset of 32-bit word 5, where the test places the second row's marker.
    rows[5 * 4] = 0;
    uint8_t block[512];
    std::copy(rows.begin(), rows.end(), block);
    ASSERT_EQ(d.driver->WriteSDCard(1, block), 0);
    const std::string name = tmp / "bad.stl";
    EXPECT_EQ(d.driver->SaveScanToSTL(name, 0), 999);
    // The refusal comes before the STL file is opened, so no file exists afterwards.
    EXPECT_FALSE(std::ifstream(name).good());

    // A header asking for more cells than any scan is refused unread.
    uint8_t head[512] = {};
    // Block 0 starts with four 32-bit words; 100000 by 100000 cells is refused without reading the
    // rows, and so is a zero count.
    const int32_t words[4] = {100000, 100000, 1, 1};
    std::memcpy(head, words, sizeof words);
    ASSERT_EQ(d.driver->WriteSDCard(0, head), 0);
    EXPECT_EQ(d.driver->SaveScanToSTL(name, 0), 999);
    const int32_t zero[4] = {0, 3, 1, 1};
    std::memcpy(head, zero, sizeof zero);
    ASSERT_EQ(d.driver->WriteSDCard(0, head), 0);
    EXPECT_EQ(d.driver->SaveScanToSTL(name, 0), 999);
}

} // namespace
} // namespace diz
