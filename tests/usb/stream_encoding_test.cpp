// Stream entries of single commands: 16-bit fields that would lose data,
// the e-stop pin switch, laser power of planner positions and the raster
// and picture-traverse jobs.
#include <gtest/gtest.h>

#include <filesystem>

#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/grey_picture.h"
#include "sim_fixture.h"
#include "temp_folder.h"

namespace diz {
namespace {

using test::Queued;

// One 16-byte stream entry as this test reads it: an opcode byte, a 24-bit sync field and six
// signed 16-bit words.
struct Entry {
    int op, sync;
    int16_t w[6];
};

class StreamEncoding : public ::testing::Test {
protected:
    // Connects the simulated controller of the given kind and sends following commands to the
    // storage stream buffer. A failed ASSERT here returns only from this helper, not from the
    // test.
    void open(int kind) {
        ASSERT_EQ(d.Connect(kind), 0);
        ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
    }
    // Splits the stream buffer into 16-byte entries up to Index(), ignoring any partial tail. Byte
    // order follows the buffer's Reverse flag. For example, little-endian bytes 1 to 3 of 0x10
    // 0x27 0x00 give sync 0x002710 = 10000.
    std::vector<Entry> entries() const {
        const TByteReversedBuffer& b = d.driver->StreamBuffer();
        const bool big = b.Reverse();
        std::vector<Entry> out;
        for (int at = 0; at + 16 <= b.Index(); at += 16) {
            // The opcode is byte 0 in either byte order.
            Entry e{b[at], 0, {}};
            e.sync = big ? (b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3])
                         : (b[at + 3] << 16 | b[at + 2] << 8 | b[at + 1]);
            for (int i = 0; i < 6; ++i) {
                // In a big-endian entry the high byte of each word comes first.
                const int lo = b[at + 4 + 2 * i + (big ? 1 : 0)], hi = b[at + 4 + 2 * i + (big ? 0 : 1)];
                // The cast to int16_t makes values above 32767 read as negative. Callers cast back
                // to uint16_t for unsigned fields such as dwell milliseconds.
                e.w[i] = static_cast<int16_t>(hi << 8 | lo);
            }
            out.push_back(e);
        }
        return out;
    }
    test::TSimDriver d;
    test::TTempFolder tmp;
};

// A 70 s dwell is 70000 ms, which exceeds one 16-bit word's 65535. It is expected as three
// opcode-159 entries whose unsigned first words sum to 70000.
TEST_F(StreamEncoding, LongDwellIsSplitAndNegativeDwellRefused) {
    open(3);
    TNMLCommand dwell = Queued(ncDwell, 9);
    dwell.Generic.Dwell = 70; // 70,000 ms does not fit one entry
    ASSERT_EQ(d.driver->SendCommandToHardware(dwell), 0);
    const std::vector<Entry> e = entries();
    ASSERT_EQ(e.size(), 3u);
    int total = 0;
    for (const Entry& x : e) {
        EXPECT_EQ(x.op, 159);
        total += static_cast<uint16_t>(x.w[0]);
    }
    EXPECT_EQ(total, 70000);
    dwell.Generic.Dwell = -0.5;
    // A negative dwell returns 6 and adds no entry, so the count stays at 3.
    EXPECT_EQ(d.driver->SendCommandToHardware(dwell), 6);
    EXPECT_EQ(entries().size(), 3u);
    dwell.Generic.Dwell = 2.5;
    ASSERT_EQ(d.driver->SendCommandToHardware(dwell), 0);
    // 2.5 s is expected as 2500 ms in the newest entry.
    EXPECT_EQ(entries().back().w[0], 2500);
}

TEST_F(StreamEncoding, EStopPinTakesTheOnOffValueOnEveryKind) {
    // Each kind gets its own fresh driver. Kind 2 reads the on/off value as a big-endian word at
    // bytes 4 and 5; the other kinds read byte 4 alone.
    for (int kind : {2, 3, 6}) {
        test::TSimDriver k;
        ASSERT_EQ(k.Connect(kind), 0);
        ASSERT_EQ(k.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
        TNMLCommand pin = Queued(ncEnableEstopPin, 2);
        pin.Generic.OnOff = 1;
        pin.Relative = false;
        ASSERT_EQ(k.driver->SendCommandToHardware(pin), 0);
        const TByteReversedBuffer& b = k.driver->StreamBuffer();
        EXPECT_EQ(b[0], 144);
        const int x = kind == 2 ? (b[4] << 8 | b[5]) : b[4];
        EXPECT_EQ(x, 1) << kind;
    }
}

// A comment raises CommandsWritten but writes no entry. An arc move through this path returns its
// own command code, ncArcMove, instead of 0.
TEST_F(StreamEncoding, CommentCountsButAddsNothing) {
    open(5);
    const int before = d.driver->CommandsWritten();
    ASSERT_EQ(d.driver->SendCommandToHardware(Queued(ncComment)), 0);
    EXPECT_EQ(d.driver->CommandsWritten(), before + 1);
    EXPECT_TRUE(entries().empty());
    EXPECT_EQ(d.driver->SendCommandToHardware(Queued(ncArcMove)), ncArcMove);
}

TEST_F(StreamEncoding, VectorLaserPowerFollowsTheVelocityRatio) {
    open(3);
    TNMLCommand laser = Queued(ncVectorLaser, 1);
    laser.Generic.LaserPower = 80;
    laser.Generic.Dwell = 20;
    laser.Generic.tol = 1000; // Hz
    ASSERT_EQ(d.driver->SendCommandToHardware(laser), 0);
    TNMLCommand p = Queued(ncPosition, 2);
    p.EndPos.velocityRatio = 0.5;
    ASSERT_EQ(d.driver->SendCommandToHardware(p), 0);
    p.EndPos.IsRapid = 1;
    ASSERT_EQ(d.driver->SendCommandToHardware(p), 0);
    const std::vector<Entry> e = entries();
    ASSERT_EQ(e.size(), 3u);
    EXPECT_EQ(e[0].op, 185);
    EXPECT_EQ(e[0].w[1], 6000);
    EXPECT_EQ(e[1].w[4], 3000); // 50 % of 6,000
    EXPECT_EQ(e[2].w[4], 0);
}

// A 2×2 picture spans 2×2 units. (0, 1.2) hits row 1, which after the vertical flip holds the
// black top-left pixel and gives full duty. (1.2, 1.2) hits white and gives 0. (2, 2) gives index
// 2, which is outside the picture and also gives 0.
TEST_F(StreamEncoding, PictureTraverseSamplesInsideThePictureOnly) {
    open(3);
    TGreyPicture pic;
    pic.Width = 2;
    pic.Height = 2;
    pic.Pixels = {0, 255, 255, 255}; // top left black
    const std::string name = tmp / "p.bmp";
    ASSERT_TRUE(SaveGreyBmp(name, pic));
    TNMLCommand image = Queued(ncTraverseImage, 1);
    image.Generic.LaserPower = 100;
    image.Generic.Msg = name;
    image.EndPos.tran.x = 2;
    image.EndPos.tran.y = 2;
    ASSERT_EQ(d.driver->SendCommandToHardware(image), 0);
    const auto power = [&](double x, double y) {
        TNMLCommand p = Queued(ncPosition, 2);
        p.EndPos.tran.x = x;
        p.EndPos.tran.y = y;
        p.EndPos.velocityRatio = 1;
        EXPECT_EQ(d.driver->SendCommandToHardware(p), 0);
        // Returns the sixth word of the entry just written.
        return entries().back().w[5];
    };
    // The picture is read upside down: its top-left pixel is at the bottom.
    EXPECT_EQ(power(0, 1.2), DutyValue(3, d.driver->PWMFreqConst(), 100));
    EXPECT_EQ(power(1.2, 1.2), 0);
    EXPECT_EQ(power(2, 2), 0); // index equal to the size is outside
}

// The picture file is Msg plus Index plus ".bmp", here r4.bmp. A r4-backlash.bmp is expected
// beside it. A header entry with opcode 55 comes first, then the data entries with opcode 56.
TEST_F(StreamEncoding, RasterJobWritesOnlyBesideItsPicture) {
    open(3);
    TGreyPicture pic;
    pic.Width = 13;
    pic.Height = 1;
    pic.Pixels.assign(13, 200);
    ASSERT_TRUE(SaveGreyBmp(tmp / "r4.bmp", pic));
    TNMLCommand raster = Queued(ncRunRasterLaser, 5);
    raster.Generic.Msg = tmp / "r";
    raster.Index = 4;
    raster.Generic.tol = 0.1;
    raster.EndPos.tran.x = 0; // no X travel and a single row divide nothing
    raster.Steps.SPS[0] = 10;
    raster.Steps.SPS[1] = 10;
    ASSERT_EQ(d.driver->SendCommandToHardware(raster), 0);
    EXPECT_TRUE(std::filesystem::exists(tmp / "r4-backlash.bmp"));
    const std::vector<Entry> e = entries();
    ASSERT_GE(e.size(), 3u);
    EXPECT_EQ(e[0].op, 55);
    EXPECT_EQ(e[1].op, 56);
    EXPECT_EQ(e[2].op, 56); // 13 pixels take two entries
    raster.Generic.Msg = tmp / "missing";
    // With no picture file for the name, the call returns 3.
    EXPECT_EQ(d.driver->SendCommandToHardware(raster), 3);
}

// A 3×2 picture is sent to kind 5. Row 0 is written left to right and inverted, so pixels 0 and 10
// become 255 and 245 at bytes 4 and 5 of the second entry.
TEST_F(StreamEncoding, RowsOfARasterGoBackAndForth) {
    open(5);
    TGreyPicture pic;
    pic.Width = 3;
    pic.Height = 2;
    pic.Pixels = {0, 10, 20, 30, 40, 50};
    ASSERT_TRUE(SaveGreyBmp(tmp / "s0.bmp", pic));
    TNMLCommand raster = Queued(ncRunRasterLaser, 5);
    raster.Generic.Msg = tmp / "s";
    raster.EndPos.tran.x = 3;
    raster.EndPos.tran.y = 1;
    raster.Steps.SPS[0] = 10;
    raster.Steps.SPS[1] = 10;
    ASSERT_EQ(d.driver->SendCommandToHardware(raster), 0);
    const TByteReversedBuffer& b = d.driver->StreamBuffer();
    // Row 0 left to right, inverted; row 1 right to left.
    EXPECT_EQ(b[16 + 4], 255);
    EXPECT_EQ(b[16 + 5], 245);
    const std::vector<Entry> e = entries();
    size_t row1 = 0;
    for (size_t i = 2; i < e.size(); ++i)
        if (e[i].op == 55) row1 = i;
    ASSERT_GT(row1, 0u);
    EXPECT_EQ(b[static_cast<int>(16 * (row1 + 1)) + 4], 255 - 50);
    // The closing move of an even number of rows runs the whole X travel.
    EXPECT_EQ(e[e.size() - 3].op, 108);
    // The entry third from the end is expected with opcode 108 and X travel word 300.
    EXPECT_EQ(static_cast<uint16_t>(e[e.size() - 3].w[0]), 300);
}

} // namespace
} // namespace diz
