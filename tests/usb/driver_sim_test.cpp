// The driver against the simulated controller: connecting every kind,
// acknowledged direct commands, a job through storage run to its end, and
// the faults the simulator injects.
#include <gtest/gtest.h>

#include "diz/core/library_log.h"
#include "diz/core/nml_codes.h"
#include "sim_fixture.h"

namespace diz {
namespace {

using test::Direct;
using test::Queued;
using test::TSimDriver;

// Drives the USB driver against the simulated controller through TSimDriver, which holds the
// driver and the sim side by side. Each test connects with a kind number, sends commands through
// SendCommandToHardware or the buffer calls, and checks both what the driver reports and the raw
// packets the sim recorded. Faults are flags on d.sim->Faults, set between calls, so a test can
// connect cleanly and then break the link. The EveryKind cases run once for each of kinds 2, 3, 5
// and 6. Results are integer codes: 0 is success, and 2, 5, 6, 8, 10, 12 and 999 are the failures
// each test names.
class EveryKind : public ::testing::TestWithParam<int> {};

TEST_P(EveryKind, ConnectsReadsStatusAndDisconnects) {
    const int kind = GetParam();
    TSimDriver d;
    ASSERT_EQ(d.Connect(kind), 0);
    EXPECT_TRUE(d.driver->StatusView().IsOpen);
    EXPECT_EQ(d.sim->Kind(), kind);
    // Kind 6 reads status from endpoint 0x84; every other kind reads it from 0x82.
    EXPECT_EQ(d.driver->ZStatus().UsbStatusEndpointNumber(), kind == 6 ? 0x84 : 0x82);
    // Kind 2 is left out of the serial-number and description checks.
    if (kind != 2) {
        EXPECT_EQ(d.driver->ZStatus().HardwareInfo.HardwareSerialNumber, d.sim->SerialNumber);
        EXPECT_EQ(d.driver->Desc9(), d.sim->Description);
    }
    EXPECT_EQ(d.driver->GetStatus(false), 0);
    // A second Connect while the device is open is refused with 8 instead of reopening it.
    EXPECT_EQ(d.Connect(kind), 8);
    d.driver->Disconnect();
    EXPECT_FALSE(d.driver->StatusView().IsOpen);
    EXPECT_FALSE(d.sim->IsOpen());
}

TEST_P(EveryKind, DirectMoveIsAcknowledgedAndRuns) {
    const int kind = GetParam();
    TSimDriver d;
    ASSERT_EQ(d.Connect(kind), 0);
    TNMLCommand m = Direct(ncStraightMove);
    // Mask 3 selects x and y; EndPos and DeltaPos agree because the move starts at the origin.
    m.AxisMask = 3;
    m.EndPos.tran.x = 10;
    m.EndPos.tran.y = -5;
    m.DeltaPos.tran.x = 10;
    m.DeltaPos.tran.y = -5;
    m.FeedMMSec = 20;
    m.AccMMSecSec = 200;
    ASSERT_EQ(d.driver->SendCommandToHardware(m), 0);
    const std::vector<uint8_t>& move = d.sim->DirectPackets().back();
    // 108 is the first byte of the move packet and, below, the acknowledgement the controller
    // returns for it.
    EXPECT_EQ(move[0], 108);
    // The sequence number travels at 35-38 and comes back with the opcode.
    EXPECT_EQ(d.driver->ZStatus().ACK, 108);
    EXPECT_EQ(d.driver->ZStatus().SequenceNumber, d.driver->LastSequenceNumber());
    // Waiting for no motion lets the move finish, so the position read next is the end point: 10
    // mm and -5 mm at 100 steps/mm give 1000 and -500 steps.
    TNMLCommand wait = Direct(ncWaitForNoMotion);
    ASSERT_EQ(d.driver->SendCommandToHardware(wait), 0);
    const TNMLPosInt p = d.driver->GetPositionSteps();
    EXPECT_EQ(p.x, 1000);
    EXPECT_EQ(p.y, -500);
}

TEST_P(EveryKind, EveryDirectPacketStartsZeroed) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(GetParam()), 0);
    TNMLCommand m = Direct(ncSetAxisPosition);
    // Mask 63 sets all six axes and fills P1 to P6 with 1 to 6, so stray bytes from this packet
    // would show up in the flag packet sent after it.
    m.AxisMask = 63;
    for (int i = 0; i < 6; ++i)
        m.EndPos[i] = 1 + i;
    ASSERT_EQ(d.driver->SendCommandToHardware(m), 0);
    TNMLCommand flag = Direct(ncSetUserFlag);
    flag.Generic.OnOff = 1;
    ASSERT_EQ(d.driver->SendCommandToHardware(flag), 0);
    const std::vector<uint8_t>& last = d.sim->DirectPackets().back();
    EXPECT_EQ(last[0], 252);
    // Nothing of the position packet's P2..P6 is left behind.
    for (int i = 9; i < 33; ++i)
        EXPECT_EQ(last[static_cast<size_t>(i)], 0) << i;
    // Bytes 33 to 38 are not checked, since 35 to 38 hold the sequence number.
    for (int i = 39; i < 64; ++i)
        EXPECT_EQ(last[static_cast<size_t>(i)], 0) << i;
}

