// The one byte buffer through which every controller packet is built and
// every reply is read. It owns the byte order of the connection: kind 2 is
// big-endian, the other kinds little-endian. Every put and get is checked
// against the buffer's end and throws TBufferOverrun instead of writing or
// reading outside it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>

namespace diz {

constexpr int kStreamBufferBytes = 16384;
constexpr int kStreamEntryBytes = 16;
constexpr int kEntriesPerStreamBuffer = kStreamBufferBytes / kStreamEntryBytes;

using TPackedByteArray = std::array<uint8_t, kStreamBufferBytes>;

class TBufferOverrun : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

// One pixel entry of a raster-laser job.
struct TSdCommand8 {
    uint8_t Id = 0;
    int32_t Sync = 0;
    std::array<uint8_t, 12> Bytes{};
};

class TByteReversedBuffer {
public:
    TByteReversedBuffer() { bytes.fill(0); }

    // true: most significant byte first (big-endian).
    bool Reverse() const { return fReverse; }
    void SetReverse(bool r) { fReverse = r; }
    int Index() const { return streamIndex; }
    void SetIndex(int i);

    void addByte(uint8_t value);
    void addByteAt(uint8_t value, int index);
    void addWord(uint16_t value);
    void addWordAt(uint16_t value, int index);
    void addThreeBytes(uint32_t value);
    void addLongInt(int32_t value);
    void addLongIntAt(int32_t value, int index);
    void addLongWordAt(uint32_t value, int index);

    uint8_t getByte();
    uint16_t getWord();
    int32_t getLongInt();
    uint32_t getLongWord();

    // Cursor to 0; the bytes stay.
    void Rewind();
    bool IsFull() const { return streamIndex == kStreamBufferBytes; }
    void InitForSafetyBlock() { bytes.fill(1); }
    // Zeroes the first n bytes and rewinds, so a packet carries nothing of an
    // earlier one.
    void ClearPacket(int n);
    int Free() const { return kStreamBufferBytes - streamIndex; }

    // 16-byte stream entries; each writes exactly one entry at the cursor.
    void AddThreeParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y, int32_t z);
    void AddFourParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y, int32_t b, int32_t c);
    void AddSixParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y, int32_t z, int32_t a,
                                int32_t b, int32_t c);
    void AddSdCommand(const TSdCommand8& com);
    // 512 bytes: ind, then the low bytes of 0, 1, ..., 510.
    void AddTestBlock(uint8_t ind);

    const uint8_t* Data() const { return bytes.data(); }
    uint8_t* Data() { return bytes.data(); }
    uint8_t operator[](int i) const { return bytes.at(static_cast<size_t>(i)); }

private:
    void need(int width) const;
    void putWide(uint32_t value, int width);
    uint32_t getWide(int width);
    void addEntryHead(uint8_t command, int32_t sync);

    int streamIndex = 0;
    TPackedByteArray bytes;
    bool fReverse = true;
};

} // namespace diz
