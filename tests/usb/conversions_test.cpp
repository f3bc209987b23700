// Unit conversions, acceleration codes and the step computation of moves.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/usb_device_table.h"
#include "diz/core/usb/usb_interface.h"
#include "sim_fixture.h"

namespace diz {
namespace {

// The code is clamped to 1..32767. The sign of the acceleration is ignored, an acceleration of 0
// gives 1, and a feed of 0 or NaN gives the top value.
TEST(Conversions, AccelerationCodeStaysWithin1And32767) {
    EXPECT_EQ(AccelerationCode(50, 500), 328);
    EXPECT_EQ(AccelerationCode(50, -500), 328);
    EXPECT_EQ(AccelerationCode(1, 0), 1);
    EXPECT_EQ(AccelerationCode(1, 1e9), 32767);
    EXPECT_EQ(AccelerationCode(1, 2000.1), 32767); // 65,537 would wrap to 1
    // A feed of 0 does not divide by zero.
    EXPECT_EQ(AccelerationCode(0, 100), 32767);
    EXPECT_EQ(AccelerationCode(std::numeric_limits<double>::quiet_NaN(), 1), 32767);
}

// A frequency of 0 gives the constant 1. A 50 duty on a constant of 6000 gives half of it, 3000.
TEST(Conversions, PwmAndDuty) {
    EXPECT_EQ(PwmConstant(3, 50), 63158);
    EXPECT_EQ(PwmConstant(6, 1000), 6000);
    EXPECT_EQ(PwmConstant(2, 0), 1);
    EXPECT_EQ(PwmConstant(2, 10000), 4369);
    EXPECT_EQ(DutyValue(3, 6000, 50), 3000);
    EXPECT_EQ(DutyValue(2, 4369, 0), 32768);
}

// Each of the 12 bits from 1 to 2048 must come back unchanged through both maps, for each of the
// kinds 2, 3 and 6.
TEST(Conversions, PinMapsRoundTrip) {
    for (int kind : {2, 3, 6})
        for (uint32_t bit = 1; bit <= 2048; bit <<= 1)
            EXPECT_EQ(ControllerToLogicalPins(kind, LogicalToControllerPins(kind, bit)), bit) << kind;
    EXPECT_EQ(LogicalToControllerPins(2, 1), 1u << 8);
    EXPECT_EQ(LogicalToControllerPins(3, 512), 1u);
    EXPECT_EQ(LogicalToControllerPins(6, 2048), 1u << 4);
    EXPECT_EQ(OutputMaskOfPin(2, 3), 8);
    // For kind 5, pin 18 maps to bit 17, while pin 19 and pin 0 map to no bit.
    EXPECT_EQ(OutputMaskOfPin(5, 18), 1 << 17);
    EXPECT_EQ(OutputMaskOfPin(5, 19), 0);
    EXPECT_EQ(OutputMaskOfPin(3, 0), 0);
    EXPECT_EQ(OutputPortMap(2, 0x1F), 64 | 32 | 8 | 16 | 128);
    EXPECT_EQ(ControllerToLogicalOutputs(2, 128 | 64), 0x11);
    EXPECT_EQ(SentAxisMask(0x27, true), 0x0F);
    // With false the mask passes through unchanged; with true it is changed.
    EXPECT_EQ(SentAxisMask(0x27, false), 0x27);
}

TEST(Conversions, RoundingSaturates) {
    // Ties go to the even neighbour, 2.5 to 2 and 3.5 to 4. Out-of-range values saturate at the
    // int32 limits, NaN gives 0, and RoundSat16 caps at 32767.
    EXPECT_EQ(RoundSat(2.5), 2);
    EXPECT_EQ(RoundSat(3.5), 4);
    EXPECT_EQ(RoundSat(1e300), std::numeric_limits<int32_t>::max());
    EXPECT_EQ(RoundSat(-1e300), std::numeric_limits<int32_t>::min());
    EXPECT_EQ(RoundSat(std::nan("")), 0);
    EXPECT_EQ(RoundSat16(40000), 32767);
}

// Stream entries of one command into a job file, read back.
struct StreamFixture : ::testing::Test {
    test::TSimDriver d;
    // Copies only the bytes written so far, from the start of the buffer up to Index.
    std::vector<uint8_t> entries() {
        const TByteReversedBuffer& b = d.driver->StreamBuffer();
        return std::vector<uint8_t>(b.Data(), b.Data() + b.Index());
    }
};

TEST_F(StreamFixture, VelocityIntegrationKeepsTheRemainder) {
    ASSERT_EQ(d.Connect(3), 0);
    // Sends the entries to storage, a job file, rather than to the device.
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
    TNMLCommand p = test::Queued(ncPosition, 4);
    p.EndPos.tran.x = 0.1; // 10 steps at 100 steps/mm
    ASSERT_EQ(d.driver->SendCommandToHardware(p), 0);
    EXPECT_EQ(d.driver->FixedPointPositions()[0], 327675);
    std::vector<uint8_t> e = entries();
    // A single cycle writes one 16-byte entry, so the second command's entry starts at byte 16.
    // Bytes 20 and 21 then sit at the same offset as bytes 4 and 5 of the first entry.
    ASSERT_EQ(e.size(), 16u);
    EXPECT_EQ(e[0], 105);
    EXPECT_EQ(e[1], 4);
    EXPECT_EQ(e[4] | e[5] << 8, 4369);

    // 1,000 steps in one cycle is more than one entry carries.
    p.EndPos.tran.x = 10.1;
    ASSERT_EQ(d.driver->SendCommandToHardware(p), 0);
    e = entries();
    EXPECT_EQ(int16_t(e[20] | e[21] << 8), 32767);
    // The position advances by the clamped 32767, times 75, and not by the full step count.
    EXPECT_EQ(d.driver->FixedPointPositions()[0], 327675 + int64_t(32767) * 75);
}

TEST_F(StreamFixture, SmallMoveIsClassZeroWithDefaultSpeed) {
    ASSERT_EQ(d.Connect(5), 0);
    // At 1 step/mm, a 0.5 mm move is less than one step.
    d.def.Axis(0).SetStepsMM(1);
    TNMLCommand m = test::Direct(ncStraightMove);
    m.AxisMask = 1;
    m.DeltaPos.tran.x = 0.5;
    m.EndPos.tran.x = 0.5;
    m.FeedMMSec = 10;
    m.AccMMSecSec = 100;
    ASSERT_EQ(d.driver->SendCommandToHardware(m), 0);
    const std::vector<uint8_t>& last = d.sim->DirectPackets().back();
    EXPECT_EQ(last[0], 108);
    EXPECT_EQ(last[29] | last[30] << 8, 100); // maxSPS of a move under one step
}

} // namespace
} // namespace diz

