/*
 * Builds the table of vendor and product identifiers per controller kind from a settings file.
 * UsbDeviceTablePath picks the file from the environment, LoadUsbDeviceTable reads it whole, and
 * ParseUsbDeviceTable turns each valid line into an entry. A missing path or an unreadable file
 * gives an empty table, not an error. ControllerInterfaceName is a fixed lookup with no link to
 * the table.
 */
#include "diz/core/usb/usb_device_table.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace diz {

// Returns a fixed name for kinds 2, 3, 5 and 6, and an empty string for any other kind.
const char* ControllerInterfaceName(int kind) {
    switch (kind) {
    case 2:
        return "{914e22b1-22c5-47c7-becb-15b57ec67e52}";
    case 3:
        return "{6e695eec-fbc7-4435-bda6-4dea427a92cf}";
    case 5:
        return "{90e8007f-0a44-41e8-8eb8-30b0f00fb30c}";
    case 6:
        return "{30c45084-a5df-4969-837e-6a8b8377fd3c}";
    default:
        return "";
    }
}

std::vector<TUsbDeviceId> ParseUsbDeviceTable(const std::string& text) {
    std::vector<TUsbDeviceId> table;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        // Everything from the first "#" on is dropped, so "3 1234 abcd # bench" keeps three
        // fields, and a comment-only line parses to nothing and is skipped.
        if (const size_t hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream fields(line);
        int kind = 0;
        unsigned vendor = 0, product = 0;
        // The kind is read in decimal, then std::hex stays in force for both identifiers. A line
        // with fewer than three readable fields is skipped, and fields after the third are
        // ignored.
        if (!(fields >> kind >> std::hex >> vendor >> product)) continue;
        // Values above 0xFFFF do not fit uint16_t, so the line is dropped instead of truncated.
        if (vendor > 0xFFFF || product > 0xFFFF) continue;
        table.push_back({kind, static_cast<uint16_t>(vendor), static_cast<uint16_t>(product)});
    }
    return table;
}

std::string UsbDeviceTablePath() {
    if (const char* p = std::getenv("DIZ_USB_DEVICE_TABLE"); p && *p) return p;
    if (const char* x = std::getenv("XDG_CONFIG_HOME"); x && *x)
        return std::string(x) + "/diz/usb-devices.conf";
    if (const char* h = std::getenv("HOME"); h && *h) return std::string(h) + "/.config/diz/usb-devices.conf";
    // An empty path makes LoadUsbDeviceTable return an empty table.
    return {};
}

std::vector<TUsbDeviceId> LoadUsbDeviceTable() {
    const std::string path = UsbDeviceTablePath();
    if (path.empty()) return {};
    std::ifstream in(path);
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    return ParseUsbDeviceTable(text.str());
}

} // namespace diz
