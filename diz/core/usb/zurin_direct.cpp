// Direct commands: one 64-byte packet per command, written to the direct
// pipe and acknowledged at once.
#include <algorithm>
#include <cmath>

#include "diz/core/library_log.h"
#include "diz/core/machine_definition.h"
#include "diz/core/nml_codes.h"
#include "diz/core/usb/controller_maps.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {
namespace {

// Builds the controller's direct commands as 64-byte packets in one shared command buffer and
// sends them on the direct endpoint. EncodeDirectCommand checks a command record's preconditions
// and maps its code to an opcode and fields. beginDirect clears the buffer and writes opcode and
// sync, and setP and setW fill the parameter slots. sendDirect then stamps the sequence number,
// writes the packet and turns the acknowledgement and status into a result code. The layout is
// opcode at byte 0, sync at 1 to 4, seven 32-bit parameters from byte 5, a 16-bit word at 33, the
// sequence at 35 and a flag byte at 39. Moves go through directMove, which sends an acceleration
// packet before the move packet.
constexpr int kP7 = 29;
// The 16-bit word sits just past P7's bytes 29 to 32, so setP(7) and setW never overlap.
constexpr int kW = 33;
// The sequence number fills bytes 35 to 38; sendDirect writes it, not beginDirect, so raw packets
// get it too.
constexpr int kSeq = 35;
constexpr int kB = 39;

// Accepts either reading of a 16-bit field, -32768..32767 signed or 0..65535 unsigned; the later
// cast keeps the bit pattern, so -1 and 65535 both go out as 0xFFFF.
bool fits16(int64_t v) {
    return v >= -32768 && v <= 65535;
}

// True when the mask sets at least one bit inside XYZABCMask and at least one other bit of
// AllAxesMask; the move commands refuse such a mask with code 12.
bool mixesAxisGroups(int32_t mask) {
    return (mask & XYZABCMask) != 0 && (mask & ~XYZABCMask & AllAxesMask) != 0;
}

} // namespace

// Advances fUSBid, which sendDirect later stamps at kSeq; every setP or setW for this packet must
// come after this call and before sendDirect.
void TzuRIN::beginDirect(uint8_t opcode) {
    // Every packet starts from zeros: nothing of an earlier one goes out.
    fUsbCommandBuffer.ClearPacket(64);
    fUsbCommandBuffer.addByteAt(opcode, 0);
    fUsbCommandBuffer.addLongIntAt(fSync, 1);
    ++fUSBid;
}

// Parameter n lands at byte 5 + 4(n-1): P1 at 5, P3 at 13, P7 at 29 (kP7).
void TzuRIN::setP(int n, int32_t v) {
    fUsbCommandBuffer.addLongIntAt(v, 5 + 4 * (n - 1));
}

// Throws TValueOutOfRange for values such as 70000 or -40000; nothing in this file catches it, so
// it leaves EncodeDirectCommand with the packet unsent.
void TzuRIN::setW(int32_t v) {
    if (!fits16(v)) throw TValueOutOfRange();
    fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(v), kW);
}

// A short write or a dropped link marks the status closed before throwing TUsbError, so each later
// sendDirect returns its preliminary code without writing.
void TzuRIN::writeDirectPacket(const uint8_t* bytes) {
    const int n = fUSB->bulkWrite(fUsbDirectCommandEndPointNumber, bytes, 64);
    if (n != 64 || !fUSB->IsConnected()) {
        fZStatus.SetIsOpen(false);
        throw TUsbError("USB Error: ");
    }
}