namespace diz {
namespace {

TEST(UsbAccess, StringDescriptorsAndTheDeviceTable) {
    // A descriptor of only its two header bytes gives an empty string.
    const uint8_t two[2] = {2, 3};
    EXPECT_EQ(TStringDescriptorBufferToString(2, two, 2), "");
    const uint8_t text[8] = {8, 3, '4', 0, '2', 0, 0xE9, 0};
    // The UTF-16LE characters '4', '2' and U+00E9 come out as UTF-8, with the last one as C3 A9.
    EXPECT_EQ(TStringDescriptorBufferToString(8, text, 8), "42\xC3\xA9");
    // Comment lines and trailing comments are skipped. Vendor and product are read as hex with or
    // without 0x. The bad line is dropped, and so is vendor 10000, which as hex is over 16 bits,
    // leaving two entries.
    const std::vector<TUsbDeviceId> table = ParseUsbDeviceTable(
        "# kind vendor product\n3 1234 abcd\n6 0x1d50 6018 # drive\nbad line\n2 10000 1\n");
    ASSERT_EQ(table.size(), 2u);
    EXPECT_EQ(table[0].Kind, 3);
    EXPECT_EQ(table[0].Vendor, 0x1234);
    EXPECT_EQ(table[0].Product, 0xABCD);
    EXPECT_EQ(table[1].Vendor, 0x1D50);
}

TEST(UsbAccess, ShortWriteMarksTheDeviceLostAndLaterTransfersMoveNothing) {
    auto backend = std::make_unique<TSimController>();
    TSimController* sim = backend.get();
    TUSBInterface usb(std::move(backend));
    ASSERT_TRUE(usb.usb_open(3));
    sim->Faults.ShortTransfer = true;
    uint8_t packet[64] = {};
    // The short transfer moves 63 of 64 bytes. The device is then marked lost, and the next write
    // moves nothing.
    EXPECT_EQ(usb.bulkWrite(3, packet, 64), 63);
    EXPECT_FALSE(usb.IsConnected());
    EXPECT_EQ(usb.bulkWrite(3, packet, 64), 0);
    sim->Faults.ShortTransfer = false;
    // With the device unplugged, reopening fails.
    sim->Faults.Unplugged = true;
    ASSERT_TRUE(usb.usb_open(3) == false);
}

} // namespace
} // namespace diz
