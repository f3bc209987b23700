// Connecting, the status poll, the waits and the command preconditions.
#include <cstring>

#include "diz/core/library_log.h"
#include "diz/core/machine_definition.h"
#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/controller_protocol.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// After the first status read, up to eleven checks of sequence number and ACK are made before the
// wait gives up.
constexpr int kAckPolls = 11;
// With a 10 ms backend sleep per poll, this allows about 120 seconds for motion to stop.
constexpr int kIdlePolls = 12001;
// Connect option sentinels: the first returns right after opening, and the second skips the kind-2
// loader entry and exit.
constexpr int kConnectOnlyOpen = -99999;
constexpr int kConnectWithoutLoader = -88888;

// These are the status modes in which the acknowledgement and idle waits poll; in any other mode
// they give up at once.
bool pollsPositions(TStatusTypeNew m) {
    return m == stPOSITION || m == stPROBE || m == stRUN || m == stINFO;
}

} // namespace

TzuRIN::TzuRIN(std::unique_ptr<TUsbBackend> backend)
    : fUSB(std::make_unique<TUSBInterface>(std::move(backend))) {
    // fStatus is pointed at the driver's own fZStatus, so both names see the same status.
    fStatus = &fZStatus;
}

TzuRIN::~TzuRIN() {
    // The device itself is closed afterwards by the TUSBInterface destructor, when fUSB is
    // destroyed.
    closeJobFile();
}

void TzuRIN::SetID(int kind) {
    fID = kind;
    fZStatus.SetID(kind);
}

void TzuRIN::closeDevice() {
    fUSB->usb_close();
    fZStatus.SetIsOpen(false);
}

// Returns 0 when connected, 8 when already open and 2 on any failure. Pipes are chosen, the device
// opened, byte order set, descriptors read and the status marked open. Then kind 2 enters and
// leaves its loader and kind 6 selects position mode. Finally, one status poll must succeed with
// the link still connected.
int TzuRIN::Connect(int id, int connectOptions) {
    if (fZStatus.IsOpen()) {
        LibraryLog().Add("already open ************************");
        return 8;
    }
    // Reset before anything can fail, so firmware values from an earlier device do not survive a
    // failed connect.
    fZStatus.InternalStatus.FirmwareMustBeUpdated = false;
    fZStatus.InternalStatus.FirmwareVersionInstalled = 0;
    // Another kind has no device class to open.
    if (!IsControllerKind(id)) return 2;
    fUsbMotionStreamCommandBufferEndpointNumber = StreamPipeOf(id);
    fUsbDataBufferWriteEndPointNumber = StreamPipeOf(id);
    fUsbDataBufferReadEndPointNumber = kDataReadPipe;
    fUsbDirectCommandEndPointNumber = kDirectPipe;
    SetID(id);
    // A failed open leaves the status closed, so nothing needs closing here.
    if (!fUSB->usb_open(id)) return 2;
    try {
        // Only kind 2 uses reversed byte order, and it is set in all three buffers before any
        // reply is decoded.
        const bool big = id == 2;
        fUsbReadBuffer.SetReverse(big);
        fUsbCommandBuffer.SetReverse(big);
        fUsbStreamBuffer.SetReverse(big);
        if (id != 2) {
            std::string text;
            fUSB->ReadStringDescriptor(3, text);
            char* end = nullptr;
            // The whole text must be a decimal number: "20250" gives 20250, while "20250a", empty
            // text or a value above 32 bits gives 0.
            const unsigned long serial = text.empty() ? 0 : std::strtoul(text.c_str(), &end, 10);
            fZStatus.HardwareInfo.HardwareSerialNumber =
                (!text.empty() && end && *end == 0 && serial <= 0xFFFFFFFFul) ? static_cast<uint32_t>(serial)
                                                                              : 0;
            fUSB->ReadStringDescriptor(9, fDesc9);
            // Kind 6 replies only when asked, so its first status comes from an explicit request;
            // the result is not checked here.
            if (id == 6) kind6StatusRequest(stINFO);
        }
        // Must precede the polls below: pollStatus returns 2 for loader and motion replies while
        // the status says closed.
        fZStatus.SetIsOpen(true);
        LibraryLog().Add("open");
        if (id == 2 && connectOptions != kConnectWithoutLoader) enterLoader();
        // kConnectOnlyOpen stops here, leaving a kind-2 device inside its loader.
        if (connectOptions == kConnectOnlyOpen) return 0;
        // The wait goes through the backend, so a simulated clock advances by 200 ms.
        fUSB->Sleep(200);
        if (id == 2 && connectOptions != kConnectWithoutLoader) leaveLoader();
        if (id == 6) SetStatusMode(stPOSITION);
        // Success needs both a clean poll and a link that no transfer has cut short.
        if (GetStatus(false) == 0 && fUSB->IsConnected()) return 0;
    } catch (const std::exception&) {
    }
    // A half-made connection is closed, so the next attempt starts afresh.
    closeDevice();
    return 2;
}

