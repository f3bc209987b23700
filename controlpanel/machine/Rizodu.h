#pragma once
// The panel's machine object for the serial controller that speaks a
// line-based text protocol: finds and identifies it, reads its status report,
// jogs, pauses, resumes, resets, switches the laser, sets and zeroes
// coordinates, and checks and probes with the touch plate. The controller
// works in inches; positions are handed out in the panel's unit.

#include "common/core/Comport.h"
#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/QZV.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>

// How a touch-plate probe ended.
enum class TProbeOutcome {
    Finished,  // the controller reported the end of the probe program
    NotSent,   // port closed or the probe command could not be written
    TimedOut,  // no end within ProbeTimeoutMs / ProbeMaxRounds
    Cancelled, // CancelWait() was called while waiting
    PortLost,  // the device went away
};

class Trizodu {
public:
    Trizodu(TQZV& qzv, TMessageDialogs& dialogs, std::unique_ptr<TSerialLine> line = MakeTermiosSerialLine(),
            TDelayClock& clock = SystemDelayClock());
    virtual ~Trizodu();
    Trizodu(const Trizodu&) = delete;
    Trizodu& operator=(const Trizodu&) = delete;

    // --- Connection -------------------------------------------------------------
    virtual bool comportConnect();
    virtual bool disconnectDIZ();

    // --- Exchanges ----------------------------------------------------------------
    // Appends " ?  " to a motion command without "?", and parses a status
    // report in the reply.
    virtual QString Query(QString& pcmd, std::uint32_t DelayPlus);
    virtual QString HardQuery(QString& pcmd, std::uint32_t DelayPlus);
    // Discards pending input, then a plain exchange without status parsing.
    virtual QString RunQuery(const QString& pcmd, std::uint32_t DelayPlus);
    virtual QString LCDQuery(const QString& pcmd, std::uint32_t ReplyTime, std::uint32_t DelayPlus);
    virtual TXyza queryPosition();
    virtual bool updateStatus();

    // --- Machine commands -----------------------------------------------------
    virtual bool pauseDIZ();
    virtual bool continueDIZ();
    virtual bool startLaser();
    virtual bool stopLaser();
    virtual bool softStop();
    virtual bool softReset();
    virtual bool jogDIZ(double feedRate, const QString& offset, const QString& G9Value);
    virtual bool jogDIZ(double feedRate, const TXyza& offset, std::int32_t axisMask, const QString& G9Value);
    virtual bool MoveAwayFromMaterial(double upUnits);
    virtual bool setCoord(const QString& coord, const QString& value);
    virtual bool setCoordtoZero(const QString& coord);
    virtual bool TouchplateCircuitComplete();
    virtual TProbeOutcome DetectTouchplate();
    // Ends a touch-plate wait at its next round (a button may call it while
    // the wait pumps events).
    void CancelWait() { fCancelRequested = true; }

    // --- Parsing ----------------------------------------------------------------------
    virtual QStringList formatPosition(const QString& ps);
    virtual QStringList formatProbe(const QString& ps);
    virtual void setPosition(const QString& sr);

    // --- Properties -------------------------------------------------------------
    bool Active() const { return FActive; }
    bool DebugOn() const { return FDebugOn; }
    void setDebugOn(bool on) { FDebugOn = on; }
    bool Ready() const { return FReady; }
    bool CanWrite() const { return FcanWrite; }
    bool LCDdisconnected() const { return FLCDdisconnected; }
    bool LCDBootloaderPicked() const { return FLCDBootloaderPicked; }
    QStringList& DebugList() { return FDebugList; }
    QStringList& ComportList() { return FComportList; }
    QString ProductVersion() const { return FProductVersion; }
    QString ControllerID() const { return FControllerID; }
    QString Model() const { return FModel; }
    QString Bootloader() const { return FBootloader; }
    QString Firmware() const { return FFirmware; }
    QString LastBootLoader() const { return FLastBootLoader; }
    void setLastBootLoader(const QString& v) { FLastBootLoader = v; }
    QString LastControllerID() const { return FLastControllerID; }
    void setLastControllerID(const QString& v) { FLastControllerID = v; }
    QString LCDID() const { return FLCDID; }
    QString LCDBootloader() const { return FLCDBootloader; }
    QString LCDFirmware() const { return FLCDFirmware; }
    QString LCDGraphics() const { return FLCDGraphics; }
    QString Operation() const { return FOperation; }
    QString OpLc() const { return FOpLc; }
    QString OpUc() const { return FOpUc; }
    std::int32_t JogStatus() const { return FJogStatus; }
    std::int32_t RunLine() const { return FRunLine; }
    TXyza PositionInches() const { return FPosition; }
    std::uint32_t BaudRate() const { return comport1->BaudRate; }
    std::uint32_t BaudStart() const { return comport1->BaudStart; }
    void setBaudStart(std::uint32_t rate) { comport1->BaudStart = rate; }
    // Updates the status first when connected; true while the machine moves.
    virtual bool Moving();
    // Last reported position in the panel unit, 4 decimals; -999 while the
    // port is closed. Does not query.
    virtual TXyza Position() const;
    bool PortOpen() const { return comport1->Active; }

    TComport& comport() { return *comport1; }
    TQZV& qzv() { return fQZV; }

    // Replies collected by the last DetectTouchplate ("[PRB:...]" lines).
    QString LastProbeReply;
    // Bounds of the touch-plate wait.
    std::uint32_t ProbeTimeoutMs = 120000;
    std::int32_t ProbeMaxRounds = 20000;

protected:
    void AddDebug(const QString& line);
    bool Acknowledged(const QString& reply) const;
    QString KeyValue(const QString& reply, const QString& key) const;
    QString ValueAfter(const QString& text, const QString& key) const;
    bool SendMode(const QString& G9Value, double feedRate, bool blankBeforeUnit);
    void Wait(std::uint32_t ms) { Delay(ms, comport1->Clock()); }

    TQZV& fQZV;
    TMessageDialogs& fDialogs;

    bool FActive = false;
    bool FDebugOn = false;
    bool FReady = true;
    bool FcanWrite = false;
    bool FLCDdisconnected = false;
    bool FLCDBootloaderPicked = false;
    QStringList FDebugList;
    QStringList FComportList;
    QString mydir;
    QString FProductVersion;
    QString FControllerID;
    QString FModel;
    QString FBootloader;
    QString FFirmware;
    QString FLastBootLoader;
    QString FLastControllerID;
    QString FLCDID;
    QString FLCDBootloader, FLCDFirmware, FLCDGraphics;
    QString FOperation = QStringLiteral("Idle");
    QString FOpLc = QStringLiteral("idle");
    QString FOpUc = QStringLiteral("IDLE");
    std::int32_t FJogStatus = 9;
    std::int32_t FLoops = 0;
    std::int32_t FRunLine = 0;
    TXyza FPosition;
    std::unique_ptr<TComport> comport1;
    bool fCancelRequested = false;
};
