#pragma once
// The serial-port object of both programs: lists the serial devices, finds
// the one where a device answers by trying each at a falling series of rates,
// sends text commands and reads and classifies the replies. It knows nothing
// of a particular device; its owner fills in the command stages and the reply
// texts.

#include "common/core/Delay.h"
#include "platform/serial/SerialLine.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// One command stage of the device search (start mode, reset, wake, test):
// what is sent and what its last exchange gave.
struct TComportStage {
    QString Command;
    QString FilterPrefix;
    QString ReplySearchString;
    QStringList ReplySearchStrings; // test stage only
    bool ResultReturnsDeviceBaudRate = false;

    bool SendOk = false;
    bool ReadOk = false;
    bool HasData = false;
    bool ReplyOk = false;
    bool StringFound = false;
    QString Reply;
    QString FilterResult;
    bool ResultIsInt = false;
    std::int32_t ResultAsInt = 0;
    bool ResultIsHex = false;
    std::int32_t ResultAsHex = 0;
};

class TComport {
public:
    explicit TComport(std::unique_ptr<TSerialLine> line = MakeTermiosSerialLine(),
                      TDelayClock& clock = SystemDelayClock());
    virtual ~TComport();
    TComport(const TComport&) = delete;
    TComport& operator=(const TComport&) = delete;

    // --- Operations ---------------------------------------------------------
    virtual void FindPorts();
    virtual bool FindDevice();
    virtual bool testPortRates(const QString& portName);
    virtual bool FindStableDeviceRate(const QString& portName);
    virtual bool setPortRate(const QString& portName);
    virtual bool OpenPort(int idxPort);
    virtual bool SetupPort();
    virtual void ClosePort();
    virtual bool Reconnect();
    virtual bool SendText(const QString& cmd);
    virtual bool ReadText(std::uint32_t plusDelay = 0, const QString& filterPrefix = QString(),
                          const QString& searchString = QString(), bool returnsBaudRate = false);
    virtual QString Query(const QString& pcmd, std::uint32_t plusDelay = 0,
                          const QString& filterPrefix = QString(), const QString& searchString = QString(),
                          bool returnsBaudRate = false);
    virtual QString HardQuery(const QString& pcmd, std::uint32_t plusDelay = 0,
                              const QString& filterPrefix = QString(),
                              const QString& searchString = QString(), bool returnsBaudRate = false);

    // The next lower rate of the fall-back series; 9600 and below stay.
    static std::uint32_t NextLowerRate(std::uint32_t rate);
    bool HandleValid() const;

    // --- Port and search --------------------------------------------------------
    bool Active = false;
    QStringList Ports; // device paths
    int PortIx = -1;
    QString ActivePort;
    bool DeviceSettingsFound = false;
    QString USBDeviceID;
    bool DebugOn = false;
    QStringList DebugList;

    // --- Line settings ----------------------------------------------------------
    std::uint32_t BaudStart = 115200;
    std::uint32_t BaudRate = 115200;
    QStringList Rates;
    std::uint32_t ReadBufferSize = 256;
    std::uint32_t SendBufferSize = 256;
    std::uint32_t ReadInterval = 2;
    std::uint32_t ReadTimeoutMax = 4;
    std::uint32_t SendTimeoutMax = 4;
    // Milliseconds to let a failed write or read settle before the next try.
    std::uint32_t RetryPause = 20;

    // --- Reply recognition ------------------------------------------------------
    QString ReplyOk;
    QString ReplyError;
    QChar ReadEndChar;
    QChar ReplySplitter;
    std::int32_t ReplyOkCount = 0;
    std::int32_t ReplyOkCountExpected = 0;

    // --- Last exchange (reset by each SendText) -----------------------------------
    QString LastCommand;
    QString LastFilterPrefix;
    QString LastReplySearchString;
    bool LastSendOk = false;
    std::uint32_t SizeOfLastSent = 0;
    bool LastReadOk = false;
    std::uint32_t SizeOfLastReceived = 0;
    bool LastReplyHasData = false;
    bool LastReplyError = false;
    bool LastReplyOk = false;
    bool LastStringFound = false;
    QString LastReply;
    QString LastFilterResult;
    QString LastSendError;
    QString LastReadError;
    QString LastErrorReceived;
    const bool LastResultReturnsDeviceBaudRate = false;
    const bool LastResultIsInt = false;
    const std::int32_t LastResultAsInt = 0;
    const bool LastResultIsHex = false;
    const std::int32_t LastResultAsHex = 0;
    // Set when the device stopped answering with an error that means it is
    // gone (unplugged, far end closed); cleared by a successful open.
    bool PortLost = false;

    // --- Command stages -----------------------------------------------------------
    TComportStage Wake;
    TComportStage Reset;
    TComportStage StartMode;
    TComportStage Test;

    TDelayClock& Clock() { return fClock; }
    TSerialLine& Line() { return *fLine; }

protected:
    void Log(const QString& line);
    void CopyLastExchangeTo(TComportStage& stage) const;
    bool OpenNamedPort(const QString& portName);
    void Wait(std::uint32_t ms) { Delay(ms, fClock); }

private:
    std::unique_ptr<TSerialLine> fLine;
    TDelayClock& fClock;
};