void TzuRIN::leaveLoader() {
    // Sends direct code 13, then selects run-mode status and polls once, so StatusMode is current
    // for later checks.
    sendDirectCode(13);
    SetStatusMode(stRUN);
    GetStatus(false);
}

void TzuRIN::Disconnect() {
    try {
        // A final poll refreshes IsConnected, and a reachable kind-2 device is put back into its
        // loader. Errors are swallowed so the device is always closed.
        GetStatus(false);
        if (fUSB->IsConnected() && fID == 2) enterLoader();
    } catch (const std::exception&) {
    }
    closeDevice();
}

void TzuRIN::DisconnectNoLoader() {
    try {
        GetStatus(false);
    } catch (const std::exception&) {
    }
    closeDevice();
}

// Each kind-6 status is a request and reply pair: 64 bytes with opcode and mode byte on the direct
// pipe, then 64 bytes read from the status pipe. Returns 2 (device closed) on a short transfer, 6
// when the reply cannot be decoded for that mode, and 0 otherwise.
int TzuRIN::kind6StatusRequest(TStatusTypeNew mode) {
    uint8_t request[64] = {};
    request[0] = kStatusRequestOpcode;
    request[kStatusRequestModeByte] = static_cast<uint8_t>(mode);
    fUSB->bulkWrite(fUsbDirectCommandEndPointNumber, request, 64);
    fUsbReadBuffer.ClearPacket(64);
    const int n = fUSB->bulkRead(fZStatus.UsbStatusEndpointNumber(), fUsbReadBuffer.Data(), 64);
    if (n != 64 || !fUSB->IsConnected()) {
        closeDevice();
        return 2;
    }
    // Flags and in-position are saved before decoding, so a log line is written only when one of
    // them changes, not on every poll.
    const uint16_t flags = fZStatus.Flags;
    const bool inPosition = fZStatus.IsInPosition;
    if (!fZStatus.DecodeKind6Reply(fUsbReadBuffer, mode)) return 6;
    if (flags != fZStatus.Flags || inPosition != fZStatus.IsInPosition) LibraryLog().Add(fZStatus.LogLine());
    return 0;
}

// Only TUsbError is turned into a closed device and code 2; any other exception reaches the
// caller.
int TzuRIN::GetStatus(bool isLoader) {
    try {
        return pollStatus(isLoader);
    } catch (const TUsbError&) {
        // A device that failed a transfer is gone: the status says so.
        closeDevice();
        return 2;
    }
}

int TzuRIN::pollStatus(bool isLoader) {
    if (!fUSB->IsConnected()) {
        fZStatus.SetIsOpen(false);
        return 2;
    }
    // Other kinds read a reply from the status pipe unprompted, but kind 6 must ask, and isLoader
    // forces loader mode.
    if (fID == 6) return kind6StatusRequest(isLoader ? stLOADER : fZStatus.StatusMode);
    fUsbReadBuffer.ClearPacket(64);
    const int n = fUSB->bulkRead(fZStatus.UsbStatusEndpointNumber(), fUsbReadBuffer.Data(), 64);
    if (n != 64 || !fUSB->IsConnected()) {
        // A reply cut short is a lost device: nothing of it is decoded.
        closeDevice();
        return 2;
    }
    // Byte 55 holds the mode the controller answered in, and it is stored even when nothing else
    // is decoded.
    fUsbReadBuffer.SetIndex(55);
    const auto mode = static_cast<TStatusTypeNew>(fUsbReadBuffer.getByte());
    fZStatus.StatusMode = mode;
    if (isLoader || mode == stLOADER) {
        if (!fZStatus.IsOpen()) return 2;
        fZStatus.DecodeLoaderReply(fUsbReadBuffer);
        return 0;
    }
    // Any other mode is recorded but its data is left undecoded, and the poll counts as a success.
    if (mode != stPOSITION && mode != stPROBE && mode != stRUN) return 0;
    if (!fZStatus.IsOpen()) return 2;
    const uint16_t flags = fZStatus.Flags;
    const bool inPosition = fZStatus.IsInPosition;
    fZStatus.DecodeMotionReply(fUsbReadBuffer, mode);
    fZStatus.SetBits();
    if (flags != fZStatus.Flags || inPosition != fZStatus.IsInPosition) LibraryLog().Add(fZStatus.LogLine());
    return 0;
}

