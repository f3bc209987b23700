/*
 * Wraps a backend so the driver sees two states: fOpen says the backend holds a device that must
 * be closed, and fConnected says transfers may go ahead. A transfer that moves fewer bytes than
 * asked clears only fConnected. After that, every transfer returns 0 without touching the device
 * until usb_open runs again. A negative count closes the device and throws.
 */
#include "diz/core/usb/usb_interface.h"

namespace diz {

TUSBInterface::TUSBInterface(std::unique_ptr<TUsbBackend> backend) : fBackend(std::move(backend)) {}

TUSBInterface::~TUSBInterface() {
    usb_close();
}

bool TUSBInterface::usb_open(int kind) {
    // Reopening closes any earlier device first, so one interface never holds two.
    usb_close();
    fOpen = fBackend->Open(kind);
    fConnected = fOpen;
    return fConnected;
}

int TUSBInterface::usb_close() {
    if (fOpen) fBackend->Close();
    fOpen = false;
    fConnected = false;
    return 0;
}

int TUSBInterface::checkUsbStatus(int count, int expected) {
    if (count < 0) {
        usb_close();
        throw TUsbError("USB Error: ");
    }
    // After a short count the device stays open, but bulkWrite and bulkRead return 0 from then on.
    if (count != expected) fConnected = false;
    return count;
}

int TUSBInterface::bulkWrite(uint8_t endpoint, const uint8_t* buffer, int length) {
    if (!fConnected) return 0;
    return checkUsbStatus(fBackend->BulkWrite(endpoint, buffer, length, kBulkWriteTimeoutMs), length);
}

int TUSBInterface::bulkRead(uint8_t endpoint, uint8_t* buffer, int length) {
    if (!fConnected) return 0;
    return checkUsbStatus(fBackend->BulkRead(endpoint, buffer, length, kBulkReadTimeoutMs), length);
}

bool TUSBInterface::ReadStringDescriptor(uint8_t index, std::string& text) {
    text.clear();
    if (!fConnected) return false;
    uint8_t buffer[512] = {};
    const int n = fBackend->GetStringDescriptor(index, 0x0409, buffer, sizeof buffer);
    if (n < 2) return false;
    // buffer[0] is the descriptor's own length, and the smaller of it and the bytes read bounds
    // the text. A descriptor that claims 40 bytes but delivers 10 yields four characters.
    text = TStringDescriptorBufferToString(std::min<int>(n, buffer[0]), buffer, n);
    return true;
}

std::string TStringDescriptorBufferToString(int length, const uint8_t* input, int size) {
    std::string out;
    const int end = std::min(length, size);
    // Starts after the two header bytes and reads only whole 16-bit units, so an odd trailing byte
    // is ignored. Each unit becomes one to three UTF-8 bytes: 0x00E9 gives 0xC3 0xA9.
    for (int i = 2; i + 1 < end; i += 2) {
        const unsigned c = unsigned(input[i]) | (unsigned(input[i + 1]) << 8);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

} // namespace diz
