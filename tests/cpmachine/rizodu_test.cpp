/*
 * Drives Trizodu against a controller simulator on a pseudo-terminal from PtyFixture: connection
 * and identification, status report parsing, the exact command texts for jogs, coordinates, pause
 * and laser, and the bounded waits of the touch-plate probe. Simulator options make the device
 * fail in chosen ways; a test changes them by stopping the simulator, starting it again and
 * building a new link. Dialogs are scripted, so every message the link would show lands in
 * dialogs.Shown for checking. Command checks compare only the bytes since the last TakeReceived,
 * so tests call it once to drop setup traffic first.
 */
#include "controlpanel/machine/Rizodu.h"

#include "common/core/ScriptedMessageDialogs.h"
#include "common/core/StringUtilities.h"

#include "../common/QStringPrinter.h"
#include "PtyFixture.h"

#include <cmath>

namespace {

class RizoduPty : public PtyFixture {
protected:
    // Opens the simulator's port without the full search and identification.
    void OpenLink(TSimOptions options = {}) {
        // A new simulator starts with an empty record of received bytes, so seen goes back to 0; a
        // stale larger offset would make substr throw std::out_of_range.
        StartSim(options);
        seen = 0;
        // The new link replaces any earlier one that was bound to a stopped simulator.
        link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
        Relax(link->comport());
        ASSERT_TRUE(link->comport().OpenPort(0));
    }
    // Everything the controller received since the last call, split into
    // the lines of the protocol.
    std::string TakeReceived() {
        // Returns only the bytes past seen and moves seen to the end, so two calls never return
        // the same byte.
        const std::string all = sim->Received();
        std::string fresh = all.substr(seen);
        seen = all.size();
        return fresh;
    }

    TQZV qzv;
    TScriptedMessageDialogs dialogs;
    std::unique_ptr<Trizodu> link;
    // Count of received bytes already handed out by TakeReceived.
    std::size_t seen = 0;
};

TEST_F(RizoduPty, ConnectsAndIdentifies) {
    StartSim();
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
    Relax(link->comport());
    // comportConnect runs the full search and identification that OpenLink skips.
    ASSERT_TRUE(link->comportConnect());
    EXPECT_TRUE(link->Active());
    EXPECT_EQ(link->ControllerID(), "6699"); // #sn=1A2B
    EXPECT_EQ(link->Model(), "3");
    EXPECT_EQ(link->Bootloader(), "b302"); // #bv=12E
    EXPECT_EQ(link->LCDBootloader(), "1.05");
    EXPECT_EQ(link->LCDID(), "4711");
    EXPECT_EQ(link->LCDFirmware(), "2.10");
    EXPECT_EQ(link->LCDGraphics(), "3.00");
    EXPECT_FALSE(link->LCDdisconnected());
    EXPECT_EQ(link->BaudRate(), 115200u);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    const std::string sent = sim->Received();
    // Each command goes out followed by two carriage returns.
    for (const char* cmd : {"$BPNV\r\r", "$BPNS\r\r", "$BPNM\r\r", "$BPNB\r\r", "G90 G20\r\r", "$BM=1\r\r",
                            "$BT{#LBV\r\r", "$BT{#LSN\r\r", "$BT{#LAV\r\r", "$BT{#LGV\r\r", "$BM=3\r\r"})
        EXPECT_NE(sent.find(cmd), std::string::npos) << cmd;

    link->queryPosition(); // leaves a status report as the port's last reply
    EXPECT_TRUE(link->disconnectDIZ());
    EXPECT_EQ(link->Position().X, -999);
    // A closed port answers no query, not even with the last reply it had.
    EXPECT_EQ(link->LCDQuery("#LBV", 200, 100), "");
    EXPECT_EQ(link->RunQuery("?", 0), "");
    // Nor does a command succeed on it on the strength of an old acknowledgement.
    EXPECT_FALSE(link->pauseDIZ());
    EXPECT_FALSE(link->continueDIZ());
    EXPECT_FALSE(link->startLaser());
    EXPECT_FALSE(link->stopLaser());
    EXPECT_FALSE(link->softStop());
    EXPECT_FALSE(link->softReset());
}

// A pendant error during connection shows exactly one dialog, still connects and marks the pendant
// as disconnected.
TEST_F(RizoduPty, PendantErrorsAndAbsence) {
    TSimOptions lcdError;
    lcdError.LcdError = true;
    StartSim(lcdError);
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
    Relax(link->comport());
    ASSERT_TRUE(link->comportConnect());
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].Text.startsWith("LCD communication error (ER 5"));
    EXPECT_TRUE(link->LCDdisconnected());

    // Without a pendant the LCD queries bring only acknowledgements.
    sim->Stop();
    dialogs.Shown.clear();
    TSimOptions noLcd;
    noLcd.NoLcd = true;
    StartSim(noLcd);
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
    Relax(link->comport());
    ASSERT_TRUE(link->comportConnect());
    // A missing pendant is no error: no dialog, the pendant fields stay empty, and the
    // controller's own ID is still read.
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_TRUE(link->LCDdisconnected());
    EXPECT_EQ(link->LCDBootloader(), "");
    EXPECT_EQ(link->LCDID(), "");
    EXPECT_EQ(link->ControllerID(), "6699");
}

