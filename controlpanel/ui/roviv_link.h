/*
 * Adapts the TRoviv USB machine object to UsbMachineLink. Each call is forwarded to the machine
 * object, which is held by reference and must outlive the adapter.
 */
#pragma once

#include "usb_machine_link.h"

#include "controlpanel/machine/Roviv.h"

namespace millora {

// The USB machine object as the connection controller sees it.
class RovivLink : public UsbMachineLink {
public:
    explicit RovivLink(TRoviv& machine) : m_(machine) {}
    bool active() const override { return m_.Active(); }
    void connectAndSetConfiguration() override { m_.ConnectAndSetConfiguration(); }
    void disconnect() override { m_.disconnectDIZ(); }
    QString model() const override { return m_.Model(); }
    QString productVersion() const override { return m_.ProductVersion(); }
    QString firmware() const override { return m_.Firmware(); }
    QString serialNumber() const override { return m_.Serial(); }
    std::array<double, 4> statusPosition() override {
        // While the machine is inactive, all four axes report UnknownAxisValue without querying
        // it; otherwise the status position's X, Y, Z, A are copied in order.
        if (!m_.Active()) return {UnknownAxisValue, UnknownAxisValue, UnknownAxisValue, UnknownAxisValue};
        const TXyza p = m_.getStatusPosition();
        return {p.X, p.Y, p.Z, p.A};
    }

private:
    TRoviv& m_;
};

} // namespace millora
