/*
 * Checks the camera height grid and the stock block built on it. The grid's buffer resolution is
 * clamped and zeroed on every resize, sampling scales map positions to cells for HeightAt, and the
 * sampling quality sets the step used to enumerate triangles. CreateBlankModel creates the scene's
 * stock height field, scaled by the scene's linear units, and reuses it on a second call.
 */
#include "print3d/scene/cam_grid.h"
#include "print3d/scene/scene.h"
#include "print3d/scene/stock_block.h"

#include <gtest/gtest.h>

namespace print3d {
namespace {

TEST(CamGrid, BufferSizeIsClampedAndZeroed) {
    TGLCamGrid grid;
    EXPECT_EQ(grid.GridBufferResolution(), 100);
    // Sizes below 50 become 50 and sizes above 500 become 500. Each resize follows a Reset and
    // leaves every cell at zero.
    for (auto [asked, got] : {std::pair{20, 50}, std::pair{1000, 500}, std::pair{120, 120}}) {
        grid.Reset(3);
        grid.SetGridBufferSize(asked);
        EXPECT_EQ(grid.GridBufferResolution(), got);
        ASSERT_EQ(grid.Grid().size(), size_t(got));
        ASSERT_EQ(grid.Grid().back().size(), size_t(got));
        EXPECT_EQ(grid.Grid()[got / 2][got / 3], 0.0f);
    }
}

TEST(CamGrid, SamplingAndHeightLookup) {
    TGLCamGrid grid;
    grid.SetGridBufferSize(50);
    grid.SetSamplingScales({0, 100, 1, 50}, {-20, 30, 1, 5});
    grid.SetMaxSamplingQuality();
    // At maximum quality the X step is 100 / 50 = 2 and the Y step is 50 / 50 = 1; quality 2
    // doubles the X step to 4.
    EXPECT_DOUBLE_EQ(grid.XSamplingScale().step, 2);
    EXPECT_DOUBLE_EQ(grid.YSamplingScale().step, 1);
    grid.SetSamplingScaleQuality(2);
    EXPECT_DOUBLE_EQ(grid.XSamplingScale().step, 4);
    grid.Grid()[49][49] = 7;
    grid.Grid()[0][0] = -1;
    grid.Grid()[0][49] = 2;
    // The corners of the ranges map to the corner cells, and x 99.5 still falls in the last
    // column.
    EXPECT_EQ(grid.HeightAt(100, 30), 7);
    EXPECT_EQ(grid.HeightAt(0, -20), -1);
    EXPECT_EQ(grid.HeightAt(99.5, -20), 2);
    size_t triangles = 0;
    grid.forEachLocalTriangle([&](const Vec3d&, const Vec3d&, const Vec3d&) { ++triangles; });
    EXPECT_EQ(triangles, 25u * 25u * 2u); // 4 mm steps over 100, 2 mm over 50
}

TEST(StockBlock, SizesTheFieldAndRefusesAFlatArea) {
    TScene scene;
    // An area of zero width returns an error text and creates no field.
    EXPECT_FALSE(CreateBlankModel(scene, 10, 0, 0, 10, 50, 5).empty());
    EXPECT_EQ(scene.stockHeightField, nullptr);
    scene.SetLinearUnits(25.4);
    ASSERT_EQ(CreateBlankModel(scene, 0, 0, 0, 4, 2, 1), "");
    auto* field = static_cast<TGLCamGrid*>(scene.stockHeightField);
    ASSERT_NE(field, nullptr);
    EXPECT_TRUE(field->visible);
    EXPECT_EQ(field->GridBufferResolution(), 100);
    // The sizes are scaled by the linear units, 25.4. A width of 4 becomes 101.6 with its origin
    // at the middle, 50.8, and a block height of 1 puts the surface and the part at 25.4.
    EXPECT_DOUBLE_EQ(field->XSamplingScale().max, 4 * 25.4);
    EXPECT_DOUBLE_EQ(field->XSamplingScale().origin, 2 * 25.4);
    EXPECT_FLOAT_EQ(field->HeightAt(50, 25), 25.4f);
    EXPECT_DOUBLE_EQ(scene.dcPart->position.z, 25.4);
    // A second block reuses the field.
    ASSERT_EQ(CreateBlankModel(scene, 0, 0, 0, 1, 1, 2), "");
    EXPECT_EQ(scene.stockHeightField, field);
}

} // namespace
} // namespace print3d