TEST_F(RizoduPty, PortLostDuringIdentificationIsNoConnection) {
    TSimOptions vanish;
    vanish.VanishAfter = 9; // the search and the serial-number query are answered
    StartSim(vanish);
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
    Relax(link->comport());
    EXPECT_FALSE(link->comportConnect());
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(link->PortOpen());
    // The ID read before the port vanished stays in place even though the connection failed.
    EXPECT_EQ(link->ControllerID(), "6699");
}

// With a device that never answers, every rate tried fails and the port is left closed.
TEST_F(RizoduPty, NoDeviceMeansNotConnected) {
    TSimOptions silent;
    silent.SilentAfter = 0;
    StartSim(silent);
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine());
    link->comport().BaudStart = 19200; // fewer rates to try
    EXPECT_FALSE(link->comportConnect());
    EXPECT_FALSE(link->Active());
    EXPECT_FALSE(link->PortOpen());
}

TEST_F(RizoduPty, StatusQueryInInchesAndMillimetres) {
    OpenLink();
    sim->WithController([](TSimController& c) {
        c.SetPosition(0, 1);
        c.SetPosition(1, 2.5);
        c.SetPosition(2, -0.5);
    });
    // Status replies carry inches; queryPosition sends only "?" and stores the reported axes.
    TXyza p = link->queryPosition();
    EXPECT_EQ(TakeReceived(), "?\r\r");
    EXPECT_DOUBLE_EQ(p.X, 1);
    EXPECT_DOUBLE_EQ(p.Y, 2.5);
    EXPECT_DOUBLE_EQ(p.Z, -0.5);
    EXPECT_EQ(link->Operation(), "Idle");
    EXPECT_EQ(link->JogStatus(), 0);

    qzv.UnitSize = EuMillimeter;
    // Position() converts the stored inches to the current display unit without a new query: 1,
    // 2.5 and -0.5 become 25.4, 63.5 and -12.7.
    p = link->Position();
    EXPECT_DOUBLE_EQ(p.X, 25.4);
    EXPECT_DOUBLE_EQ(p.Y, 63.5);
    EXPECT_DOUBLE_EQ(p.Z, -12.7);

    SetLocaleDecimalSeparator(u','); // reports keep their "." under any user format
    sim->WithController([](TSimController& c) { c.SetPosition(0, 3.25); });
    link->queryPosition();
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 3.25);
    SetLocaleDecimalSeparator(u'.');
}