// Returns 2 when the link dropped, 10 in emergency stop, 0 when acknowledged, 999 when
// unacknowledged in a mode whose replies can be matched, and otherwise preliminary; a closed
// status also returns preliminary at once with nothing written. Callers passing 0 thus treat an
// unchecked reply as success, callers passing 999 as failure.
int TzuRIN::sendDirect(int preliminary, int sleepMs) {
    if (!fZStatus.IsOpen()) return preliminary;
    // Stamped here rather than in beginDirect so SendRawCommand's copied bytes get the current
    // number too.
    fUsbCommandBuffer.addLongWordAt(fUSBid, kSeq);
    fLastSentCommandSequenceNumber = fUSBid;
    // Byte 0 is the opcode, so this records the opcode actually sent.
    fLastCommandID = fUsbCommandBuffer[0];
    writeDirectPacket(fUsbCommandBuffer.Data());
    // The pause comes before the acknowledgement wait; commands 13, 36 and 70 use it.
    if (sleepMs > 0) fUSB->Sleep(sleepMs);
    // Taken before waiting, so the 999 case is decided by the mode as it stood when the packet
    // went out.
    const TStatusTypeNew mode = fZStatus.StatusMode;
    const bool acknowledged = waitForAcknowledgement();
    // Disconnection and e-stop are checked before the acknowledgement, so even a matched reply
    // yields 2 or 10 if either holds.
    if (!fUSB->IsConnected()) return 2;
    if (fZStatus.IsEStopLatched || fZStatus.IsInEstop()) return 10;
    if (acknowledged) return 0;
    // A reply that could be checked but never matched: the controller did
    // not take the command.
    const bool checkable =
        mode == stPOSITION || mode == stPROBE || mode == stRUN || mode == stINFO || mode == stLOADER;
    return checkable ? 999 : preliminary;
}

// Wraps the arguments in a command record flagged coDirect and runs it through
// EncodeDirectCommand, so the same preconditions and result codes apply.
int TzuRIN::sendDirectCode(int code, int index, int32_t axes0, int32_t axes1, int32_t axes2) {
    TNMLCommand nml;
    nml.ComCode = code;
    nml.ID.ComOptions = coDirect;
    nml.Index = index;
    nml.Axes[0] = axes0;
    nml.Axes[1] = axes1;
    nml.Axes[2] = axes2;
    return EncodeDirectCommand(nml);
}