int TzuRIN::SetStatusMode(TStatusTypeNew mode) {
    TNMLCommand nml;
    nml.ComCode = 24;
    nml.ID.ComOptions = coDirect;
    // The mode travels in Index of direct command 24; the return value is EncodeDirectCommand's
    // result.
    nml.Index = mode;
    return EncodeDirectCommand(nml);
}

TNMLPosInt TzuRIN::GetPositionSteps() {
    GetStatus(false);
    TNMLPosInt p;
    for (int i = 0; i < 9; ++i)
        p[i] = fZStatus.Positions.PosSteps[static_cast<size_t>(i)];
    return p;
}

TNMLPosInt TzuRIN::GetProbedPositionSteps() {
    // Switches to probe mode only for one poll and then restores the earlier mode. Poll results
    // are not checked, so a failed poll returns the previous probed values.
    const TStatusTypeNew remembered = fZStatus.StatusMode;
    SetStatusMode(stPROBE);
    GetStatus(false);
    SetStatusMode(remembered);
    TNMLPosInt p;
    for (int i = 0; i < 9; ++i)
        p[i] = fZStatus.ProbedPosition.PosSteps[static_cast<size_t>(i)];
    return p;
}

// Sleeps 10 ms first. In loader mode, one poll compares only ACK, since the loader reply carries
// no sequence number to match. Otherwise it polls without pausing until both sequence number and
// ACK match the last command. It returns false on a failed poll, a lost link or a mode that does
// not poll.
bool TzuRIN::waitForAcknowledgement() {
    fUSB->Sleep(10);
    const TStatusTypeNew mode = fZStatus.StatusMode;
    if (mode == stLOADER) {
        // The loader reply carries the opcode it took.
        if (GetStatus(true) != 0) return false;
        return fZStatus.ACK == fLastCommandID;
    }
    if (!pollsPositions(mode)) return false;
    if (GetStatus(false) != 0) return false;
    for (int i = 0; i < kAckPolls && fUSB->IsConnected(); ++i) {
        if (fZStatus.SequenceNumber == fLastSentCommandSequenceNumber && fZStatus.ACK == fLastCommandID)
            return true;
        if (GetStatus(false) != 0) return false;
    }
    return false;
}

// Returns 0 once nothing moves, nothing is waited for and nothing is paused. It returns 2 when a
// poll fails, and 999 for a non-polling mode or after every poll is used up.
int TzuRIN::waitForNoMotion() {
    if (!pollsPositions(fZStatus.StatusMode)) return 999;
    for (int i = 0; i < kIdlePolls; ++i) {
        fUSB->Sleep(10);
        if (GetStatus(false) != 0) return 2;
        if (!fZStatus.IsMotionInProgress && fZStatus.IsWaitingFor == 0 && !fZStatus.IsPaused) return 0;
    }
    return 999;
}

// Checks run in a fixed order and the first failure wins: pcOpen|pcInPosition on a closed device
// gives 2, not 4. Code 4 covers both the position and the job-state mismatches.
int TzuRIN::checkPreconditions(int flags) {
    if ((flags & pcOpen) && !fZStatus.IsOpen()) return 2;
    if ((flags & pcInPosition) && !fZStatus.IsInPosition) return 4;
    if ((flags & pcMoving) && fZStatus.IsInPosition) return 11;
    if ((flags & pcStoragePresent) && !fZStatus.IsSDReady()) return 5;
    if ((flags & pcJobRunning) && fZStatus.OperatingMode != 1) return 4;
    if ((flags & pcNoJobRunning) && fZStatus.OperatingMode == 1) return 4;
    // The two preparatory steps use the loader opcodes: memory-page work
    // needs the kind-2 loader, every other command needs it left.
    if ((flags & pcSelectRunMode) && fZStatus.StatusMode != stLOADER && fZStatus.StatusMode != stPOSITION &&
        fID == 2)
        enterLoader();
    // Leaves the loader only when the last status actually reported loader mode.
    if ((flags & pcLeaveLoader) && fZStatus.StatusMode == stLOADER) leaveLoader();
    if ((flags & pcNotKind2) && fID == 2) return 12;
    return 0;
}