TEST_F(RizoduPty, StatusReportEdgeCases) {
    OpenLink();
    // Every field distinct, so reading one from another's place shows.
    link->setPosition("<Idle,MPos:1.0000,2.0000,-0.5000,0.2500,6>");
    const TXyza five = link->PositionInches();
    EXPECT_DOUBLE_EQ(five.X, 1);
    EXPECT_DOUBLE_EQ(five.Y, 2);
    EXPECT_DOUBLE_EQ(five.Z, -0.5);
    EXPECT_DOUBLE_EQ(five.A, 0.25);
    // OpLc and OpUc give the operation name in lower and upper case.
    EXPECT_EQ(link->OpLc(), "idle");
    // The fifth field becomes the jog status.
    EXPECT_EQ(link->JogStatus(), 6);

    link->setPosition("<Run,MPos:1,2,3,4>"); // four parts: the fourth is also the motion field
    EXPECT_DOUBLE_EQ(link->PositionInches().A, 4);
    EXPECT_EQ(link->JogStatus(), 4);
    EXPECT_EQ(link->OpUc(), "RUN");

    link->setPosition("<Hold,MPos:7,x8,9:1,0,1>"); // bad part keeps its axis, ":" reads 0
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 7);
    EXPECT_DOUBLE_EQ(link->PositionInches().Y, 2);
    EXPECT_DOUBLE_EQ(link->PositionInches().Z, 0);
    // The unreadable part is recorded in DebugList.
    EXPECT_FALSE(link->DebugList().isEmpty());

    link->setPosition("<Idle,MPos:5,6>"); // too few parts: nothing changes
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 7);
    link->setPosition("no report");
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 7);

    // formatProbe drops the brackets, turns ':' into '=' and splits on commas; a reply without the
    // closing bracket gives an empty list.
    EXPECT_EQ(link->formatProbe("[PRB:1.0,2.0,-0.5:1]"), (QStringList{"PRB=1.0", "2.0", "-0.5=1"}));
    EXPECT_TRUE(link->formatProbe("[PRB:1.0,2.0").isEmpty());
}

TEST_F(RizoduPty, QueryAppendsTheStatusRequestToMotion) {
    OpenLink();
    // Query appends " ?  " to a motion command, changing the caller's string as well as what is
    // sent, so the reply carries a status report that updates the position.
    QString cmd = "G0 X1";
    const QString reply = link->Query(cmd, 0);
    EXPECT_EQ(cmd, "G0 X1 ?  ");
    EXPECT_EQ(TakeReceived(), "G0 X1 ?  \r\r");
    EXPECT_TRUE(reply.contains("MPos:"));
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 1);

    // A command that is not motion goes out unchanged.
    QString plain = "$BPNS";
    link->Query(plain, 0);
    EXPECT_EQ(plain, "$BPNS");
}

TEST_F(RizoduPty, JogsInTheDisplayUnitWithDotNumbers) {
    OpenLink();
    link->queryPosition(); // the reset before a jog needs an idle report
    TakeReceived();
    SetLocaleDecimalSeparator(u',');
    qzv.UnitSize = EuMillimeter;
    // Mask 1|4 picks X and Z, so Y and A are not sent; "1" gives relative G91 here and "0"
    // absolute G90 in the next call. In millimetres the feed 120 goes out as 120 × 25.4 ≈ 3048 at
    // full precision, and every number keeps '.' despite the ',' separator.
    EXPECT_TRUE(link->jogDIZ(120, TXyza{2.54, 0, -1.5, 9}, 1 | 4, "1"));
    EXPECT_EQ(TakeReceived(), "\x18\r\rG91G21 F3047.99999999671\r\rG01 X2.540 Z-1.500 ?\r\r");
    // 2.54 mm read back in inches is 0.1.
    EXPECT_NEAR(link->PositionInches().X, 0.1, 1e-9);
    EXPECT_NEAR(link->Position().Z, -1.5, 0.00127); // reports carry 4 decimals of an inch

    qzv.UnitSize = UsInches;
    // The text form turns "Y0,25" into "Y0.25" and sends it after a leading space.
    EXPECT_TRUE(link->jogDIZ(15.5, "Y0,25", "0"));
    EXPECT_EQ(TakeReceived(), "\x18\r\rG90 G20 F15.5\r\r G01 Y0.25 ?\r\r");
    EXPECT_DOUBLE_EQ(link->PositionInches().Y, 0.25);
    SetLocaleDecimalSeparator(u'.');

    // Raises Z by a relative move in inches at F120.
    EXPECT_TRUE(link->MoveAwayFromMaterial(0.2));
    EXPECT_EQ(TakeReceived(), "\x18\r\rG91 G20 F120\r\r G01 Z0.25 ?\r\r");
}

