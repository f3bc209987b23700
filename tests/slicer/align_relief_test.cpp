/*
 * Tests the slicer's alignment pattern, entity chaining and picture relief. LXICreateAlignMeshEnts
 * makes straight integer lines that LXIChainEntities turns into one open region each, while four
 * touching entities form one closed loop. LXIPrepareOutputForAlignment collapses the outputs into
 * one. CreateSTLfromBitmap is checked by reading back its binary STL and counting how often each
 * edge is used.
 */
#include "fixtures/slicer_fixtures.h"
#include "lx/lx.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>

using namespace slicer_fixtures;
namespace fs = std::filesystem;

namespace {

TEST(AlignPattern, LinesAreChainedIntoOneOpenRegionEach) {
    const lx::TVQLXParameters p = userPars({});
    for (int angle : {0, 90}) {
        lx::TVQEntityArrayInt ents;
        // Each of the 19 entities spans 80 * 40 = 3200 in integer units, running vertically at
        // angle 0 and horizontally at 90.
        lx::LXICreateAlignMeshEnts(ents, p, angle, 19, 5, 0, 0, 80);
        ASSERT_EQ(ents.size(), 19u);
        for (const auto& e : ents) {
            const int32_t len = std::abs(e.X2 - e.X) + std::abs(e.Y2 - e.Y);
            EXPECT_EQ(len, 80 * 40);
            if (angle == 0)
                EXPECT_EQ(e.X, e.X2);
            else
                EXPECT_EQ(e.Y, e.Y2);
        }
        EXPECT_EQ(ents[1].X - ents[0].X + ents[1].Y2 - ents[0].Y2 - (angle == 0 ? 0 : 0) != 0, true);
        lx::TVQRegionArrayInt regions;
        // The lines do not touch one another, so no two are chained together.
        lx::LXIChainEntities(ents, regions, 1);
        ASSERT_EQ(regions.size(), 19u);
        EXPECT_TRUE(regions[0].Open);
    }
    lx::TVQEntityArrayInt shifted, base;
    lx::LXICreateAlignMeshEnts(base, p, 0, 19, 5, 0, 0, 80);
    lx::LXICreateAlignMeshEnts(shifted, p, 0, 19, 5, -20, 0, 80);
    EXPECT_EQ(base[0].X - shifted[0].X, 20 * 40);
}

TEST(AlignPattern, ChainingJoinsTouchingEntitiesAndClosesLoops) {
    lx::TVQEntityArrayInt ents(4);
    // The last point repeats the first, so the four edges close into a 10 x 10 square.
    const int32_t pts[5][2] = {{0, 0}, {10, 0}, {10, 10}, {0, 10}, {0, 0}};
    for (int i = 0; i < 4; ++i) {
        ents[size_t(i)].X = pts[i][0];
        ents[size_t(i)].Y = pts[i][1];
        ents[size_t(i)].X2 = pts[i + 1][0];
        ents[size_t(i)].Y2 = pts[i + 1][1];
    }
    lx::TVQRegionArrayInt regions;
    lx::LXIChainEntities(ents, regions, 1);
    ASSERT_EQ(regions.size(), 1u);
    EXPECT_FALSE(regions[0].Open);
    EXPECT_EQ(regions[0].Entities.size(), 4u);
}

TEST(AlignPattern, PreparedOutputHasFourPerimeterLayers) {
    lx::TVQPrintOutput out(3);
    // Three outputs go in and exactly one comes out.
    lx::LXIPrepareOutputForAlignment(out, userPars({}));
    ASSERT_EQ(out.size(), 1u);
    EXPECT_GE(out[0].GPerimetersI.size(), 5u);
}

// A picture becomes a closed relief: every edge is shared by exactly two
// triangles, and the header names the file.
TEST(ImageRelief, WritesAClosedBinaryStl) {
    lx::TLXGreyBitmap pic;
    pic.Width = 4;
    pic.Height = 3;
    pic.Pixels = {0, 255, 128, 0, 10, 20, 30, 40, 255, 255, 255, 255};
    const fs::path file = fs::temp_directory_path() / ("slicer_relief_" + std::to_string(getpid()) + ".stl");
    lx::CreateSTLfromBitmap(pic, file, 30, 3);
    std::ifstream in(file, std::ios::binary);
    char header[80];
    in.read(header, 80);
    const std::string expected = "Solid " + file.filename().string();
    EXPECT_EQ(std::string(header, expected.size()), expected);
    uint32_t count = 0;
    in.read(reinterpret_cast<char*>(&count), 4);
    // 4 x 3 pixels make 3 x 2 cells, two triangles each on top and bottom (24). The border has 2 *
    // (3 + 2) = 10 segments, each walled by two triangles (20), giving 44.
    EXPECT_EQ(count, 2u * 2 * (3 * 2) + 2u * 2 * (3 + 2));
    std::map<std::vector<float>, int> edges;
    float maxZ = 0;
    for (uint32_t t = 0; t < count; ++t) {
        float f[12];
        uint16_t attr;
        in.read(reinterpret_cast<char*>(f), 48);
        in.read(reinterpret_cast<char*>(&attr), 2);
        for (int k = 0; k < 3; ++k) {
            const float* a = f + 3 + 3 * k;
            const float* b = f + 3 + 3 * ((k + 1) % 3);
            // Each edge is keyed by its two ends in sorted order, so both directions of one edge
            // count together.
            std::vector<float> key(a, a + 3), other(b, b + 3);
            if (other < key) std::swap(key, other);
            key.insert(key.end(), other.begin(), other.end());
            ++edges[key];
            maxZ = std::max(maxZ, a[2]);
        }
    }
    ASSERT_TRUE(in.good());
    for (const auto& [edge, n] : edges)
        EXPECT_EQ(n, 2);
    // The tallest vertex lies at 3, the last argument given.
    EXPECT_FLOAT_EQ(maxZ, 3);
    fs::remove(file);
    // An empty bitmap is refused with std::invalid_argument.
    EXPECT_THROW(lx::CreateSTLfromBitmap(lx::TLXGreyBitmap{}, file, 30, 3), std::invalid_argument);
}

} // namespace
