/*
 * Adapts the Trizodu link object and the TComport it owns to the SerialControllerLink interface,
 * so the main window's connection and streaming code can run against it or against a test double.
 * Connection, identity, status and machine commands forward to the link object. Port sends, reads
 * and the reply flags forward to its port through port(). No state is kept beyond the reference,
 * so the link object must outlive the adapter.
 */
#pragma once

#include "serial_controller_link.h"

#include "controlpanel/machine/Rizodu.h"

namespace millora {

// The serial controller link of the main window over the link object and its
// port.
class RizoduLink : public SerialControllerLink {
public:
    explicit RizoduLink(Trizodu& link) : link_(link) {}

    Trizodu& link() { return link_; }

    bool active() const override { return link_.Active(); }
    bool connectController() override { return link_.comportConnect(); }
    void disconnectController() override { link_.disconnectDIZ(); }
    // Fields are filled by position in ControllerIdentity's declaration order (five controller
    // fields, then four LCD fields); since all are QString, a reorder on either side would swap
    // values without any compile error.
    ControllerIdentity identity() const override {
        return {link_.ProductVersion(), link_.ControllerID(), link_.Model(),
                link_.Bootloader(),     link_.Firmware(),     link_.LCDID(),
                link_.LCDBootloader(),  link_.LCDFirmware(),  link_.LCDGraphics()};
    }

    bool lcdBootloaderPicked() const override { return link_.LCDBootloaderPicked(); }
    bool lcdDisconnected() const override { return link_.LCDdisconnected(); }

    bool portOpen() const override { return link_.PortOpen(); }
    bool sendText(const QString& text) override { return port().SendText(text); }
    // SizeOfLastSent and SendBufferSize are narrowed to int with static_cast.
    int sizeOfLastSent() const override { return static_cast<int>(port().SizeOfLastSent); }
    int sendBufferSize() const override { return static_cast<int>(port().SendBufferSize); }
    // The extra wait is converted to an unsigned 32-bit value, so callers pass zero or a positive
    // number of milliseconds.
    void readText(int plusDelayMs) override { port().ReadText(static_cast<std::uint32_t>(plusDelayMs)); }
    QString lastReply() const override { return port().LastReply; }
    bool lastReplyHasData() const override { return port().LastReplyHasData; }
    bool lastReplyOk() const override { return port().LastReplyOk; }
    bool lastReplyError() const override { return port().LastReplyError; }
    bool lastReadOk() const override { return port().LastReadOk; }
    QString lastErrorReceived() const override { return port().LastErrorReceived; }
    QString replyOkText() const override { return port().ReplyOk; }
    QString replyErrorText() const override { return port().ReplyError; }
    int replyOkCountExpected() const override { return port().ReplyOkCountExpected; }
    // Counts as failed when the port was lost or when the last read or the last send left a
    // non-empty error text; a read that simply got no data leaves both texts empty and is not a
    // failure.
    bool portFailed() const override {
        return port().PortLost || !port().LastReadError.isEmpty() || !port().LastSendError.isEmpty();
    }
    bool portLost() const override { return port().PortLost; }
    bool reconnect() override { return port().Reconnect(); }

    QString stateLowerCase() const override { return link_.OpLc(); }
    int jogStatus() const override { return link_.JogStatus(); }
    // A status report reply is handed to the link object's setPosition.
    void takeStatusReport(const QString& reply) override { link_.setPosition(reply); }
    bool updateStatus() override { return link_.updateStatus(); }
    bool moving() override { return link_.Moving(); }
    // Copies the link object's TXyza into X, Y, Z, A order.
    std::array<double, 4> position() const override {
        const TXyza p = link_.Position();
        return {p.X, p.Y, p.Z, p.A};
    }

    bool feedHold() override { return link_.pauseDIZ(); }
    bool resume() override { return link_.continueDIZ(); }
    bool startLaser() override { return link_.startLaser(); }
    bool stopLaser() override { return link_.stopLaser(); }
    bool softStop() override { return link_.softStop(); }
    bool softReset() override { return link_.softReset(); }
    // Query takes a non-const QString, so the command is copied into a local first; the second
    // argument is always 0.
    QString query(const QString& command) override {
        QString text = command;
        return link_.Query(text, 0);
    }
    bool setCoordinate(const QString& axis, const QString& value) override {
        return link_.setCoord(axis, value);
    }

private:
    // Though const, this returns the port as mutable from the link object, which lets the const
    // accessors above read its fields.
    TComport& port() const { return link_.comport(); }

    Trizodu& link_;
};

} // namespace millora
