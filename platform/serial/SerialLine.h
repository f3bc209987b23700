#pragma once
// A serial line as the port class needs it: list candidate devices, open one
// exclusively, set it to raw 8N1 at a rate with short timeouts, write and read
// bytes. The termios implementation drives real devices and pseudo-terminals;
// tests may supply their own.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct TSerialLineSettings {
    std::uint32_t BaudRate = 115200;
    std::uint32_t ReadIntervalMs = 2; // longest gap between bytes of one read
    std::uint32_t ReadTimeoutMs = 4;  // longest wait for the first byte
    std::uint32_t WriteTimeoutMs = 4;
};

enum class TPortProbe {
    Available,
    Busy,   // exists but another program holds it
    Absent, // missing or not a terminal device
};

class TSerialLine {
public:
    virtual ~TSerialLine() = default;

    // Device paths worth trying, in order.
    virtual std::vector<std::string> ListPorts() = 0;
    // Opens and closes the device to see whether it could be used.
    virtual TPortProbe Probe(const std::string& path) = 0;

    virtual bool Open(const std::string& path, std::string& error) = 0;
    virtual bool Configure(const TSerialLineSettings& settings, std::string& error) = 0;
    virtual bool IsOpen() const = 0;
    // True after an error that means the device went away (unplugged, far
    // end of a pseudo-terminal closed); cleared by the next successful open.
    virtual bool Gone() const = 0;
    virtual bool Close() = 0;

    // Bytes written, or -1 with error set.
    virtual long Write(const std::uint8_t* data, std::size_t size, std::string& error) = 0;
    // Bytes read (0 when nothing came in time), or -1 with error set.
    virtual long Read(std::uint8_t* buffer, std::size_t capacity, std::string& error) = 0;
};

std::unique_ptr<TSerialLine> MakeTermiosSerialLine();

// Colon-separated device paths that replace the device search when set.
inline constexpr const char* SerialPortsVariable = "MILLORA_SERIAL_PORTS";
inline constexpr std::size_t MaxSerialPorts = 20;

// The paths of MILLORA_SERIAL_PORTS when set, else /dev/ttyACM* and
// /dev/ttyUSB* in name order; at most MaxSerialPorts.
std::vector<std::string> SerialPortCandidates();
// Splits a MILLORA_SERIAL_PORTS value (empty parts dropped, at most MaxSerialPorts).
std::vector<std::string> ParseSerialPortList(const std::string& value);