TEST_P(EveryKind, GCodeJobThroughStorageRunsToItsLastLine) {
    const int kind = GetParam();
    TSimDriver d;
    ASSERT_EQ(d.Connect(kind), 0);
    // Switching to storage makes the following commands build a job on the controller instead of
    // running at once.
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
    // Three planner cycles per line, lines 1 to 40, then the end.
    double x = 0;
    // Each entry adds 0.01 mm, so the 120th entry leaves x at 1.2 mm.
    for (int line = 1; line <= 40; ++line)
        for (int k = 0; k < 3; ++k) {
            TNMLCommand p = Queued(ncPosition, line);
            x += 0.01;
            p.EndPos.tran.x = x;
            ASSERT_EQ(d.driver->SendCommandToHardware(p), 0);
        }
    // The dwell with ID 41 is the job's last entry, the one ExecutingID must reach.
    TNMLCommand dwell = Queued(ncDwell, 41);
    dwell.Generic.Dwell = 0.05;
    ASSERT_EQ(d.driver->SendCommandToHardware(dwell), 0);
    ASSERT_EQ(d.driver->CloseBuffer(), 0);
    EXPECT_TRUE(d.driver->ZStatus().IsLoadSuccessful);
    // RunTime counts entries: 120 positions plus the dwell make 121.
    EXPECT_EQ(d.driver->ZStatus().JobStatus.RunTime, 121);
    ASSERT_EQ(d.driver->RunStorageBufferFrom(0), 0);
    ASSERT_EQ(d.driver->GetStatus(false), 0);
    // Kind 6 reports its operating mode only in the info reply; motion
    // shows the running job on every kind.
    const auto running = [&] {
        return d.driver->ZStatus().MotionStreamIsRunInProgress() || d.driver->ZStatus().IsMotionInProgress;
    };
    EXPECT_TRUE(running());
    int32_t seen = 0;
    // Each poll advances the simulated clock by 5 ms; 100 polls bound the test, and ExecutingID
    // must never go backwards between polls.
    for (int poll = 0; poll < 100 && running(); ++poll) {
        d.sim->Advance(5);
        ASSERT_EQ(d.driver->GetStatus(false), 0);
        EXPECT_GE(d.driver->ZStatus().JobStatus.ExecutingID, seen);
        seen = d.driver->ZStatus().JobStatus.ExecutingID;
    }
    EXPECT_FALSE(running());
    EXPECT_EQ(d.driver->ZStatus().JobStatus.ExecutingID, 41);
    EXPECT_EQ(d.driver->GetPositionSteps().x, 120); // 1.2 mm at 100 steps/mm
}

// Kind 4 is absent here because the driver refuses it outright.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::Values(2, 3, 5, 6));

TEST(DriverConnect, UnknownKindIsRefusedBeforeOpening) {
    TSimDriver d;
    // The refusal with 2 comes before the device is opened, so the sim never sees an open.
    EXPECT_EQ(d.Connect(4), 2);
    EXPECT_FALSE(d.sim->IsOpen());
}

TEST(DriverConnect, Kind2ConnectOptions) {
    TSimDriver d;
    // The second Connect argument selects an option: -99999 leaves the status mode at stLOADER,
    // while -88888 connects without sending any direct packet whose first byte is 6.
    ASSERT_EQ(d.Connect(2, -99999), 0);
    EXPECT_EQ(d.driver->ZStatus().StatusMode, stLOADER);
    TSimDriver e;
    ASSERT_EQ(e.Connect(2, -88888), 0);
    for (const std::vector<uint8_t>& p : e.sim->DirectPackets())
        EXPECT_NE(p[0], 6); // the loader is never entered
}

TEST(DriverConnect, SecondConnectLogsAlreadyOpen) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    EXPECT_EQ(d.Connect(3), 8);
    // The refusal is also written to the library log, as its last line.
    EXPECT_EQ(LibraryLog().Lines().back(), "already open ************************");
}

TEST(DriverConnect, FailedConnectClosesTheDevice) {
    TSimDriver d;
    d.sim->Faults.ShortTransfer = true;
    // A short transfer during connect fails it with 2 and closes the device again.
    EXPECT_EQ(d.Connect(3), 2);
    EXPECT_FALSE(d.driver->StatusView().IsOpen);
    EXPECT_FALSE(d.sim->IsOpen());
    // The next attempt is a fresh one, not "already open".
    d.sim->Faults.ShortTransfer = false;
    EXPECT_EQ(d.Connect(3), 0);
}

