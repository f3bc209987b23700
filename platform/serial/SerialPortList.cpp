/*
 * Produces the device paths a serial port search tries. These come either from the ports
 * environment variable or from the ttyACM and ttyUSB devices found in /dev, capped at
 * MaxSerialPorts.
 */
#include "platform/serial/SerialLine.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

std::vector<std::string> ParseSerialPortList(const std::string& value) {
    std::vector<std::string> ports;
    std::size_t start = 0;
    // A trailing colon makes start equal size, which yields an empty part that is dropped: "a::b:"
    // gives "a" and "b".
    while (start <= value.size() && ports.size() < MaxSerialPorts) {
        const std::size_t colon = value.find(':', start);
        const std::string part =
            value.substr(start, colon == std::string::npos ? std::string::npos : colon - start);
        if (!part.empty()) ports.push_back(part);
        if (colon == std::string::npos) break;
        start = colon + 1;
    }
    return ports;
}

std::vector<std::string> SerialPortCandidates() {
    // A variable that is set but empty still takes this branch and gives no ports, so /dev is not
    // scanned.
    if (const char* env = std::getenv(SerialPortsVariable)) return ParseSerialPortList(env);

    std::vector<std::string> acm, usb;
    std::error_code ec;
    // A failure to open /dev goes into ec instead of throwing and leaves both lists empty.
    for (const auto& entry : std::filesystem::directory_iterator("/dev", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.rfind("ttyACM", 0) == 0)
            acm.push_back(entry.path().string());
        else if (name.rfind("ttyUSB", 0) == 0)
            usb.push_back(entry.path().string());
    }
    // Natural order so that ttyACM2 comes before ttyACM10.
    auto natural = [](const std::string& a, const std::string& b) {
        // Shorter names sort first and equal lengths compare bytewise, which orders names sharing
        // a prefix by their number.
        return a.size() != b.size() ? a.size() < b.size() : a < b;
    };
    std::sort(acm.begin(), acm.end(), natural);
    std::sort(usb.begin(), usb.end(), natural);
    // ACM devices come before USB ones, and the cap applies after joining, so many ACM devices can
    // crowd out every USB device.
    std::vector<std::string> ports = acm;
    ports.insert(ports.end(), usb.begin(), usb.end());
    if (ports.size() > MaxSerialPorts) ports.resize(MaxSerialPorts);
    return ports;
}
