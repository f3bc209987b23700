// Moves bytes to and from the controller's pipes with a time-out per
// direction, and turns a failed transfer into a closed device: a negative
// count closes it and throws TUsbError; a count other than the one asked for
// only marks it not connected, which the driver checks after its transfers.
#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "diz/core/usb/usb_backend.h"

namespace diz {

class TUsbError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

constexpr unsigned kBulkWriteTimeoutMs = 2000;
constexpr unsigned kBulkReadTimeoutMs = 500;

class TUSBInterface {
public:
    explicit TUSBInterface(std::unique_ptr<TUsbBackend> backend);
    ~TUSBInterface();

    bool usb_open(int kind);
    int usb_close();
    bool IsConnected() const { return fConnected; }
    // Bytes moved; 0 when not connected.
    int bulkWrite(uint8_t endpoint, const uint8_t* buffer, int length);
    int bulkRead(uint8_t endpoint, uint8_t* buffer, int length);
    // The text of string descriptor index; false (and empty text) when it
    // cannot be read.
    bool ReadStringDescriptor(uint8_t index, std::string& text);
    void Sleep(int ms) { fBackend->Sleep(ms); }
    int64_t NowMs() { return fBackend->NowMs(); }
    TUsbBackend& Backend() { return *fBackend; }

private:
    int checkUsbStatus(int count, int expected);

    std::unique_ptr<TUsbBackend> fBackend;
    bool fOpen = false;
    bool fConnected = false;
};

// The text of a USB string descriptor: the 16-bit characters at byte
// offsets 2, 4, ... below length, as UTF-8.
std::string TStringDescriptorBufferToString(int length, const uint8_t* input, int size);

} // namespace diz