TEST_F(RizoduPty, SetsAndZeroesCoordinates) {
    OpenLink();
    TakeReceived();
    // Each coordinate set sends its command with " ?" and then a separate "?".
    EXPECT_TRUE(link->setCoordtoZero("A"));
    EXPECT_EQ(TakeReceived(), "$BCW=0 ?\r\r?\r\r");

    SetLocaleDecimalSeparator(u',');
    EXPECT_TRUE(link->setCoord("Y", "0,5"));
    EXPECT_EQ(TakeReceived(), "$BCY=0.5 ?\r\r?\r\r");
    SetLocaleDecimalSeparator(u'.');

    qzv.UnitSize = EuMillimeter;
    // In a millimetre display the value is converted to inches before sending: 25,4 becomes 1.
    EXPECT_TRUE(link->setCoord("X", "25,4"));
    EXPECT_EQ(TakeReceived(), "$BCX=1 ?\r\r?\r\r");
    EXPECT_DOUBLE_EQ(link->Position().X, 25.4);
    // Blank or non-numeric text sends nothing and fails.
    EXPECT_FALSE(link->setCoord("X", "  "));
    EXPECT_FALSE(link->setCoord("X", "abc"));
    EXPECT_EQ(TakeReceived(), "");

    // "all" zeroes every axis with one command and no status request.
    EXPECT_TRUE(link->setCoordtoZero("all"));
    EXPECT_EQ(TakeReceived(), "$BZA\r\r");
    link->queryPosition();
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 0);

    TSimOptions failing;
    sim->Stop();
    failing.ErrorOn = "$BZA";
    OpenLink(failing);
    // The simulator answers $BZA with an error, so zeroing all reports failure.
    EXPECT_FALSE(link->setCoordtoZero("ALL"));
}

TEST_F(RizoduPty, PauseContinueLaserStopAndReset) {
    OpenLink();
    link->queryPosition();
    TakeReceived();
    EXPECT_TRUE(link->pauseDIZ());
    EXPECT_EQ(link->Operation(), "Hold");
    EXPECT_TRUE(link->softReset()); // from hold: reset and resume
    EXPECT_TRUE(link->continueDIZ());
    EXPECT_TRUE(link->startLaser());
    EXPECT_TRUE(link->stopLaser());
    EXPECT_TRUE(link->softStop());
    // In order: pause "! ?", reset from hold "\x18 ~", continue "~", laser on "$BVV", laser off
    // "$BAF ?  ", soft stop "$B[Q".
    EXPECT_EQ(TakeReceived(), "! ?\r\r\x18 ~\r\r~\r\r$BVV\r\r$BAF ?  \r\r$B[Q\r\r");

    link->setPosition("<Run,MPos:0,0,0,0,1>");
    EXPECT_FALSE(link->softReset()); // never while moving
    EXPECT_EQ(TakeReceived(), "");
}

TEST_F(RizoduPty, TouchPlateCircuit) {
    OpenLink();
    EXPECT_TRUE(link->TouchplateCircuitComplete());
    // The circuit check sends $BPT; an open plate or a silent device both give false.
    EXPECT_EQ(TakeReceived(), "$BPT\r\r");
    sim->Stop();
    TSimOptions open;
    open.TouchplateOpen = true;
    OpenLink(open);
    EXPECT_FALSE(link->TouchplateCircuitComplete());
    TSimOptions silent;
    silent.SilentAfter = 0;
    sim->Stop();
    OpenLink(silent);
    EXPECT_FALSE(link->TouchplateCircuitComplete());
}