TControllerStatusView TzuRIN::StatusView() const {
    const TZURinHardwareStatus& s = fZStatus;
    TControllerStatusView v;
    v.IsOpen = s.IsOpen();
    v.Positions = s.Positions.PosSteps;
    v.ProbedPosition = s.ProbedPosition.PosSteps;
    v.ExecutingID = s.JobStatus.ExecutingID;
    v.CompileTime = s.JobStatus.CompileTime;
    v.RunTime = s.JobStatus.RunTime;
    v.ModelNumber = s.HardwareInfo.ModelNumber;
    v.HardwareSerialNumber = s.HardwareInfo.HardwareSerialNumber;
    v.FirmwareMustBeUpdated = s.InternalStatus.FirmwareMustBeUpdated;
    v.FirmwareVersionInstalled = s.InternalStatus.FirmwareVersionInstalled;
    v.Q = s.InternalStatus.Q;
    v.UserFlag = s.InternalStatus.UserFlag;
    v.TimeInMillisecondsLongWord = s.TimeInMillisecondsLongWord;
    v.IsLoadSuccessful = s.IsLoadSuccessful;
    v.MotionStreamIsRunInProgress = s.MotionStreamIsRunInProgress();
    v.IsSDReady = s.IsSDReady();
    v.Tool = s.Tool;
    v.Spindle = s.Spindle;
    v.IsEmergencyStopPinActivated = s.IsEmergencyStopPinActivated;
    v.IsInEstop = s.IsInEstop();
    v.IsInPosition = s.IsInPosition;
    v.IsDirectMotionInProgress = s.IsDirectMotionInProgress;
    v.IsPaused = s.IsPaused;
    v.IsProbeActivated = s.IsProbeActivated;
    v.IsScanInProgress = s.IsScanInProgress;
    v.IsCycleStartActive = s.IsCycleStartActive;
    v.IsTerrainFollowActive = s.IsTerrainFollowActive;
    v.IsTickleActive = s.IsTickleActive;
    v.OutIO = s.OutIO;
    v.AllInputs = static_cast<int32_t>(s.AllInputs);
    v.IsCoords = s.IsCoords;
    v.ACK = s.ACK;
    v.IsWaitingFor = static_cast<int32_t>(s.IsWaitingFor);
    return v;
}

// Fractional positions are kept in 1/32768 step, so 10 steps is stored as 327680.
void TzuRIN::SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>& steps) {
    for (size_t i = 0; i < 9; ++i)
        fCurrentPosInFractionalSteps[i] = int64_t(steps[i]) * 32768;
}

void TzuRIN::SetCurrentFractionalStepPosition(const TNMLCommand& nml) {
    for (size_t i = 0; i < 9; ++i)
        if (nml.AxisMask & (1 << i)) fCurrentPosInFractionalSteps[i] = int64_t(nml.Steps.Dist[i]) * 32768;
}

double TzuRIN::stepsMM(int axis) const {
    // Without a machine definition every axis counts 100 steps per mm, so toSteps(1.5, axis) works
    // from 150.
    return fMachineDef ? fMachineDef->Axis(axis).StepsMM() : 100.0;
}

bool TzuRIN::divertCtoA() const {
    return fMachineDef && fMachineDef->DivertCtoA() != 0;
}

int32_t TzuRIN::toSteps(double mm, int axis) const {
    return RoundSat(mm * stepsMM(axis));
}

// Does nothing without a machine definition. Otherwise it sends direct command 28 for axes 0 to 2,
// with the acceleration settings and the axis-0 maximum velocity. The send result is ignored, so
// it always returns 0.
int TzuRIN::SetupHardware() {
    if (!fMachineDef) return 0;
    TNMLCommand nml;
    nml.ComCode = 28;
    nml.ID.ComOptions = coDirect;
    nml.AxisMask = 7;
    nml.Axes[0] = RoundSat(fMachineDef->MaxAccelMMSec());
    nml.Axes[1] = RoundSat(fMachineDef->JogAccel());
    nml.AccMMSecSec = fMachineDef->PauseAccel();
    nml.FeedMMSec = fMachineDef->Axis(0).MaxVelMMSec();
    SendCommandToHardware(nml);
    return 0;
}

// Exceptions become codes: 2 for a USB failure, 12 for an unsupported command, 6 for an overrun or
// out-of-range value, and 7 for a stream I/O failure. Direct commands ignore the destination.
int TzuRIN::SendCommandToHardware(const TNMLCommand& nml) {
    try {
        if (nml.ID.ComOptions == coDirect) return EncodeDirectCommand(nml);
        switch (fDestBuffer) {
        case dbSafetyBlock:
        case dbJobFile:
            return EncodeStreamCommand(nml);
        case dbStorage:
            // Storage without a ready card sends nothing and still returns 0.
            if (checkPreconditions(pcStoragePresent) != 0) return 0;
            return EncodeStreamCommand(nml);
        default:
            return 0;
        }
    } catch (const TUsbError&) {
        return 2;
    } catch (const TUnsupportedCommand&) {
        return 12;
    } catch (const TBufferOverrun&) {
        return 6;
    } catch (const TValueOutOfRange&) {
        return 6;
    } catch (const std::ios_base::failure&) {
        return 7;
    }
}

} // namespace diz
