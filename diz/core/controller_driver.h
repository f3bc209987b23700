// What the system object needs from a real controller driver beyond the
// abstract driver: its kind, its decoded status and a few direct operations.
// The USB controller driver derives from this; tests use a simulated one.
#pragma once

#include <array>
#include <cstdint>

#include "diz/core/hardware.h"

namespace diz {

// The controller's last reported status, as the system object copies it into
// the exported status record.
struct TControllerStatusView {
    bool IsOpen = false;
    std::array<int32_t, 9> Positions{};      // steps
    std::array<int32_t, 9> ProbedPosition{}; // steps
    int32_t ExecutingID = 0;
    int32_t CompileTime = 0;
    int32_t RunTime = 0;
    uint32_t ModelNumber = 0;
    uint32_t HardwareSerialNumber = 0;
    bool FirmwareMustBeUpdated = false;
    int32_t FirmwareVersionInstalled = 0;
    int32_t Q = 0;
    int32_t UserFlag = 0;
    uint32_t TimeInMillisecondsLongWord = 0;
    bool IsLoadSuccessful = false;
    bool MotionStreamIsRunInProgress = false;
    bool IsSDReady = false;
    int32_t Tool = 0;
    int32_t Spindle = 0;
    bool IsEmergencyStopPinActivated = false;
    bool IsInEstop = false;
    bool IsInPosition = true;
    bool IsDirectMotionInProgress = false;
    bool IsPaused = false;
    bool IsProbeActivated = false;
    bool IsScanInProgress = false;
    bool IsCycleStartActive = false;
    bool IsTerrainFollowActive = false;
    bool IsTickleActive = false;
    int32_t OutIO = 0;
    int32_t AllInputs = 0;
    bool IsCoords = false;
    int32_t ACK = 0;
    int32_t IsWaitingFor = 0;
};

class TControllerDriver : public TCNCHardware {
public:
    // Controller kind (2, 3, 5 or 6).
    virtual void SetID(int kind) = 0;
    virtual int ID() const = 0;
    virtual TControllerStatusView StatusView() const = 0;
    virtual void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>& steps) = 0;
    virtual void SendRawCommandDirect(const uint8_t (&com)[64]) = 0;
};

} // namespace diz
