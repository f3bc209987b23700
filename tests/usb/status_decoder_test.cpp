// Status replies of every kind and mode, decoded from recorded bytes.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "diz/core/usb/controller_status.h"

namespace diz {
namespace {

// A recorded reply: values placed at their offsets in the reply's byte order.
struct TReply {
    // When true, put stores the most significant byte first. buffer() hands the same flag to the
    // decoder as its reverse setting.
    bool big;
    // Zero-filled, so any field a test does not place decodes as zero. This is why PosSteps[7] is
    // expected to be 0.
    uint8_t bytes[64] = {};
    // Writes the low width bytes of v starting at offset at, and returns *this for chaining. For
    // example, little-endian put(44, 0x0106, 2) stores 0x06 at 44 and 0x01 at 45. at + width must
    // stay within 64.
    TReply& put(int at, uint32_t v, int width) {
        for (int k = 0; k < width; ++k)
            bytes[at + k] = static_cast<uint8_t>(v >> (big ? 8 * (width - 1 - k) : 8 * k));
        return *this;
    }
    // Copies all 64 bytes into a TByteReversedBuffer whose reverse flag matches big. The decoder
    // then reads with the same byte order the values were written in.
    TByteReversedBuffer buffer() const {
        TByteReversedBuffer b;
        b.SetReverse(big);
        std::memcpy(b.Data(), bytes, 64);
        return b;
    }
};

// Kinds 2, 3 and 5 share this offset layout. Only kind 2 is big-endian, and kind 2 writes
// different raw input and output bytes, yet every kind must decode to the same values.
TEST(StatusDecoder, MotionReplyOfKinds235) {
    for (int kind : {2, 3, 5}) {
        TReply r{kind == 2};
        r.put(0, 17, 4).put(4, 99, 4).put(8, 3, 4);
        for (int i = 0; i < 7; ++i)
            r.put(12 + 4 * i, static_cast<uint32_t>(-100 * (i + 1)), 4);
        r.put(40, 1000, 2).put(44, 0x0106, 2).put(46, 310, 2);
        // Controller input bit of the logical probe pin (logical bit 256).
        r.put(48, kind == 2 ? 1u << 4 : 1u << 1, 2);
        // Offset 55 carries the mode byte, which matches the mode passed to DecodeMotionReply.
        r.put(50, 0, 2).put(52, 12, 2).put(54, 63, 1).put(55, stPOSITION, 1).put(56, 1, 1);
        // The raw out-IO byte is 64 on kind 2 and 1 on the others. Both are expected to decode to
        // OutIO 1.
        r.put(57, kind == 2 ? 64 : 1, 1)
            .put(58, 4, 1)
            .put(59, 5, 1)
            .put(60, 2, 1)
            .put(61, 1, 1)
            .put(62, 7, 2);
        TZURinHardwareStatus s;
        s.SetID(kind);
        TByteReversedBuffer b = r.buffer();
        s.DecodeMotionReply(b, stPOSITION);
        // SetBits derives the Is* flags from Flags and OperatingMode. The flag checks below depend
        // on calling it after decoding.
        s.SetBits();
        EXPECT_EQ(s.Synch, 17u) << kind;
        EXPECT_EQ(s.JobStatus.ExecutingID, 17);
        EXPECT_EQ(s.SequenceNumber, 99u);
        EXPECT_EQ(s.BlockNumber, 3u);
        EXPECT_EQ(s.Positions.PosSteps[0], -100);
        EXPECT_EQ(s.Positions.PosSteps[6], -700);
        EXPECT_EQ(s.Positions.PosSteps[7], 0);
        EXPECT_EQ(s.Flags, 0x0106);
        EXPECT_EQ(s.InternalStatus.FirmwareVersionInstalled, 310);
        // The same 256 from different raw bits (bit 4 on kind 2, bit 1 otherwise) shows the
        // decoder moves the controller pin to logical bit 8.
        EXPECT_EQ(s.AllInputs, 256u) << kind;
        EXPECT_TRUE(s.InputPinProbe);
        EXPECT_EQ(s.InternalStatus.Q, 12);
        EXPECT_EQ(s.ACK, 63);
        EXPECT_EQ(s.OperatingMode, 1);
        EXPECT_EQ(s.OutIO, 1) << kind;
        EXPECT_EQ(s.SubBlockNumber, 4);
        EXPECT_EQ(s.InternalStatus.UserFlag, 5);
        EXPECT_EQ(s.Spindle, 2);
        EXPECT_EQ(s.InternalStatus.ComInProgress, 1);
        EXPECT_EQ(s.Tool, 7);
        // Flag word 0x0106: storage absent, not latched, moving, pause ready.
        EXPECT_FALSE(s.IsSDReady());
        EXPECT_FALSE(s.IsSdCardLatched);
        EXPECT_TRUE(s.IsMotionInProgress);
        EXPECT_FALSE(s.IsInPosition);
        EXPECT_TRUE(s.IsPauseReady);
        EXPECT_TRUE(s.MotionStreamIsRunInProgress());
    }
}

// In probe mode the first axis field goes to ProbedPosition. Positions keeps its preset 1, and the
// tool byte at 61 is still decoded.
TEST(StatusDecoder, ProbeReplyFillsTheProbedPositionAndTool) {
    TReply r{false};
    r.put(12, 555, 4).put(55, stPROBE, 1).put(61, 9, 1).put(62, 0xFFFF, 2);
    TZURinHardwareStatus s;
    s.SetID(3);
    s.Positions.PosSteps[0] = 1;
    TByteReversedBuffer b = r.buffer();
    s.DecodeMotionReply(b, stPROBE);
    EXPECT_EQ(s.ProbedPosition.PosSteps[0], 555);
    EXPECT_EQ(s.Positions.PosSteps[0], 1);
    EXPECT_EQ(s.Tool, 9);
}

// Both replies are decoded into the same status object. The 16-bit counter falls from 65530 to 4,
// which is taken as one wrap: 65536 + 4 = 65540. The word field keeps the raw 4.
TEST(StatusDecoder, MillisecondCounterWraps) {
    TZURinHardwareStatus s;
    s.SetID(3);
    for (uint32_t raw : {65530u, 4u}) {
        TReply r{false};
        r.put(40, raw, 2).put(55, stRUN, 1);
        TByteReversedBuffer b = r.buffer();
        s.DecodeMotionReply(b, stRUN);
    }
    EXPECT_EQ(s.TimeInMillisecondsLongWord, 65540u);
    EXPECT_EQ(s.InternalStatus.TimeInMillisecondsWord, 4);
}

// Kind 2 loader replies are big-endian: serial at 0, date at 4, model at 8, ACK at byte 30. Kind 3
// is little-endian with no serial field: date at 0, model at 4, ACK at byte 26.
TEST(StatusDecoder, LoaderReplies) {
    TReply k2{true};
    k2.put(0, 4242, 4).put(4, 20240115, 4).put(8, 1002, 4).put(30, 6, 1);
    TZURinHardwareStatus s2;
    s2.SetID(2);
    TByteReversedBuffer b2 = k2.buffer();
    s2.DecodeLoaderReply(b2);
    EXPECT_EQ(s2.HardwareInfo.HardwareSerialNumber, 4242u);
    EXPECT_EQ(s2.HardwareInfo.FirmwareLoaderInstallationDate, 20240115u);
    EXPECT_EQ(s2.HardwareInfo.ModelNumber, 1002u);
    EXPECT_EQ(s2.ACK, 6);

    TReply k3{false};
    k3.put(0, 20230101, 4).put(4, 1003, 4).put(26, 7, 1);
    TZURinHardwareStatus s3;
    s3.SetID(3);
    TByteReversedBuffer b3 = k3.buffer();
    s3.DecodeLoaderReply(b3);
    EXPECT_EQ(s3.HardwareInfo.FirmwareLoaderInstallationDate, 20230101u);
    EXPECT_EQ(s3.HardwareInfo.ModelNumber, 1003u);
    EXPECT_EQ(s3.ACK, 7);
}

// Kind 6 has its own layout: the mode is a 16-bit field at offset 0, ACK is at 2 and the tool at
// 4. It also expects a different status endpoint.
TEST(StatusDecoder, Kind6Replies) {
    TZURinHardwareStatus s;
    s.SetID(6);
    EXPECT_EQ(s.UsbStatusEndpointNumber(), 0x84);

    TReply pos{false};
    pos.put(0, stPOSITION, 2).put(2, 108, 2).put(4, 3, 2).put(8, 41, 4).put(12, 77, 4).put(16, 2, 4);
    for (int i = 0; i < 6; ++i)
        pos.put(20 + 4 * i, static_cast<uint32_t>(i + 1) * 10, 4);
    // Among the fields placed here, the test expects a time of 123456, motion in progress, logical
    // input 256 from controller bit 21, and OutIO 5.
    pos.put(44, 123456, 4).put(52, 1u << 8, 4).put(56, 1u << 21, 4).put(60, 5, 4);
    TByteReversedBuffer b = pos.buffer();
    ASSERT_TRUE(s.DecodeKind6Reply(b, stPOSITION));
    EXPECT_EQ(s.ACK, 108);
    EXPECT_EQ(s.Tool, 3);
    EXPECT_EQ(s.JobStatus.ExecutingID, 41);
    EXPECT_EQ(s.SequenceNumber, 77u);
    EXPECT_EQ(s.Positions.PosSteps[5], 60);
    EXPECT_EQ(s.TimeInMillisecondsLongWord, 123456u);
    EXPECT_TRUE(s.IsMotionInProgress);
    EXPECT_EQ(s.AllInputs, 256u); // controller bit 21 is the logical probe pin
    EXPECT_EQ(s.OutIO, 5);

    TReply info{false};
    info.put(0, stINFO, 2).put(2, 26, 2).put(4, 99, 4).put(8, 0, 4).put(12, 610, 4).put(16, 1006, 4);
    // Only some of these fields are checked below: firmware 610, model 1006, mode 1, storage
    // operating and user flag 4.
    info.put(28, 1, 4).put(32, 3, 1).put(33, 4, 1).put(34, 1, 1);
    b = info.buffer();
    ASSERT_TRUE(s.DecodeKind6Reply(b, stINFO));
    EXPECT_EQ(s.InternalStatus.FirmwareVersionInstalled, 610);
    EXPECT_EQ(s.HardwareInfo.ModelNumber, 1006u);
    EXPECT_EQ(s.OperatingMode, 1);
    EXPECT_TRUE(s.IsSdCardOperating);
    EXPECT_EQ(s.InternalStatus.UserFlag, 4);

    TReply data{false};
    data.put(0, stDATA, 2).put(8, 5, 4);
    for (int i = 0; i < 12; ++i)
        data.put(16 + 4 * i, 0xA0 + static_cast<uint32_t>(i), 4);
    b = data.buffer();
    ASSERT_TRUE(s.DecodeKind6Reply(b, stDATA));
    EXPECT_EQ(s.Data.Data[11], 0xABu);

    // A reply of another mode than the one asked for is refused.
    b = pos.buffer();
    // A position reply decoded with stINFO requested returns false, because its mode field at
    // offset 0 does not match.
    EXPECT_FALSE(s.DecodeKind6Reply(b, stINFO));
}

// Bits 11, 5 and 3 make 2048 + 32 + 8 = 2088, the number that starts the expected log line.
TEST(StatusDecoder, DerivedFlagsAndLogLine) {
    TZURinHardwareStatus s;
    s.Flags = (1u << 11) | (1u << 5) | (1u << 3);
    s.OperatingMode = 1;
    s.SetBits();
    EXPECT_TRUE(s.IsSdCardContinueReady);
    EXPECT_TRUE(s.IsContinueReady);
    EXPECT_FALSE(s.IsSdCardPauseReady);
    EXPECT_TRUE(s.IsEStopLatched);
    // The line is the flag word in decimal, followed by one name per set state, each with a
    // trailing space.
    EXPECT_EQ(s.LogLine(), "2088 InPosition SdPaused Paused SdContinueReady StopPin Latched Present ");
}

} // namespace
} // namespace diz
