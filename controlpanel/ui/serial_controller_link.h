#pragma once

#include <QString>

#include <array>

namespace millora {

// Identification of the connected controller and its LCD pendant.
struct ControllerIdentity {
    QString productVersion, controllerId, model, bootloader, firmware;
    QString lcdId, lcdBootloader, lcdFirmware, lcdGraphics;
};

// The serial controller as the main window uses it: the link object and the
// serial port it talks through. The real one wraps the link class; tests may
// put anything behind it.
class SerialControllerLink {
public:
    virtual ~SerialControllerLink() = default;

    // Connection.
    virtual bool active() const = 0;
    virtual bool connectController() = 0; // port search and identification
    virtual void disconnectController() = 0;
    virtual ControllerIdentity identity() const = 0;
    // The LCD pendant's boot loader answered in place of the pendant.
    virtual bool lcdBootloaderPicked() const = 0;
    virtual bool lcdDisconnected() const = 0;

    // The port, for streaming.
    virtual bool portOpen() const = 0;
    virtual bool sendText(const QString& text) = 0; // the text and two CR bytes
    virtual int sizeOfLastSent() const = 0;
    virtual int sendBufferSize() const = 0;
    virtual void readText(int plusDelayMs) = 0;
    virtual QString lastReply() const = 0;
    virtual bool lastReplyHasData() const = 0;
    virtual bool lastReplyOk() const = 0;
    virtual bool lastReplyError() const = 0;
    virtual bool lastReadOk() const = 0;
    virtual QString lastErrorReceived() const = 0;
    virtual QString replyOkText() const = 0;
    virtual QString replyErrorText() const = 0;
    virtual int replyOkCountExpected() const = 0;
    // True when the last read or write of the port failed (not a quiet line).
    virtual bool portFailed() const = 0;
    // True when the device went away (a read or write failed for good).
    virtual bool portLost() const = 0;
    virtual bool reconnect() = 0;

    // Machine state from the last status report.
    virtual QString stateLowerCase() const = 0;
    virtual int jogStatus() const = 0;
    virtual void takeStatusReport(const QString& reply) = 0;
    virtual bool updateStatus() = 0; // queries the status
    virtual bool moving() = 0;       // queries the status first
    // X, Y, Z, A in the panel unit; -999 each while the port is closed.
    virtual std::array<double, 4> position() const = 0;

    // Commands.
    virtual bool feedHold() = 0;
    virtual bool resume() = 0;
    virtual bool startLaser() = 0;
    virtual bool stopLaser() = 0;
    virtual bool softStop() = 0;
    virtual bool softReset() = 0;
    virtual QString query(const QString& command) = 0;
    virtual bool setCoordinate(const QString& axis, const QString& value) = 0;
};

} // namespace millora
