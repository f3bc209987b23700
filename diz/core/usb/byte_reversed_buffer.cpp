/*
 * Writes and reads fixed-width integers at one cursor into a 16384-byte array, choosing byte order
 * on each access from fReverse. Each put and get goes through need, which checks the cursor and
 * width before any byte is touched, so a throwing call leaves the bytes and cursor as they were.
 * The *At methods move the cursor with SetIndex and then write, leaving it just past the value.
 * The Add*Command methods build 16-byte stream entries: one command byte, three sync bytes, then
 * twelve bytes of parameters.
 */
#include "diz/core/usb/byte_reversed_buffer.h"

#include <algorithm>

namespace diz {

void TByteReversedBuffer::need(int width) const {
    // The width is compared with the space left instead of being added to the index, so no int sum
    // can overflow; with the cursor at the end, any positive width throws.
    if (streamIndex < 0 || width > kStreamBufferBytes - streamIndex)
        throw TBufferOverrun("packet buffer overrun");
}

void TByteReversedBuffer::SetIndex(int i) {
    // An index equal to the buffer size is allowed: it is the end position, where IsFull is true
    // and any further put or get throws.
    if (i < 0 || i > kStreamBufferBytes) throw TBufferOverrun("packet buffer index out of range");
    streamIndex = i;
}

void TByteReversedBuffer::putWide(uint32_t value, int width) {
    need(width);
    for (int k = 0; k < width; ++k) {
        // With fReverse set, the first byte gets the top bits, so 0x11223344 at width 4 is stored
        // as 11 22 33 44; otherwise it is stored as 44 33 22 11.
        const int shift = fReverse ? 8 * (width - 1 - k) : 8 * k;
        bytes[static_cast<size_t>(streamIndex + k)] = static_cast<uint8_t>(value >> shift);
    }
    streamIndex += width;
}

uint32_t TByteReversedBuffer::getWide(int width) {
    need(width);
    uint32_t v = 0;
    for (int k = 0; k < width; ++k) {
        // Uses the same shift as putWide, so a value read back with the same fReverse equals the
        // value written.
        const int shift = fReverse ? 8 * (width - 1 - k) : 8 * k;
        v |= uint32_t(bytes[static_cast<size_t>(streamIndex + k)]) << shift;
    }
    streamIndex += width;
    return v;
}

void TByteReversedBuffer::addByte(uint8_t value) {
    putWide(value, 1);
}
void TByteReversedBuffer::addByteAt(uint8_t value, int index) {
    SetIndex(index);
    addByte(value);
}
void TByteReversedBuffer::addWord(uint16_t value) {
    putWide(value, 2);
}
void TByteReversedBuffer::addWordAt(uint16_t value, int index) {
    SetIndex(index);
    addWord(value);
}
void TByteReversedBuffer::addThreeBytes(uint32_t value) {
    // Only the low 24 bits are kept; a sync of -1 passed through addEntryHead is stored as
    // 0xFFFFFF.
    putWide(value & 0xFFFFFFu, 3);
}
void TByteReversedBuffer::addLongInt(int32_t value) {
    putWide(static_cast<uint32_t>(value), 4);
}
void TByteReversedBuffer::addLongIntAt(int32_t value, int index) {
    SetIndex(index);
    addLongInt(value);
}
void TByteReversedBuffer::addLongWordAt(uint32_t value, int index) {
    SetIndex(index);
    putWide(value, 4);
}

uint8_t TByteReversedBuffer::getByte() {
    return static_cast<uint8_t>(getWide(1));
}
uint16_t TByteReversedBuffer::getWord() {
    return static_cast<uint16_t>(getWide(2));
}
int32_t TByteReversedBuffer::getLongInt() {
    return static_cast<int32_t>(getWide(4));
}
uint32_t TByteReversedBuffer::getLongWord() {
    return getWide(4);
}

void TByteReversedBuffer::Rewind() {
    streamIndex = 0;
}

void TByteReversedBuffer::ClearPacket(int n) {
    if (n < 0 || n > kStreamBufferBytes) throw TBufferOverrun("packet size out of range");
    // Bytes past n keep their old content; n of 0 only rewinds.
    std::fill(bytes.begin(), bytes.begin() + n, uint8_t(0));
    streamIndex = 0;
}

void TByteReversedBuffer::addEntryHead(uint8_t command, int32_t sync) {
    // One check covers the whole 16-byte entry before any byte is written, so an entry that does
    // not fit throws without leaving part of itself behind.
    need(kStreamEntryBytes);
    addByte(command);
    addThreeBytes(static_cast<uint32_t>(sync));
}

void TByteReversedBuffer::AddThreeParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y,
                                                   int32_t z) {
    addEntryHead(command, sync);
    addLongInt(x);
    addLongInt(y);
    addLongInt(z);
}

void TByteReversedBuffer::AddFourParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y,
                                                  int32_t b, int32_t c) {
    addEntryHead(command, sync);
    addLongInt(x);
    addLongInt(y);
    // b and c are cut to their low 16 bits, while x and y keep all 32.
    addWord(static_cast<uint16_t>(b));
    addWord(static_cast<uint16_t>(c));
}

void TByteReversedBuffer::AddSixParameterCommand(uint8_t command, int32_t sync, int32_t x, int32_t y,
                                                 int32_t z, int32_t a, int32_t b, int32_t c) {
    addEntryHead(command, sync);
    for (int32_t v : {x, y, z, a, b, c})
        addWord(static_cast<uint16_t>(v));
}

void TByteReversedBuffer::AddSdCommand(const TSdCommand8& com) {
    // Id takes the place of the command byte; the twelve raw bytes follow in order and are not
    // affected by fReverse.
    addEntryHead(com.Id, com.Sync);
    for (uint8_t b : com.Bytes)
        addByte(b);
}

void TByteReversedBuffer::AddTestBlock(uint8_t ind) {
    // All 512 bytes are checked up front, so the block is written whole or not at all; the casts
    // wrap, and the last byte is 510 & 0xFF = 254.
    need(512);
    addByte(ind);
    for (int i = 0; i < 511; ++i)
        addByte(static_cast<uint8_t>(i));
}

} // namespace diz
