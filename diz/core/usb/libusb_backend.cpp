// Real controllers through libusb-1.0: the first device whose vendor and
// product the device table lists for the kind, interface 0 claimed.
#include <libusb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "diz/core/usb/sim_controller.h"
#include "diz/core/usb/usb_backend.h"
#include "diz/core/usb/usb_device_table.h"

namespace diz {
namespace {

class TLibUsbBackend : public TUsbBackend {
public:
    // If libusb_init fails, the context stays null and every later Open returns false.
    TLibUsbBackend() {
        if (libusb_init(&fContext) != 0) fContext = nullptr;
    }
    // The device handle is closed before libusb_exit, since the handle was opened within that
    // context.
    ~TLibUsbBackend() override {
        Close();
        if (fContext) libusb_exit(fContext);
    }

    bool Open(int kind) override {
        Close();
        if (!fContext) return false;
        // The device table is loaded again on each Open, and only its entries for the requested
        // kind are tried.
        const std::vector<TUsbDeviceId> table = LoadUsbDeviceTable();
        libusb_device** list = nullptr;
        const ssize_t n = libusb_get_device_list(fContext, &list);
        // The scan stops at the first device whose interface 0 is claimed; devices whose
        // descriptor cannot be read are skipped.
        for (ssize_t i = 0; i < n && !fHandle; ++i) {
            libusb_device_descriptor d{};
            if (libusb_get_device_descriptor(list[i], &d) != 0) continue;
            for (const TUsbDeviceId& id : table) {
                if (id.Kind != kind || id.Vendor != d.idVendor || id.Product != d.idProduct) continue;
                libusb_device_handle* h = nullptr;
                if (libusb_open(list[i], &h) != 0) continue;
                // Lets libusb detach a kernel driver bound to the interface while it is claimed,
                // so the claim below can succeed.
                libusb_set_auto_detach_kernel_driver(h, 1);
                // If the claim fails, the handle is closed and the search goes on with the next
                // table entry and device.
                if (libusb_claim_interface(h, 0) != 0) {
                    libusb_close(h);
                    continue;
                }
                fHandle = h;
                break;
            }
        }
        // Frees the list and drops its device references; the open handle keeps its own reference.
        if (list) libusb_free_device_list(list, 1);
        return fHandle != nullptr;
    }

    void Close() override {
        if (!fHandle) return;
        libusb_release_interface(fHandle, 0);
        libusb_close(fHandle);
        fHandle = nullptr;
    }

    int BulkWrite(uint8_t endpoint, const uint8_t* data, int length, unsigned timeoutMs) override {
        // libusb_bulk_transfer takes a non-const buffer for both directions, and the endpoint
        // address decides which way the data moves.
        return transfer(endpoint, const_cast<uint8_t*>(data), length, timeoutMs);
    }
    int BulkRead(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs) override {
        return transfer(endpoint, data, length, timeoutMs);
    }

    int GetStringDescriptor(uint8_t index, uint16_t language, uint8_t* buffer, int size) override {
        if (!fHandle) return -1;
        const int r = libusb_get_string_descriptor(fHandle, index, language, buffer, size);
        // Any libusb error code becomes -1; otherwise the result is the descriptor length in
        // bytes.
        return r < 0 ? -1 : r;
    }

    void Sleep(int ms) override { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }
    // A steady clock, so time differences never go backwards when the wall clock changes.
    int64_t NowMs() override {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }

private:
    int transfer(uint8_t endpoint, uint8_t* data, int length, unsigned timeoutMs) {
        if (!fHandle) return -1;
        int moved = 0;
        const int r = libusb_bulk_transfer(fHandle, endpoint, data, length, &moved, timeoutMs);
        // A timeout still returns the bytes moved before it, possibly 0, so callers see a short
        // count rather than an error.
        if (r == 0 || r == LIBUSB_ERROR_TIMEOUT) return moved;
        return -1;
    }

    libusb_context* fContext = nullptr;
    libusb_device_handle* fHandle = nullptr;
};

} // namespace

std::unique_ptr<TUsbBackend> CreateLibUsbBackend() {
    return std::make_unique<TLibUsbBackend>();
}

std::unique_ptr<TUsbBackend> CreateUsbBackend() {
    // Only the exact value "sim" selects the simulated controller; an unset variable or any other
    // value gives libusb.
    const char* which = std::getenv("DIZ_USB_BACKEND");
    if (which && std::strcmp(which, "sim") == 0) return CreateSimControllerBackend();
    return CreateLibUsbBackend();
}

} // namespace diz