TEST(DriverConnect, UnreadableDescriptorsGiveSerial0AndNoDescription) {
    TSimDriver d;
    d.sim->Faults.NoDescriptors = true;
    ASSERT_EQ(d.Connect(5), 0);
    // With no readable descriptors the connect still succeeds; the serial falls back to 0 and the
    // description to an empty string.
    EXPECT_EQ(d.driver->ZStatus().HardwareInfo.HardwareSerialNumber, 0u);
    EXPECT_EQ(d.driver->Desc9(), "");
}

TEST(DriverFaults, UnpluggedDeviceIsNotConnected) {
    TSimDriver d;
    d.sim->Faults.Unplugged = true;
    EXPECT_EQ(d.Connect(5), 2);
    d.sim->Faults.Unplugged = false;
    ASSERT_EQ(d.Connect(5), 0);
    d.sim->Faults.Unplugged = true;
    // Once the device is gone, commands and status both return 2 and the driver marks itself
    // closed.
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncSavePosition)), 2);
    EXPECT_EQ(d.driver->GetStatus(false), 2);
    EXPECT_FALSE(d.driver->StatusView().IsOpen);
}

TEST(DriverFaults, ShortStatusReplyIsALostDevice) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    d.sim->Faults.ShortTransfer = true;
    EXPECT_EQ(d.driver->GetStatus(false), 2);
    EXPECT_FALSE(d.driver->StatusView().IsOpen);
    // The second call also gives 2, because the first one already closed the device.
    EXPECT_EQ(d.driver->GetStatus(false), 2);
}

TEST(DriverFaults, StaleAcknowledgementIs999) {
    for (int kind : {2, 3, 6}) {
        TSimDriver d;
        ASSERT_EQ(d.Connect(kind), 0);
        d.sim->Faults.StaleAck = true;
        TNMLCommand flag = Direct(ncSetUserFlag);
        // With stale acknowledgements every direct command returns 999.
        EXPECT_EQ(d.driver->SendCommandToHardware(flag), 999) << kind;
        // A move is not sent when its acceleration packet was not taken.
        const size_t before = d.sim->DirectPackets().size();
        TNMLCommand m = Direct(ncStraightMove);
        m.AxisMask = 1;
        m.EndPos.tran.x = m.DeltaPos.tran.x = 1;
        m.FeedMMSec = 10;
        EXPECT_EQ(d.driver->SendCommandToHardware(m), 999);
        // The move sends its acceleration packet, opcode 63, first; when that one is not
        // acknowledged the move packet itself is never sent, so exactly one packet is added.
        EXPECT_EQ(d.sim->DirectPackets().size(), before + 1);
        EXPECT_EQ(d.sim->DirectPackets().back()[0], 63);
    }
}

TEST(DriverFaults, EStopPinTurnsResultsInto10) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(5), 0);
    d.sim->Faults.EStop = true;
    // With the emergency-stop pin active a command returns 10, and the status view shows the pin.
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncSavePosition)), 10);
    EXPECT_TRUE(d.driver->StatusView().IsEmergencyStopPinActivated);
}

TEST(DriverFaults, StorageAbsent) {
    for (int kind : {3, 6}) {
        TSimDriver d;
        ASSERT_EQ(d.Connect(kind), 0);
        d.sim->Faults.StorageAbsent = true;
        ASSERT_EQ(d.driver->GetStatus(false), 0);
        EXPECT_FALSE(d.driver->StatusView().IsSDReady);
        // Kind 6 refuses storage with 999 and kind 3 with 5; either way the destination stays 0,
        // and running from storage gives 5.
        EXPECT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), kind == 6 ? 999 : 5) << kind;
        EXPECT_EQ(d.driver->DestBuffer(), 0);
        EXPECT_EQ(d.driver->RunStorageBufferFrom(0), 5);
    }
}

TEST(DriverFaults, EndlessMoveEndsTheIdleWaitWithATimeOut) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    // EndlessMove keeps the sim reporting motion, so the idle wait can only end by its time-out.
    d.sim->Faults.EndlessMove = true;
    TNMLCommand m = Direct(ncStraightMove);
    m.AxisMask = 1;
    m.EndPos.tran.x = m.DeltaPos.tran.x = 1;
    m.FeedMMSec = 10;
    ASSERT_EQ(d.driver->SendCommandToHardware(m), 0);
    const int64_t before = d.sim->NowMs();
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncWaitForNoMotion)), 999);
    EXPECT_GE(d.sim->NowMs() - before, 120000); // 12,001 polls of 10 ms on the simulated clock
    // A device lost during the wait ends it at once with 2.
    d.sim->Faults.Unplugged = true;
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncWaitForNoMotion)), 2);
}

