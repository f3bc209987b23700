// The abstract controller driver. The planner and the system object reach a
// controller only through these virtual operations; this base does nothing,
// so the library runs without output before a controller is connected.
#pragma once

#include <cstdint>
#include <string>

#include "diz/core/nml_types.h"

namespace diz {

class TBaseMechanicalDef;

// Status mode of a controller status reply (one byte on the wire).
enum TStatusTypeNew : uint8_t {
    stPOSITION = 0,
    stPROBE = 1,
    stRUN = 2,
    stSPI = 3,
    stMACH = 4,
    stLOADER = 5,
    stCURRENT = 6,
    stDATA = 7,
    stINFO = 8,
};

class THardwareStatus {
public:
    virtual ~THardwareStatus() = default;
    bool IsOpen() const { return fIsOpen; }
    void SetIsOpen(bool v) { fIsOpen = v; }
    bool IsInEstop() const { return fEStop; }
    void SetIsInEstop(bool v) { fEStop = v; }

protected:
    bool fIsOpen = false;
    bool fEStop = false;
};

class TCNCHardware {
public:
    TCNCHardware() = default;
    virtual ~TCNCHardware() = default;
    TCNCHardware(const TCNCHardware&) = delete;
    TCNCHardware& operator=(const TCNCHardware&) = delete;

    virtual int Connect(int id, int connectOptions);
    virtual void Disconnect();
    virtual void DisconnectNoLoader();
    virtual int SetupHardware();
    virtual int CloseBuffer();
    virtual int SendCommandToHardware(const TNMLCommand& nml);
    virtual int ChangeDestBuffer(int dest, int fileStart, const std::string& fileName);
    virtual int RunStorageBufferFrom(int index);
    virtual int GetStatus(bool isLoader);
    virtual TNMLPosInt GetPositionSteps();
    virtual TNMLPosInt GetProbedPositionSteps();

    // The base keeps no status record of its own.
    THardwareStatus* Status() const { return fStatus; }
    TBaseMechanicalDef* MachineDef() const { return fMachineDef; }
    void SetMachineDef(TBaseMechanicalDef* def) { fMachineDef = def; }
    int DestBuffer() const { return fDestBuffer; }
    const std::string& Desc9() const { return fDesc9; }

protected:
    THardwareStatus* fStatus = nullptr;
    TBaseMechanicalDef* fMachineDef = nullptr; // not owned
    int fDestBuffer = 0;
    std::string fDesc9;
};

} // namespace diz
