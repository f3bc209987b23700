// Byte layouts of the packet buffer and the stream entries, both byte orders.
#include <gtest/gtest.h>

#include <vector>

#include "diz/core/usb/byte_reversed_buffer.h"

namespace diz {
namespace {

// Pins down the bytes TByteReversedBuffer writes. Each put goes at the running index in the order
// set by SetReverse, and each get reads from that index after Rewind. bytesOf copies a slice
// through operator[] so that expected layouts compare as plain int vectors. The buffer holds
// kStreamBufferBytes, and puts, gets and SetIndex past that limit throw TBufferOverrun.
std::vector<int> bytesOf(const TByteReversedBuffer& b, int from, int count) {
    std::vector<int> out;
    for (int i = from; i < from + count; ++i)
        out.push_back(b[i]);
    return out;
}

TEST(PacketBuffer, WideValuesInBothByteOrders) {
    struct Case {
        bool big;
        std::vector<int> longInt, three, word;
    } cases[] = {
        {true, {1, 2, 3, 4}, {52, 86, 120}, {0xAB, 0xCD}},
        {false, {4, 3, 2, 1}, {120, 86, 52}, {0xCD, 0xAB}},
    };
    for (const Case& c : cases) {
        TByteReversedBuffer b;
        b.SetReverse(c.big);
        b.addLongInt(0x01020304);
        b.addThreeBytes(0x12345678); // the top byte is dropped
        b.addWord(0xABCD);
        EXPECT_EQ(bytesOf(b, 0, 4), c.longInt);
        // 0x345678 is kept, giving 0x34, 0x56 and 0x78 (52, 86, 120) high byte first.
        EXPECT_EQ(bytesOf(b, 4, 3), c.three);
        EXPECT_EQ(bytesOf(b, 7, 2), c.word);
        // 4 + 3 + 2 bytes leave the index at 9.
        EXPECT_EQ(b.Index(), 9);
        b.Rewind();
        EXPECT_EQ(b.getLongInt(), 0x01020304);
    }
}

TEST(PacketBuffer, GetWordIsUnsigned) {
    TByteReversedBuffer b;
    b.addByte(0xFF);
    b.addByte(0xFE);
    b.Rewind();
    // Read in the default order, 0xFF then 0xFE is 0xFFFE = 65534, not a negative value.
    EXPECT_EQ(b.getWord(), 65534);
    b.Rewind();
    b.addLongInt(-2);
    b.Rewind();
    EXPECT_EQ(b.getLongWord(), 0xFFFFFFFEu);
}

TEST(PacketBuffer, EveryPutAndGetStaysInside) {
    TByteReversedBuffer b;
    // With three bytes left, a 4-byte put throws and leaves the index where it was, while a 3-byte
    // put fits exactly and fills the buffer.
    b.SetIndex(kStreamBufferBytes - 3);
    EXPECT_THROW(b.addLongInt(1), TBufferOverrun);
    EXPECT_EQ(b.Index(), kStreamBufferBytes - 3);
    EXPECT_THROW(b.getLongWord(), TBufferOverrun);
    EXPECT_NO_THROW(b.addThreeBytes(7));
    EXPECT_TRUE(b.IsFull());
    EXPECT_THROW(b.addByte(1), TBufferOverrun);
    EXPECT_THROW(b.addLongIntAt(1, -1), TBufferOverrun);
    EXPECT_THROW(b.SetIndex(kStreamBufferBytes + 1), TBufferOverrun);
    b.SetIndex(kStreamBufferBytes - 15);
    // Fifteen bytes left is one short of a 16-byte entry.
    EXPECT_THROW(b.AddSixParameterCommand(1, 0, 0, 0, 0, 0, 0, 0), TBufferOverrun);
}

TEST(PacketBuffer, RewindKeepsBytesAndClearPacketZeroes) {
    TByteReversedBuffer b;
    b.addLongInt(-1);
    b.Rewind();
    EXPECT_EQ(b[3], 0xFF);
    // Rewind only moves the index, so byte 3 still holds 0xFF; ClearPacket(64) zeroes the first 64
    // bytes and rewinds.
    b.ClearPacket(64);
    EXPECT_EQ(b[3], 0);
    EXPECT_EQ(b.Index(), 0);
}

TEST(StreamEntries, GoldenLayouts) {
    struct Case {
        bool big;
        std::vector<int> three, four, six, sd;
    } cases[] = {
        {true,
         {108, 0, 0x01, 0x02, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFE, 0, 1, 0, 0},
         {110, 0, 0, 7, 0, 0, 0, 0, 0, 0, 0x3A, 0x98, 0, 63, 0, 1},
         {105, 0x12, 0x34, 0x56, 0, 1, 0xFF, 0xFF, 0x10, 0, 0, 0, 0x80, 0, 0x7F, 0xFF},
         {56, 0, 0, 9, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
        {false,
         {108, 0x02, 0x01, 0, 5, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF, 0, 0, 1, 0},
         {110, 7, 0, 0, 0, 0, 0, 0, 0x98, 0x3A, 0, 0, 63, 0, 1, 0},
         {105, 0x56, 0x34, 0x12, 1, 0, 0xFF, 0xFF, 0, 0x10, 0, 0, 0, 0x80, 0xFF, 0x7F},
         {56, 9, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
    };
    for (const Case& c : cases) {
        TByteReversedBuffer b;
        b.SetReverse(c.big);
        // Every entry is 16 bytes: the opcode byte, a three-byte first parameter, then the rest.
        // The three-parameter form adds three 32-bit values, so 5, -2 and 65536 fill bytes 4 to
        // 15.
        b.AddThreeParameterCommand(108, 0x0102, 5, -2, 65536);
        // The four-parameter form holds two 32-bit values followed by two 16-bit ones.
        b.AddFourParameterCommand(110, 7, 0, 15000, 63, 1);
        // The six-parameter form keeps only the low three bytes of 0x7F123456, then six 16-bit
        // words.
        b.AddSixParameterCommand(105, 0x7F123456, 1, -1, 0x1000, 0, 0x8000, 0x7FFF);
        TSdCommand8 sd;
        sd.Id = 56;
        sd.Sync = 9;
        for (int i = 0; i < 12; ++i)
            sd.Bytes[static_cast<size_t>(i)] = static_cast<uint8_t>(i + 1);
        // The twelve SD bytes are copied as they are in both orders; only Sync is byte-swapped.
        b.AddSdCommand(sd);
        EXPECT_EQ(b.Index(), 64);
        EXPECT_EQ(bytesOf(b, 0, 16), c.three) << c.big;
        EXPECT_EQ(bytesOf(b, 16, 16), c.four) << c.big;
        EXPECT_EQ(bytesOf(b, 32, 16), c.six) << c.big;
        EXPECT_EQ(bytesOf(b, 48, 16), c.sd) << c.big;
    }
}

TEST(StreamEntries, TestBlockAndSafetyFill) {
    TByteReversedBuffer b;
    b.InitForSafetyBlock();
    // InitForSafetyBlock fills the whole buffer with ones.
    EXPECT_EQ(b[kStreamBufferBytes - 1], 1);
    b.AddTestBlock(9);
    // AddTestBlock writes 512 bytes: the given value at byte 0, then (i - 1) & 0xFF at each byte
    // i.
    EXPECT_EQ(b.Index(), 512);
    EXPECT_EQ(b[0], 9);
    EXPECT_EQ(b[1], 0);
    EXPECT_EQ(b[300], 43);  // 299 & 0xFF
    EXPECT_EQ(b[511], 254); // 510 & 0xFF
}

TEST(StreamEntries, ABufferHoldsExactly1024Entries) {
    TByteReversedBuffer b;
    for (int i = 0; i < kEntriesPerStreamBuffer; ++i)
        b.AddThreeParameterCommand(1, 0, 0, 0, 0);
    // kEntriesPerStreamBuffer three-parameter entries of 16 bytes each fill the buffer exactly.
    EXPECT_TRUE(b.IsFull());
}

} // namespace
} // namespace diz