TEST(DirectCommands, UnsupportedCodeIs12AndMixedMoveChangesNothing) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    // ncArcMove has no direct form and returns 12.
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncArcMove)), 12);
    const size_t before = d.sim->DirectPackets().size();
    for (int code : {ncStraightMove, ncSetAxisPosition}) {
        TNMLCommand m = Direct(code);
        // Bit 64 adds the u axis to x; such a mixed move, and a mixed set-position, are both
        // refused with 12 before any packet is built.
        m.AxisMask = 1 | 64;
        m.EndPos.tran.x = m.DeltaPos.tran.x = 5;
        m.EndPos.u = m.DeltaPos.u = 5;
        m.FeedMMSec = 10;
        EXPECT_EQ(d.driver->SendCommandToHardware(m), 12) << code;
    }
    EXPECT_EQ(d.sim->DirectPackets().size(), before);
    ASSERT_EQ(d.driver->ChangeDestBuffer(dbStorage, 0, ""), 0);
    TNMLCommand m = Queued(ncStraightMove, 3);
    // The same holds in storage mode with y and v: the stream-buffer index and the fixed-point
    // positions stay at zero, so a refused entry leaves no partial state.
    m.AxisMask = 2 | 128;
    m.EndPos.tran.y = m.DeltaPos.tran.y = 5;
    m.EndPos.v = m.DeltaPos.v = 5;
    m.FeedMMSec = 10;
    EXPECT_EQ(d.driver->SendCommandToHardware(m), 12);
    EXPECT_EQ(d.driver->StreamBuffer().Index(), 0);
    for (int64_t p : d.driver->FixedPointPositions())
        EXPECT_EQ(p, 0);
}

TEST(DirectCommands, OutOfRangeValuesAreRefused) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(3), 0);
    TNMLCommand dwell = Direct(ncDwell);
    dwell.Generic.Dwell = -1;
    // A negative dwell is out of range and returns 6.
    EXPECT_EQ(d.driver->SendCommandToHardware(dwell), 6);
    TNMLCommand tool = Direct(ncDeclareTool);
    tool.Generic.Tool = 70000;
    EXPECT_EQ(d.driver->SendCommandToHardware(tool), 6);
    TNMLCommand freq = Direct(ncSetBaseFrequencies);
    freq.Index = 0;
    // Index 0 is refused with 6 and leaves the integration frequency at 75.
    EXPECT_EQ(d.driver->SendCommandToHardware(freq), 6);
    EXPECT_EQ(d.driver->IntegrationFrequency(), 75);
    TNMLCommand scan = Direct(ncPerformScanXY);
    scan.EndPos.tran.x = 10;
    EXPECT_EQ(d.driver->SendCommandToHardware(scan), 6); // zero spacing
}

TEST(DirectCommands, AccelerationAndKind2Refusals) {
    TSimDriver d;
    ASSERT_EQ(d.Connect(2), 0);
    TNMLCommand acc = Direct(ncSetAxisAccel);
    acc.FeedMMSec = 50;
    acc.Axes[0] = 500;
    acc.Axes[1] = 0;
    // An acceleration of 1e9 comes out as 32767, the largest positive 16-bit value, instead of
    // being refused.
    acc.AccMMSecSec = 1e9;
    ASSERT_EQ(d.driver->SendCommandToHardware(acc), 0);
    const std::vector<uint8_t>& p = d.sim->DirectPackets().back();
    EXPECT_EQ(p[0], 63);
    EXPECT_EQ((p[7] << 8) | p[8], 328); // big-endian P1
    // The word at bytes 11 and 12 is 1 even though Axes[1] is 0.
    EXPECT_EQ((p[11] << 8) | p[12], 1);
    EXPECT_EQ((p[15] << 8) | p[16], 32767);
    // Kind 2 has no tool declaration, so the command returns 12.
    EXPECT_EQ(d.driver->SendCommandToHardware(Direct(ncDeclareTool)), 12);
}

TEST(DirectCommands, RawCommandIsAcknowledgedOr999) {
    TSimDriver d;
    // Only the first byte is set; the rest of the 64-byte packet is zero.
    uint8_t com[64] = {252};
    EXPECT_EQ(d.driver->SendRawCommand(com), 999); // closed: nothing sent
    ASSERT_EQ(d.Connect(6), 0);
    EXPECT_EQ(d.driver->SendRawCommand(com), 0);
    d.sim->Faults.StaleAck = true;
    // Raw commands are checked for their acknowledgement too, and give 999 when it is stale.
    EXPECT_EQ(d.driver->SendRawCommand(com), 999);
}

} // namespace
} // namespace diz