TEST_F(RizoduPty, ProbesUntilTheProgramEnds) {
    OpenLink();
    link->queryPosition();
    TakeReceived();
    // The probe resets, sets relative inch mode at feed 15, starts with "$B[P10=3" and waits until
    // the simulated program ends.
    EXPECT_EQ(link->DetectTouchplate(), TProbeOutcome::Finished);
    EXPECT_EQ(TakeReceived(), "\x18\r\rG91 G20 F15.0\r\r$B[P10=3\r\r");
    const QStringList probe = link->formatProbe(link->LastProbeReply);
    ASSERT_EQ(probe.size(), 3);
    // LastProbeReply keeps the probe report; its third part here is "-0.2500=1".
    EXPECT_EQ(probe[2], "-0.2500=1");
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

TEST_F(RizoduPty, ProbeWaitsAreBounded) {
    TSimOptions never;
    never.ProbeNeverEnds = true;
    OpenLink(never);
    // The 300 ms limit ends the wait with one warning dialog, and the probe is stopped with $B[Q.
    link->ProbeTimeoutMs = 300;
    EXPECT_EQ(link->DetectTouchplate(), TProbeOutcome::TimedOut);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].Caption, "/!\\ Warning");
    EXPECT_TRUE(dialogs.Shown[0].Text.contains("did not finish"));
    EXPECT_NE(sim->Received().find("$B[Q\r\r"), std::string::npos); // the probe is stopped

    link->ProbeTimeoutMs = 60000;
    // A limit on rounds also ends the wait when the time limit is far off.
    link->ProbeMaxRounds = 2;
    EXPECT_EQ(link->DetectTouchplate(), TProbeOutcome::TimedOut);
}

TEST_F(RizoduPty, ProbeCanBeCancelledFromThePumpedWait) {
    TSimOptions never;
    never.ProbeNeverEnds = true;
    StartSim(never);
    // A button handler running inside the wait's event pumping.
    struct CancelOnPump : TDelayClock {
        Trizodu* target = nullptr;
        int pumpsUntilCancel = -1;
        std::uint32_t TickCount() override { return SystemDelayClock().TickCount(); }
        void Sleep(std::uint32_t ms) override { SystemDelayClock().Sleep(ms); }
        void Pump() override {
            if (pumpsUntilCancel > 0 && --pumpsUntilCancel == 0) target->CancelWait();
        }
    } clock;
    link = std::make_unique<Trizodu>(qzv, dialogs, SimLine(), clock);
    clock.target = link.get();
    Relax(link->comport());
    ASSERT_TRUE(link->comport().OpenPort(0));
    link->queryPosition();
    // Armed only after queryPosition so that the query's own pumps do not count.
    clock.pumpsUntilCancel = 60;
    // A cancel gives Cancelled with no dialog, and the probe is still stopped.
    EXPECT_EQ(link->DetectTouchplate(), TProbeOutcome::Cancelled);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_NE(sim->Received().find("$B[Q\r\r"), std::string::npos);
}

TEST_F(RizoduPty, AVanishingPortEndsEveryWaitClearly) {
    OpenLink();
    link->queryPosition();
    // Vanish drops the port while the link still holds it open.
    sim->Vanish();
    // The probe reports PortLost with one dialog, and each later command fails; HardQuery returns
    // an "error : " text instead of a reply.
    EXPECT_EQ(link->DetectTouchplate(), TProbeOutcome::PortLost);
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_TRUE(dialogs.Shown[0].Text.contains("not connected any more"));
    EXPECT_FALSE(link->TouchplateCircuitComplete());
    EXPECT_FALSE(link->jogDIZ(10, "X1", "1"));
    EXPECT_FALSE(link->setCoordtoZero("X"));
    EXPECT_FALSE(link->pauseDIZ());
    QString cmd = "?";
    EXPECT_TRUE(link->HardQuery(cmd, 0).startsWith("error : "));
}

TEST_F(RizoduPty, ErrorAndGarbageRepliesAreNotSuccess) {
    TSimOptions garbage;
    garbage.GarbageEvery = 1;
    OpenLink(garbage);
    // GarbageEvery 1 garbles every reply, so no command counts as done and the position stays 0.
    EXPECT_FALSE(link->startLaser());
    EXPECT_FALSE(link->TouchplateCircuitComplete());
    QString cmd = "?";
    link->Query(cmd, 0);
    EXPECT_DOUBLE_EQ(link->PositionInches().X, 0);

    sim->Stop();
    TSimOptions errors;
    errors.ErrorEvery = 1;
    OpenLink(errors);
    EXPECT_FALSE(link->startLaser());
    // Error replies fail too, and they set LastReplyError.
    EXPECT_TRUE(link->comport().LastReplyError);
    EXPECT_FALSE(link->setCoord("X", "1"));
}

} // namespace
