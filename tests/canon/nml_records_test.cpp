/*
 * Checks the record types at byte level: axis indexing of poses, the saturating half-even rounding
 * to int32, and the exact byte offset of every field in the packed export of a TNMLCommand. It
 * also checks the base post processor, which keeps only a copy of its last command. IntAt and
 * RealAt read values out of the exported bytes, which the layout test compares field by field.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "diz/core/nml_export_layout.h"
#include "diz/core/nml_post_processor.h"
#include "diz/core/nml_types.h"

namespace diz {
namespace {

// memcpy is used because fields sit at odd offsets such as 517, where casting to int32_t* would
// read unaligned. The value comes back in the host's byte order.
int32_t IntAt(const ExportedNMLCommand& b, std::size_t at) {
    int32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

double RealAt(const ExportedNMLCommand& b, std::size_t at) {
    double v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}

TEST(NMLRecords, PoseAxisIndexing) {
    // Index 0 to 8 maps to x, y, z, a and on to w, so 4 lands on a and 9 on w; TNMLPos indexes the
    // same way by axis constant.
    EmcPose p;
    for (int i = 0; i < AxisCount; ++i)
        p[i] = i + 1;
    EXPECT_EQ(p.tran.x, 1);
    EXPECT_EQ(p.tran.z, 3);
    EXPECT_EQ(p.a, 4);
    EXPECT_EQ(p.w, 9);
    TNMLPos q;
    q[axV] = 7;
    EXPECT_EQ(q.v, 7);
}

// Ties go to the even neighbour (2.5 → 2, 3.5 → 4, -2.5 → -2), values past the int32 range clamp
// to its ends, and NaN gives 0.
TEST(NMLRecords, RoundToInt32IsHalfEvenAndSaturates) {
    struct Case {
        double in;
        int32_t out;
    } cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {1e12, INT32_MAX}, {-1e12, INT32_MIN}, {0.49, 0}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt32(c.in), c.out) << c.in;
    EXPECT_EQ(RoundToInt32(std::nan("")), 0);
}

// Every field gets a distinct value so that a misplaced field shows.
TEST(NMLExportLayout, EveryFieldAtItsOffset) {
    TNMLCommand c;
    c.ComCode = 32;
    c.CommandType = 4;
    c.ID = {11, -1, 13, 2};
    c.Index = 14;
    c.AxisMask = 0x1FF;
    for (int i = 0; i < AxisCount; ++i) {
        c.StartAxes[i] = 100 + i;
        c.Axes[i] = 200 + i;
        c.DeltaPos[i] = 0.5 + i;
        c.EndPos[i] = 10.5 + i;
        c.LaserStartPos[i] = 20.5 + i;
        c.Steps.Dist[i] = 300 + i;
        c.Steps.DeltaDist[i] = 400 + i;
        c.Steps.SPS[i] = 500 + i;
    }
    c.EndPos.vel = 1.25;
    c.EndPos.acc = 2.25;
    c.EndPos.velocityRatio = 3.25;
    c.EndPos.power = 4.25;
    c.EndPos.IsRapid = 1;
    c.EndPos.mask = 7;
    c.Center = {1.5, 2.5, 3.5};
    c.Normal = {0, 0, 1};
    c.Turn = -2;
    c.FeedMMSec = 33.5;
    c.AccMMSecSec = 44.5;
    c.SpindleSpeed = 1234;
    c.Relative = true;
    c.Data = {5, 6};
    c.Steps.maxSPS = 600;
    c.Steps.domAxis = 2;
    c.Generic = {0.75, 1, 65535, 5, 2, 1.5, 9, 3, 0.01, "text"};
    c.Planner = {2, 0.02, 0.5};

    // Start and target axes are nine int32 each (32 to 64 and 68 to 100), and DeltaPos is nine
    // doubles from 104. EndPos runs from 216, with axis a at 216 + 3 × 8. It is followed by vel,
    // acc, velocityRatio and power, then IsRapid and mask as int32.
    const ExportedNMLCommand b = PackNMLCommand(c);
    EXPECT_EQ(IntAt(b, 0), 32);
    EXPECT_EQ(IntAt(b, 4), 4);
    EXPECT_EQ(IntAt(b, 8), 11);
    EXPECT_EQ(IntAt(b, 12), -1);
    EXPECT_EQ(IntAt(b, 16), 13);
    EXPECT_EQ(IntAt(b, 20), 2);
    EXPECT_EQ(IntAt(b, 24), 14);
    EXPECT_EQ(IntAt(b, 28), 0x1FF);
    EXPECT_EQ(IntAt(b, 32), 100);
    EXPECT_EQ(IntAt(b, 64), 108);
    EXPECT_EQ(IntAt(b, 68), 200);
    EXPECT_EQ(IntAt(b, 100), 208);
    EXPECT_EQ(RealAt(b, 104), 0.5);
    EXPECT_EQ(RealAt(b, 104 + 64), 8.5);
    EXPECT_EQ(RealAt(b, 216), 10.5);
    EXPECT_EQ(RealAt(b, 216 + 24), 13.5); // a
    EXPECT_EQ(RealAt(b, 216 + 72), 1.25);
    EXPECT_EQ(RealAt(b, 216 + 80), 2.25);
    EXPECT_EQ(RealAt(b, 216 + 88), 3.25);
    EXPECT_EQ(RealAt(b, 216 + 96), 4.25);
    EXPECT_EQ(IntAt(b, 216 + 104), 1);
    EXPECT_EQ(IntAt(b, 216 + 108), 7);
    EXPECT_EQ(RealAt(b, 328), 20.5);
    EXPECT_EQ(RealAt(b, 440), 1.5);
    EXPECT_EQ(RealAt(b, 456), 3.5);
    EXPECT_EQ(RealAt(b, 480), 1.0);
    EXPECT_EQ(IntAt(b, 488), -2);
    EXPECT_EQ(IntAt(b, 492), 0);
    EXPECT_EQ(RealAt(b, 496), 33.5);
    EXPECT_EQ(RealAt(b, 504), 44.5);
    EXPECT_EQ(IntAt(b, 512), 1234);
    // Relative is a single byte at 516, which puts the data reference at the unaligned offset 517.
    // The three step arrays follow from 524 in 36-byte blocks.
    EXPECT_EQ(b[516], 1);
    EXPECT_EQ(IntAt(b, 517), 0) << "data reference is written as 0";
    EXPECT_EQ(IntAt(b, 524), 300);
    EXPECT_EQ(IntAt(b, 560), 400);
    EXPECT_EQ(IntAt(b, 596), 500);
    EXPECT_EQ(IntAt(b, 632), 600);
    EXPECT_EQ(IntAt(b, 636), 2);
    EXPECT_EQ(RealAt(b, 640), 0.75);
    EXPECT_EQ(IntAt(b, 648), 1);
    EXPECT_EQ(IntAt(b, 652), 65535);
    EXPECT_EQ(IntAt(b, 656), 5);
    EXPECT_EQ(IntAt(b, 660), 2);
    EXPECT_EQ(RealAt(b, 664), 1.5);
    EXPECT_EQ(IntAt(b, 672), 9);
    EXPECT_EQ(IntAt(b, 676), 3);
    EXPECT_EQ(RealAt(b, 680), 0.01);
    EXPECT_EQ(IntAt(b, 688), 0) << "text reference is written as 0";
    // The zeros at 692 and 700 lie between fields that were given values.
    EXPECT_EQ(IntAt(b, 692), 0);
    EXPECT_EQ(IntAt(b, 696), 2);
    EXPECT_EQ(IntAt(b, 700), 0);
    EXPECT_EQ(RealAt(b, 704), 0.02);
    EXPECT_EQ(RealAt(b, 712), 0.5);
}

// ProcessNMLCommand stores a copy, so changing Msg afterwards leaves the stored "m". A base post
// processor with no hardware runs nothing, reports position 0 and does not flush.
TEST(NMLPostProcessor, BaseKeepsLastCommandOnly) {
    TNMLPostProcessor pp;
    TNMLCommand c;
    c.ComCode = 32;
    c.Generic.Msg = "m";
    EXPECT_EQ(pp.ProcessNMLCommand(c), 0);
    c.Generic.Msg = "changed";
    EXPECT_EQ(pp.LastNMLCommand().ComCode, 32);
    EXPECT_EQ(pp.LastNMLCommand().Generic.Msg, "m");
    EXPECT_EQ(pp.RunBuffer(), 0);
    EXPECT_EQ(pp.GetCurrentPosition().tran.x, 0);
    EXPECT_EQ(pp.Hardware(), nullptr);
    EXPECT_FALSE(pp.FlushBuffer());
}

} // namespace
} // namespace diz
