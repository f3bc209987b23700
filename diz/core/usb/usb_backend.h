// The platform side of the USB controller link: opening the device of a
// controller kind, bulk transfers on its pipes and its string descriptors.
// Two implementations exist: libusb-1.0 for real controllers and a simulated
// controller in the same process (DIZ_USB_BACKEND=sim). The driver's waits go
// through Sleep so that the simulator can run them on its own clock.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

namespace diz {

// Where the removable-drive finder looks: the block-device folder (normally
// /sys/block) and the mount table (normally /proc/self/mountinfo).
struct TDriveRoots {
    std::string SysBlock = "/sys/block";
    std::string MountInfo = "/proc/self/mountinfo";
};

class TUsbBackend {
public:
    virtual ~TUsbBackend() = default;
    // Opens the first present device of the controller kind; false when none.
    virtual bool Open(int kind) = 0;
    virtual void Close() = 0;
    // Bytes moved; fewer than asked on a time-out, -1 when the device failed
    // or is gone.
    virtual int BulkWrite(uint8_t endpoint, const uint8_t* data, int length, unsigned timeoutMs) = 0;
    virtual int BulkRead(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs) = 0;
    // The raw string descriptor (length, type, UTF-16LE text); bytes read or -1.
    virtual int GetStringDescriptor(uint8_t index, uint16_t language, uint8_t* buffer, int size) = 0;
    virtual void Sleep(int milliseconds) = 0;
    // Milliseconds of a monotonic clock.
    virtual int64_t NowMs() = 0;
    virtual TDriveRoots DriveRoots() const { return {}; }
};

// The backend the environment selects: the simulator when DIZ_USB_BACKEND is
// "sim", else libusb.
std::unique_ptr<TUsbBackend> CreateUsbBackend();
std::unique_ptr<TUsbBackend> CreateLibUsbBackend();

} // namespace diz
