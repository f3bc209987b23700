// Which USB vendor and product identify each controller kind. The table is a
// setting: a text file with one "kind vendor product" line per device (hex
// identifiers, "#" starts a comment), read from $DIZ_USB_DEVICE_TABLE or else
// $XDG_CONFIG_HOME/diz/usb-devices.conf (~/.config when unset).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace diz {

struct TUsbDeviceId {
    int Kind = 0;
    uint16_t Vendor = 0;
    uint16_t Product = 0;
};

// The names under which each kind's device interface is registered on the
// controller's other platform; kept for reference in logs.
const char* ControllerInterfaceName(int kind);

std::vector<TUsbDeviceId> ParseUsbDeviceTable(const std::string& text);
std::string UsbDeviceTablePath();
std::vector<TUsbDeviceId> LoadUsbDeviceTable();

} // namespace diz
