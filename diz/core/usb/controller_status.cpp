/*
 * Decodes controller replies from the shared byte buffer into the status fields, then derives the
 * boolean state from the raw flag and input words. Each decoder rewinds and reads the fields in a
 * fixed order, so the sequence of get calls defines the layout, and changing one field's width
 * shifts every field after it. SetID must run before decoding, because pin and output mapping and
 * the serial-number field depend on fID. DecodeKind6Reply calls SetBits itself for the position,
 * probe and info modes.
 */
#include "diz/core/usb/controller_status.h"

#include "diz/core/usb/controller_maps.h"

namespace diz {

void TZURinHardwareStatus::SetID(int kind) {
    fID = kind;
    // Any other kind records fID but leaves the endpoint unchanged.
    if (kind == 2 || kind == 3 || kind == 5)
        fUsbStatusEndpointNumber = 0x82;
    else if (kind == 6)
        fUsbStatusEndpointNumber = 0x84;
}

void TZURinHardwareStatus::SetBits() {
    const auto bit = [&](int n) { return (Flags >> n & 1) != 0; };
    // Bits 1 and 2 are active low: a cleared bit means present or latched.
    IsSdCardPresent = !bit(1);
    IsSdCardLatched = !bit(2);
    IsEmergencyStopPinActivated = bit(3);
    IsProbeActivated = bit(4);
    IsPaused = bit(5);
    IsSdCardWaiting = bit(6);
    IsDirectMotionInProgress = bit(7);
    IsMotionInProgress = bit(8);
    IsScanInProgress = bit(9);
    IsCoords = bit(10);
    IsSdCardPaused = bit(11);
    IsDirectMotionPaused = bit(12);
    IsCycleStartActive = bit(13);
    IsTerrainFollowActive = bit(14);
    IsTickleActive = bit(15);
    IsSdCardOperating = OperatingMode == 1;
    // These derived flags read the ones set above, so they must stay after them; IsPauseReady, for
    // example, holds only while motion runs and neither pause bit is set.
    IsInPosition = !IsMotionInProgress;
    IsPauseReady = IsMotionInProgress && !IsSdCardPaused && !IsDirectMotionPaused;
    IsContinueReady = (IsSdCardPaused || IsDirectMotionPaused) && !IsMotionInProgress;
    IsSdCardPauseReady = IsSdCardOperating && !IsSdCardPaused;
    IsSdCardContinueReady = (IsSdCardPaused && !IsMotionInProgress) || IsSdCardWaiting;
    IsEStopLatched = IsEmergencyStopPinActivated || IsInEstop();
    // These use logical bit numbers, because the decoders store AllInputs already mapped through
    // ControllerToLogicalPins.
    InputPinPause = AllInputs >> 6 & 1;
    InputPinEmergencyStop = AllInputs >> 7 & 1;
    InputPinProbe = AllInputs >> 8 & 1;
    InputPinCycleStart = AllInputs >> 9 & 1;
    InputPinAuxiliary1 = AllInputs >> 10 & 1;
    InputPinAuxiliary2 = AllInputs >> 11 & 1;
}

std::string TZURinHardwareStatus::LogLine() const {
    // Flags in decimal, followed by one word for each true flag, each word ending in a space.
    std::string s = std::to_string(Flags) + " ";
    const std::pair<bool, const char*> words[] = {
        {IsInPosition, "InPosition "},
        {IsMotionInProgress, "Motion "},
        {IsDirectMotionInProgress, "DirectMotion "},
        {IsSdCardPaused, "SdPaused "},
        {IsPaused, "Paused "},
        {IsSdCardPauseReady, "SdPauseReady "},
        {IsSdCardContinueReady, "SdContinueReady "},
        {IsSdCardWaiting, "Waiting "},
        {IsProbeActivated, "Probe "},
        {IsEmergencyStopPinActivated, "StopPin "},
        {IsSdCardLatched, "Latched "},
        {IsSdCardPresent, "Present "},
        {IsScanInProgress, "ScanInProgress "},
    };
    for (const auto& [on, word] : words)
        if (on) s += word;
    return s;
}

void TZURinHardwareStatus::advanceMilliseconds(uint16_t raw) {
    // The unsigned 16-bit difference wraps, so a raw counter going from 65530 to 4 adds 10; the
    // long counter stays right only if replies arrive less than 65536 ms apart.
    const uint16_t step = static_cast<uint16_t>(raw - InternalStatus.TimeInMillisecondsWord);
    TimeInMillisecondsLongWord += step;
    InternalStatus.TimeInMillisecondsWord = raw;
}

void TZURinHardwareStatus::DecodeMotionReply(TByteReversedBuffer& buf, TStatusTypeNew mode) {
    buf.Rewind();
    const bool probe = mode == stPROBE;
    Synch = buf.getLongWord();
    JobStatus.ExecutingID = static_cast<int32_t>(Synch);
    SequenceNumber = buf.getLongWord();
    BlockNumber = buf.getLongWord();
    // Probe replies fill ProbedPosition and all others fill Positions; seven axes are read and
    // slots 7 and 8 are zeroed.
    TAxesPositionsBuffer& pos = probe ? ProbedPosition : Positions;
    for (int i = 0; i < 7; ++i)
        pos.PosSteps[static_cast<size_t>(i)] = buf.getLongInt();
    pos.PosSteps[7] = pos.PosSteps[8] = 0;
    advanceMilliseconds(buf.getWord());
    buf.getWord();
    Flags = buf.getWord();
    InternalStatus.FirmwareVersionInstalled = buf.getWord();
    AllInputs = ControllerToLogicalPins(fID, buf.getWord());
    const uint16_t waiting = buf.getWord();
    // Only probe replies map the waiting word into controller numbering; other replies keep it
    // raw.
    IsWaitingFor = probe ? LogicalToControllerPins(fID, waiting) : waiting;
    InternalStatus.Q = buf.getWord();
    ACK = buf.getByte();
    StatusMode = static_cast<TStatusTypeNew>(buf.getByte());
    OperatingMode = buf.getByte();
    OutIO = ControllerToLogicalOutputs(fID, buf.getByte());
    SubBlockNumber = buf.getByte();
    InternalStatus.UserFlag = buf.getByte();
    Spindle = buf.getByte();
    // The tail differs: a probe reply ends with a one-byte tool, and others end with a
    // ComInProgress byte and a two-byte tool.
    if (probe) {
        Tool = buf.getByte();
    } else {
        InternalStatus.ComInProgress = buf.getByte();
        Tool = buf.getWord();
    }
}

void TZURinHardwareStatus::DecodeLoaderReply(TByteReversedBuffer& buf) {
    buf.Rewind();
    // Only kind 2 sends a serial number first, so ACK sits at byte 30 there and at byte 26 on
    // other kinds.
    if (fID == 2) HardwareInfo.HardwareSerialNumber = buf.getLongWord();
    HardwareInfo.FirmwareLoaderInstallationDate = buf.getLongWord();
    HardwareInfo.ModelNumber = buf.getLongWord();
    for (int i = 0; i < 4; ++i)
        buf.getLongWord();
    buf.getWord();
    ACK = buf.getByte();
}

bool TZURinHardwareStatus::DecodeKind6Reply(TByteReversedBuffer& buf, TStatusTypeNew wanted) {
    buf.Rewind();
    const uint16_t mode = buf.getWord();
    // A different mode returns false having read only the mode word, so no status field changes.
    if (mode != wanted) return false;
    StatusMode = wanted;
    switch (wanted) {
    case stPOSITION:
    case stPROBE: {
        const bool probe = wanted == stPROBE;
        ACK = buf.getWord();
        Tool = buf.getWord();
        buf.getWord();
        Synch = buf.getLongWord();
        JobStatus.ExecutingID = static_cast<int32_t>(Synch);
        SequenceNumber = buf.getLongWord();
        BlockNumber = buf.getLongWord();
        TAxesPositionsBuffer& pos = probe ? ProbedPosition : Positions;
        for (int i = 0; i < 6; ++i)
            pos.PosSteps[static_cast<size_t>(i)] = buf.getLongInt();
        pos.PosSteps[6] = pos.PosSteps[7] = pos.PosSteps[8] = 0;
        TimeInMillisecondsLongWord = buf.getLongWord();
        buf.getLongWord();
        // Sent as a 32-bit word, of which only the low 16 bits are kept.
        Flags = static_cast<uint16_t>(buf.getLongWord());
        // Probe replies carry the inputs as a 16-bit word; position replies carry them as a 32-bit
        // word.
        if (probe) {
            AllInputs = ControllerToLogicalPins(fID, buf.getWord());
            OutIO = static_cast<int32_t>(buf.getLongWord());
        } else {
            AllInputs = ControllerToLogicalPins(fID, buf.getLongWord());
            OutIO = static_cast<int32_t>(buf.getLongWord());
        }
        SetBits();
        break;
    }
    case stLOADER: {
        // The loader layout starts at byte 0, as on kinds 3 and 5.
        buf.Rewind();
        // Because of the rewind, this first long word also spans the mode word checked above.
        HardwareInfo.FirmwareLoaderInstallationDate = buf.getLongWord();
        HardwareInfo.ModelNumber = buf.getLongWord();
        for (int i = 0; i < 4; ++i)
            buf.getLongWord();
        buf.getWord();
        ACK = buf.getByte();
        break;
    }
    case stDATA:
        // The word after the mode is skipped, and the twelve long words fill Data in order.
        buf.getWord();
        TimeInMillisecondsLongWord = buf.getLongWord();
        SequenceNumber = buf.getLongWord();
        buf.getLongWord();
        for (int i = 0; i < 12; ++i)
            Data.Data[static_cast<size_t>(i)] = buf.getLongWord();
        break;
    case stINFO:
        ACK = buf.getWord();
        TimeInMillisecondsLongWord = buf.getLongWord();
        Flags = static_cast<uint16_t>(buf.getLongWord());
        InternalStatus.FirmwareVersionInstalled = static_cast<uint16_t>(buf.getLongWord());
        HardwareInfo.ModelNumber = buf.getLongWord();
        // As on probe replies, the waiting word is mapped into controller numbering.
        IsWaitingFor = LogicalToControllerPins(fID, buf.getLongWord());
        InternalStatus.Q = static_cast<uint16_t>(buf.getLongWord());
        OperatingMode = static_cast<uint8_t>(buf.getLongWord());
        SubBlockNumber = buf.getByte();
        InternalStatus.UserFlag = buf.getByte();
        Spindle = buf.getByte();
        SetBits();
        break;
    // A matching mode with no layout here still returns true, with only StatusMode updated.
    default:
        break;
    }
    return true;
}

} // namespace diz
