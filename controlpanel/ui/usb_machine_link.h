#pragma once

#include <QString>

#include <array>

namespace millora {

// The USB machine object as the main window uses it. The window runs without
// one until that object exists; the connection attempt then skips USB.
class UsbMachineLink {
public:
    virtual ~UsbMachineLink() = default;
    virtual bool active() const = 0;
    virtual void connectAndSetConfiguration() = 0;
    virtual void disconnect() = 0;
    virtual QString model() const = 0;
    virtual QString productVersion() const = 0;
    virtual QString firmware() const = 0;
    virtual QString serialNumber() const = 0;
    // X, Y, Z, A in the panel unit from the machine's status.
    virtual std::array<double, 4> statusPosition() = 0;
};

} // namespace millora
