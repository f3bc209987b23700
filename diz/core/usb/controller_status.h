// What the USB controller last reported: positions, the flag word and the
// flags derived from it, pins, job and loader data, and the data block of the
// data mode; with the decoders of the 64-byte status replies of each kind.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "diz/core/hardware.h"
#include "diz/core/usb/byte_reversed_buffer.h"

namespace diz {

struct TLoaderStatusBuffer {
    uint32_t ModelNumber = 0;
    uint32_t HardwareSerialNumber = 0;
    uint32_t FirmwareLoaderInstallationDate = 0;
};

struct TInternalStatusBuffer {
    uint16_t Q = 0;
    uint8_t UserFlag = 0;
    uint8_t ComInProgress = 0;
    uint16_t FirmwareVersionInstalled = 0;
    bool FirmwareMustBeUpdated = false;
    uint16_t TimeInMillisecondsWord = 0;
};

struct TJobStatus {
    int32_t RunTime = 0;
    int32_t CompileTime = 0;
    int32_t ExecutingID = 0;
};

struct TAxesPositionsBuffer {
    std::array<int32_t, 9> PosSteps{};
};

struct TDataBuffer {
    std::array<uint32_t, 16> Data{};
};

class TZURinHardwareStatus : public THardwareStatus {
public:
    TZURinHardwareStatus() = default;

    void SetID(int kind);
    int ID() const { return fID; }
    uint8_t UsbStatusEndpointNumber() const { return fUsbStatusEndpointNumber; }

    // Derives every flag from the flag word, inputs, operating mode and e-stop.
    void SetBits();
    // The log line of the flags ("<word> InPosition Motion ...").
    std::string LogLine() const;

    // Replies of kinds 2, 3 and 5 (positions, probe and run modes); the reply
    // is read from byte 0 of buf in its byte order.
    void DecodeMotionReply(TByteReversedBuffer& buf, TStatusTypeNew mode);
    void DecodeLoaderReply(TByteReversedBuffer& buf);
    // A kind-6 reply; false when its mode is not the one asked for.
    bool DecodeKind6Reply(TByteReversedBuffer& buf, TStatusTypeNew wanted);

    TLoaderStatusBuffer HardwareInfo;
    TInternalStatusBuffer InternalStatus;
    TJobStatus JobStatus;
    TAxesPositionsBuffer Positions;
    TAxesPositionsBuffer ProbedPosition;
    TDataBuffer Data;

    uint16_t Flags = 0;
    uint8_t OperatingMode = 0;
    bool IsEStopLatched = false;
    bool IsInPosition = true;
    uint32_t Synch = 0;
    int32_t OutIO = 0;
    uint32_t AllInputs = 0;
    uint16_t ACK = 0;
    uint32_t TimeInMillisecondsLongWord = 0;
    uint32_t IsWaitingFor = 0;
    bool InputPinPause = false, InputPinEmergencyStop = false, InputPinProbe = false;
    bool InputPinCycleStart = false, InputPinAuxiliary1 = false, InputPinAuxiliary2 = false;
    bool IsEmergencyStopPinActivated = false, IsProbeActivated = false, IsPaused = false;
    bool IsDirectMotionInProgress = false, IsMotionInProgress = false, IsScanInProgress = false;
    bool IsCoords = false, IsDirectMotionPaused = false, IsSdCardOperating = false;
    bool IsSdCardPaused = false, IsSdCardPresent = false, IsSdCardLatched = false;
    bool IsSdCardWaiting = false, IsLoadSuccessful = false, IsPauseReady = false;
    bool IsContinueReady = false, IsSdCardPauseReady = false, IsSdCardContinueReady = false;
    bool IsCycleStartActive = false, IsTerrainFollowActive = false, IsTickleActive = false;
    TStatusTypeNew StatusMode = stPOSITION;
    uint32_t SequenceNumber = 0;
    uint32_t BlockNumber = 0;
    uint8_t SubBlockNumber = 0;
    uint16_t Tool = 0;
    uint8_t Spindle = 0;

    bool IsSDReady() const { return IsSdCardPresent; }
    bool MotionStreamIsRunInProgress() const { return IsSdCardOperating; }

private:
    void advanceMilliseconds(uint16_t raw);

    int fID = 0;
    uint8_t fUsbStatusEndpointNumber = 0x82;
};

} // namespace diz