// Sends a caller-built packet as is, except bytes 35 to 38, which sendDirect overwrites with the
// advanced fUSBid; byte 0 of com becomes fLastCommandID.
int TzuRIN::SendRawCommand(const uint8_t (&com)[64]) {
    if (!fZStatus.IsOpen()) return 999;
    fUsbCommandBuffer.ClearPacket(64);
    std::copy(com, com + 64, fUsbCommandBuffer.Data());
    ++fUSBid;
    try {
        const int r = sendDirect(999);
        // USB errors thrown by the write are reported as 2.
        return r == 0 ? 0 : r == 10 ? 10 : r == 2 ? 2 : 999;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Opcode 235 takes positions, velocity and the two accelerations in P1 to P5, y acceleration
// before x, and the count as 16 bits at P7's offset. A count outside fits16 gives 6 with nothing
// sent, and e-stop (10) is reported here as 999, unlike SendRawCommand.
int TzuRIN::RunBoundingBox(int x, int y, int num, int xAccel, int yAccel, int vel) {
    if (!fZStatus.IsOpen()) return 999;
    if (!fits16(num)) return 6;
    try {
        beginDirect(235);
        setP(1, x);
        setP(2, y);
        setP(3, vel);
        setP(4, yAccel);
        setP(5, xAccel);
        fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(num), kP7);
        const int r = sendDirect(999);
        return r == 0 ? 0 : r == 2 ? 2 : 999;
    } catch (const TUsbError&) {
        return 2;
    }
}

// Sends opcode 6 without waiting for a reply, pauses 250 ms, then sends a packet of zeros with
// byte 0 = 1 that carries neither sync nor sequence and does not advance fUSBid. It then switches
// to loader status, polls once and logs the identity fields read; a write failure throws TUsbError
// out of here.
void TzuRIN::enterLoader() {
    if (!fZStatus.IsOpen()) return;
    beginDirect(6);
    fUsbCommandBuffer.addLongWordAt(fUSBid, kSeq);
    writeDirectPacket(fUsbCommandBuffer.Data());
    fUSB->Sleep(250);
    fUsbCommandBuffer.ClearPacket(64);
    fUsbCommandBuffer.addByteAt(1, 0);
    writeDirectPacket(fUsbCommandBuffer.Data());
    SetStatusMode(stLOADER);
    GetStatus(true);
    LibraryLog().Add("hardware serial number: " + std::to_string(fZStatus.HardwareInfo.HardwareSerialNumber));
    LibraryLog().Add("model number: " + std::to_string(fZStatus.HardwareInfo.ModelNumber));
    LibraryLog().Add("loader installation date: " +
                     std::to_string(fZStatus.HardwareInfo.FirmwareLoaderInstallationDate));
}

// Sends two packets: opcode 63 as command 28 builds it, carrying the new acceleration code with
// the last slow and pause values, then the move itself. If the first is not accepted its code is
// returned and the move is not sent.
int TzuRIN::directMove(const TNMLCommand& in) {
    TNMLCommand nml = in;
    const int code = nml.ComCode;
    // Code 72 moves U, V and W only, so any XYZABC bit in its mask is refused too.
    if (mixesAxisGroups(nml.AxisMask)) return 12;
    if (code == 72 && (nml.AxisMask & XYZABCMask)) return 12;
    int32_t speed;
    // For a steps move the Axes values are already step counts for the first six axes; only the
    // sign flips on an axis with negative steps per mm, e.g. 100 becomes -100.
    if (code == ncStepsMove) {
        for (int i = 0; i < 6; ++i)
            nml.Steps.Dist[static_cast<size_t>(i)] =
                stepsMM(i) < 0 ? -nml.Axes[static_cast<size_t>(i)] : nml.Axes[static_cast<size_t>(i)];
        speed = RoundSat(nml.FeedMMSec);
    } else {
        stepsAndSpeeds(nml);
        speed = nml.Steps.maxSPS;
    }
    const int32_t acc = AccelerationCode(nml.FeedMMSec, nml.AccMMSecSec);
    fLastAcc = acc;
    beginDirect(63);
    setP(1, acc);
    setP(2, fLastSlowAcc);
    setP(3, fLastPauseAcc);
    setP(7, 0);
    // With the status closed both packets are skipped and success is reported.
    if (!fZStatus.IsOpen()) return 0;
    if (const int r = sendDirect(0); r != 0) return r;
    const bool uvw = code == 72;
    // With C diverted to A, C's distance goes in A's slot P4 and P6 is zeroed, so A's own distance
    // is not sent.
    const bool divert = divertCtoA() && !uvw;
    beginDirect(uvw ? 120 : 108);
    const TAxes& d = nml.Steps.Dist;
    if (uvw) {
        setP(1, d[axU]);
        setP(2, d[axV]);
        setP(3, d[axW]);
    } else {
        setP(1, d[axX]);
        setP(2, d[axY]);
        setP(3, d[axZ]);
        setP(4, divert ? d[axC] : d[axA]);
        setP(5, d[axB]);
        setP(6, divert ? 0 : d[axC]);
    }
    setP(7, speed);
    // SentAxisMask receives divertCtoA() even for a U, V, W move.
    setW(SentAxisMask(nml.AxisMask, divertCtoA()));
    // Flag byte 39 is 1 for relative distances, 0 for absolute.
    fUsbCommandBuffer.addByteAt(nml.Relative ? 1 : 0, kB);
    return sendDirect(0);
}

// Checks the preconditions each code needs, fills one packet and returns sendDirect's code;
// besides those and precondition codes, 6 means a parameter out of range and 12 mixed axis groups.
// Exceptions from setW and from the USB write are not caught here, and an unlisted code throws
// TUnsupportedCommand.
int TzuRIN::EncodeDirectCommand(const TNMLCommand& nml) {
    // fID is the controller kind; kinds 2 and 6 get different layouts below.
    const int kind = fID;
    const bool k2 = kind == 2;
    const TNMLGenericCommand& g = nml.Generic;
    const auto pre = [&](int flags) { return checkPreconditions(flags); };
    // Translates a logical pin mask into the controller's pin numbering for this kind.
    const auto pinMap = [&](int32_t v) {
        return static_cast<int32_t>(LogicalToControllerPins(kind, static_cast<uint32_t>(v)));
    };
// Returns the first nonzero checkPreconditions result from the encoder before any packet is
// started.
#define DIZ_PRE(flags)                                                                                       \
    do {                                                                                                     \
        if (const int pr = pre(flags)) return pr;                                                            \
    } while (0)
    switch (nml.ComCode) {
    case 3:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(144);
        setW(g.OnOff);
        if (!k2) setP(1, g.PinMask);
        return sendDirect(0);
    case 4:
        beginDirect(142);
        setP(1, g.Style);
        if (!k2) setP(2, g.PinMask);
        setW(g.OnOff);
        return sendDirect(0);
    case 5:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(140);
        setP(1, g.Style);
        setP(2, g.Branch);
        setW(g.OnOff);
        return sendDirect(0);
    case 6:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(171);
        setP(3, 0);
        // Kind 6 takes the mask as a full 32-bit P1; other kinds take it as the 16-bit word.
        if (kind == 6)
            setP(1, pinMap(g.PinMask));
        else
            setW(pinMap(g.PinMask));
        return sendDirect(0);
    case 7:
        DIZ_PRE(pcLeaveLoader | pcMoving);
        beginDirect(152);
        return sendDirect(0);
    case 8:
    case 44:
        DIZ_PRE(pcLeaveLoader | 0x100);
        beginDirect(151);
        return sendDirect(0);
    case 9:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(23);
        return sendDirect(0);
    case 10:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(200);
        return sendDirect(0);
    case 11:
    case 82: {
        DIZ_PRE(pcLeaveLoader);
        const bool uvw = nml.ComCode == 82;
        beginDirect(uvw ? 117 : 115);
        // Command 82 sends only U, V, W from Axes[6..8] with opcode 117; command 11 sends
        // Axes[0..5] with opcode 115, all pin-mapped.
        for (int i = 0; i < (uvw ? 3 : 6); ++i)
            setP(i + 1, pinMap(nml.Axes[static_cast<size_t>(uvw ? 6 + i : i)]));
        setW(nml.Index);
        return sendDirect(0);
    }
    case 12:
        DIZ_PRE(pcSelectRunMode);
        beginDirect(1);
        setP(1, nml.Axes[0]);
        return sendDirect(0);
    case 13: {
        beginDirect(4);
        fUSBid = 0; // the controller restarts its numbering here
        // Resetting after beginDirect's increment sends this packet with sequence 0 and the next
        // with 1; the reply is awaited after 200 ms and any failure reports 999.
        return sendDirect(999, 200);
    }
    case 14:
        enterLoader();
        return 999;
    case 16:
        beginDirect(10);
        return sendDirect(0);
    case 17:
        beginDirect(11);
        return sendDirect(999);
    case 18:
        // Kind 2 sends the bare opcode 11 that command 17 uses; other kinds send opcode 7 with
        // Axes[0] and Axes[1].
        beginDirect(k2 ? 11 : 7);
        if (!k2) {
            setP(1, nml.Axes[0]);
            setP(2, nml.Axes[1]);
        }
        return sendDirect(999);
    case 19:
        DIZ_PRE(pcStoragePresent | pcLeaveLoader | pcOpen);
        beginDirect(12);
        setP(1, nml.Index);
        setP(2, nml.Axes[0]);
        setP(3, 32);
        setP(4, 1);
        return sendDirect(0);
    case 20:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(13);
        return sendDirect(0);
    case 21:
        DIZ_PRE(pcStoragePresent | pcNoJobRunning | pcInPosition | pcLeaveLoader | pcOpen);
        beginDirect(14);
        setP(1, nml.Axes[0]);
        setP(2, 0);
        setW(nml.Index);
        return sendDirect(0);
    case 22:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(22);
        return sendDirect(0);
    case 23:
    case 25:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(nml.ComCode == 23 ? 25 : 27);
        setP(1, nml.Axes[0]);
        return sendDirect(0);
    case 24:
        // Index must lie from 0 to stINFO; the local mode changes before sending, so this packet's
        // reply is judged under the new mode, and kind 6 changes it only locally.
        if (nml.Index < 0 || nml.Index > stINFO) return 6;
        fZStatus.StatusMode = static_cast<TStatusTypeNew>(nml.Index);
        if (kind == 6) return 0;
        beginDirect(26);
        setW(nml.Index);
        return sendDirect(0);
    case 26:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(35);
        for (int i = 0; i < 4; ++i)
            setP(i + 1, nml.Axes[static_cast<size_t>(i)]);
        return sendDirect(0);
    case 28: {
        DIZ_PRE(pcLeaveLoader);
        // Normal and slow accelerations are coded against the same feed; the pause value is
        // AccMMSecSec times 10, rounded and clamped to 0..32767, e.g. 2.5 gives 25 and 5000 gives
        // 32767.
        const int32_t acc = AccelerationCode(nml.FeedMMSec, nml.Axes[0]);
        const int32_t slow = AccelerationCode(nml.FeedMMSec, nml.Axes[1]);
        const int32_t pause = std::clamp(RoundSat(nml.AccMMSecSec * 10), 0, 32767);
        beginDirect(63);
        setP(1, acc);
        setP(2, slow);
        setP(3, pause);
        setP(7, 0);
        // Stored before sending, so directMove resends slow and pause with every move even if this
        // packet failed.
        fLastAcc = acc;
        fLastSlowAcc = slow;
        fLastPauseAcc = pause;
        return sendDirect(0);
    }
    case 32:
    case 71:
    case 72:
        // Code 72 additionally refuses kind 2.
        DIZ_PRE(nml.ComCode == 72 ? pcLeaveLoader | pcNotKind2 : pcLeaveLoader);
        return directMove(nml);
    case 33:
        return SaveScanToSTL(g.Msg, g.tol);
    case 34: {
        DIZ_PRE(pcLeaveLoader);
        // Zero spacing would divide by zero: no scan of no cells.
        if (!(std::fabs(nml.Normal.x) > 0) || !(std::fabs(nml.Normal.y) > 0)) return 6;
        beginDirect(125);
        // Cell counts are span divided by spacing, rounded: end x 10 from center 0 at spacing 0.5
        // gives 20.
        setP(1, RoundSat((nml.EndPos.tran.x - nml.Center.x) / nml.Normal.x));
        setP(2, RoundSat((nml.EndPos.tran.y - nml.Center.y) / nml.Normal.y));
        setP(3, toSteps(nml.Center.z, axZ));
        setP(4, toSteps(nml.EndPos.tran.z, axZ));
        setP(5, toSteps(nml.Normal.x, axX));
        setP(6, toSteps(nml.Normal.y, axY));
        setP(7, nml.Steps.maxSPS);
        setW(g.Style);
        return sendDirect(0);
    }
    case 35:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(129);
        return sendDirect(0);
    case 36:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(130);
        for (int i = 0; i < 3; ++i)
            setP(i + 1, nml.Axes[static_cast<size_t>(i)]);
        return sendDirect(0, 100);
    case 37:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(131);
        return sendDirect(0);
    case 38:
    case 39:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(nml.ComCode == 38 ? 135 : 136);
        setP(1, nml.Index);
        return sendDirect(0);
    case 40:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(141);
        setP(1, nml.Steps.Dist[0]);
        setP(2, nml.Steps.Dist[1]);
        setP(7, nml.Steps.maxSPS);
        setW(g.OnOff);
        return sendDirect(0);
    case 41:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(143);
        setW(g.OnOff);
        return sendDirect(0);
    case 42:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(154);
        setP(7, nml.Index);
        return sendDirect(0);
    case 43: {
        // The integration frequency divides every planner velocity.
        if (nml.Index < 1 || nml.Index > 65535) return 6;
        beginDirect(155);
        setW(nml.Index);
        // Stored before the send, so they change even if the controller refuses; 65535 times 1000
        // still fits int32.
        fIntegrationFrequency = nml.Index;
        fIntegrationFrequency1000 = nml.Index * 1000;
        fPWMFreqConst = PwmConstant(kind, nml.SpindleSpeed);
        // Kind 2 carries the PWM constant in P1 and P2 and 1 in P3; other kinds carry Turn and
        // AxisMask.
        if (k2) {
            setP(1, fPWMFreqConst);
            setP(2, fPWMFreqConst);
            setP(3, 1);
        } else {
            setP(1, nml.Turn);
            setP(2, nml.AxisMask);
        }
        return sendDirect(0);
    }
    case 45:
        DIZ_PRE(pcLeaveLoader | 0x200);
        beginDirect(158);
        return sendDirect(0);
    case 46: {
        DIZ_PRE(pcLeaveLoader | pcNoJobRunning);
        if (mixesAxisGroups(nml.AxisMask)) return 12;
        TNMLCommand m = nml;
        for (int i = 0; i < 9; ++i)
            m.Steps.Dist[static_cast<size_t>(i)] = toSteps(m.EndPos[i], i);
        // A mask below 64 uses only bits 0 to 5 and goes out as six distances with opcode 160; any
        // higher bit selects opcode 162 with Dist[6..8], e.g. mask 64 sends the last three.
        const bool low = m.AxisMask < 64;
        beginDirect(low ? 160 : 162);
        for (int i = 0; i < (low ? 6 : 3); ++i)
            setP(i + 1, m.Steps.Dist[static_cast<size_t>(low ? i : 6 + i)]);
        setW(SentAxisMask(m.AxisMask, divertCtoA()));
        const int r = sendDirect(0);
        // The stored position is updated whatever sendDirect returned.
        SetCurrentFractionalStepPosition(m);
        return r;
    }
    case 49:
    case 50:
    case 51:
    case 52: {
        // 49 to 52 map in order to 163, 166, 167 and 168; none checks preconditions and any
        // failure reports 999.
        static const uint8_t ops[] = {163, 166, 167, 168};
        beginDirect(ops[nml.ComCode - 49]);
        return sendDirect(999);
    }
    case 53:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(175);
        setP(1, OutputMaskOfPin(kind, g.PinMask));
        setP(2, g.OnOff);
        return sendDirect(0);
    case 54:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(176);
        // Kind 2 fills the PWM fields only while command 76 has left the vector laser active;
        // other kinds always fill them and add word 2.
        if (!k2 || fVectorLaserActive) {
            setP(1, fPWMFreqConst);
            setP(2, DutyValue(kind, fPWMFreqConst, nml.SpindleSpeed));
        }
        if (!k2) setW(2);
        return sendDirect(0);
    case 55:
        beginDirect(201);
        return sendDirect(999);
    case 56:
    case 57:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(nml.ComCode == 56 ? 207 : 227);
        return sendDirect(0);
    case 58:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(228);
        setP(1, SentAxisMask(nml.AxisMask, divertCtoA()));
        setP(7, nml.Steps.maxSPS);
        return sendDirect(0);
    case 59:
        beginDirect(250);
        setP(1, nml.Axes[0]);
        setP(2, nml.Axes[1]);
        return sendDirect(0);
    case 62:
        // 62 and 75 send nothing and report 999.
        return 999;
    case 66: {
        DIZ_PRE(pcLeaveLoader);
        // Dwell seconds become whole milliseconds, e.g. 0.25 gives 250; negatives, NaN and values
        // past int32 give 6.
        const double ms = std::nearbyint(g.Dwell * 1000);
        if (!(ms >= 0) || ms > 2147483647.0) return 6;
        beginDirect(159);
        setP(1, static_cast<int32_t>(ms));
        return sendDirect(0);
    }
    case 67:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(181);
        // Kind 2 sends the mask inverted within 16 bits: 65535 minus the mapped mask.
        setP(1, k2 ? 65535 - pinMap(g.PinMask) : pinMap(g.PinMask));
        return sendDirect(0);
    case 68:
    case 85:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(182);
        setP(1, g.PinMask);
        return sendDirect(0);
    case 69:
        DIZ_PRE(pcStoragePresent);
        beginDirect(10);
        return sendDirect(0);
    case 70:
        beginDirect(251);
        return sendDirect(0, 100);
    case 73:
        DIZ_PRE(pcLeaveLoader | pcNotKind2);
        if (!fits16(g.Tool) || !fits16(g.Branch) || !fits16(g.Style)) return 6;
        beginDirect(190);
        fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(g.Tool), 5);
        fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(g.Branch), 9);
        fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(g.Style), 39);
        return sendDirect(0);
    case 75:
        return 999;
    case 77:
        DIZ_PRE(pcLeaveLoader | pcNotKind2);
        // Only the precondition result matters; nothing is sent.
        return 0;
    case 76:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(176);
        // On kind 2 this also records laser state: active for nonzero power, range 0 to that
        // power, and a new PWM constant from Dwell rounded.
        if (k2) {
            fVectorLaserActive = g.LaserPower != 0;
            fMinLaserPower = 0;
            fMaxLaserPower = g.LaserPower;
            fPWMFreqConst = PwmConstant(kind, std::nearbyint(g.Dwell));
            setP(1, fPWMFreqConst);
            setP(2, DutyValue(kind, fPWMFreqConst, g.LaserPower));
        } else {
            // Other kinds recompute the PWM constant only when bit 0 of PinMask is set; otherwise
            // the last stored constant is reused.
            if (g.PinMask & 1) fPWMFreqConst = PwmConstant(kind, std::nearbyint(g.Dwell));
            setP(1, fPWMFreqConst);
            setP(2, DutyValue(kind, fPWMFreqConst, g.LaserPower));
            setW(g.PinMask);
        }
        return sendDirect(0);
    case 79:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(177);
        if (!k2) {
            const int32_t pwm = PwmConstant(kind, std::nearbyint(g.Dwell));
            setP(1, pwm);
            setP(2, DutyValue(kind, pwm, g.LaserPower));
            setP(3, g.OnOff);
        }
        return sendDirect(0);
    case 80:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(171);
        setP(3, 1);
        // Same opcode as command 6 with P3 = 1; kind 6 puts 16 bits at P1's offset instead of in
        // the word field.
        if (kind == 6)
            fUsbCommandBuffer.addWordAt(static_cast<uint16_t>(ControllerToLogicalOutputs(kind, g.PinMask)),
                                        5);
        else
            setW(ControllerToLogicalOutputs(kind, g.PinMask));
        return sendDirect(0);
    case 81:
        beginDirect(249);
        setP(1, nml.Index);
        setP(2, nml.AxisMask);
        return sendDirect(0);
    case 83:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(175);
        setP(1, OutputPortMap(kind, g.PinMask));
        setP(2, g.OnOff);
        return sendDirect(0);
    case 84:
        if (!fZStatus.IsOpen()) return 2;
        // Waits for motion to stop without sending any packet.
        return waitForNoMotion();
    case 86:
        DIZ_PRE(pcLeaveLoader);
        beginDirect(252);
        setP(1, g.OnOff);
        return sendDirect(0);
    default:
        // Codes not listed, such as 15 or 27, throw instead of returning a code.
        throw TUnsupportedCommand();
    }
#undef DIZ_PRE
}

} // namespace diz
