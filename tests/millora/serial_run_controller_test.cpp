/*
 * Drives SerialRunController through whole job runs against a fake serial link and a fake panel,
 * with time taken from a manual clock. Each test sets link.respond to choose the reply to every
 * line sent and may set panel.onDelay, which runs on each wait, to click pause or stop, queue
 * unasked replies or make writes fail partway through. Load must come before RunUntilReturned,
 * which clicks Run and serves Qt events until the controller emits runReturned. Results are read
 * from the session's counters and run state, the texts and commands the link received, and the
 * panel's status, debug lines and scripted dialogs.
 */
#include "../common/QStringPrinter.h"
#include "fake_panel.h"
#include "serial_run_controller.h"

#include "common/core/ManualDelayClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLocale>

#include <gtest/gtest.h>

using namespace millora;
using namespace millora::testing;

namespace {

int argc = 1;
char name[] = "run_test";
char* argv[] = {name, nullptr};

// The run's waits and times follow a manual clock: each wait moves it on
// at once, so the run's time bounds hold whatever the machine's load.
class StreamRun : public ::testing::Test {
protected:
    // One QCoreApplication serves every test in the suite. It is created only if none exists and
    // is never deleted.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    // The session and the panel share the one manual clock, so the panel's delays move the same
    // time the run measures.
    StreamRun() {
        session.clock = RunClock(clock);
        panel.clock = &clock;
    }

    // The timings are set again on every Load and kept short, so timeouts end after a few waits of
    // the manual clock. Load also turns the crosshair off.
    void Load(const QStringList& job) {
        session.jobLines = job;
        panel.editorLines = static_cast<int>(job.size());
        StreamTimings t;
        t.spindleRunUpMs = 5;
        t.laserStartMs = 1;
        t.silenceMs = 40;
        t.rasterHandOverTimeoutMs = 400;
        t.programEndTimeoutMs = 200;
        t.callRunDelayMs = 1;
        controller.setTimings(t);
        panel.crosshair = false;
    }

    // Clicks Run and serves events until the run loop returns.
    bool RunUntilReturned(int timeoutMs = 5000) {
        // The connection is made before the click, so a runReturned emitted during the click is
        // not missed. The lambda writes to a local variable, so the connection is removed before
        // returning.
        bool returned = false;
        auto c = QObject::connect(&controller, &SerialRunController::runReturned, [&] { returned = true; });
        controller.runFileClicked();
        Serve(returned, timeoutMs);
        QObject::disconnect(c);
        return returned;
    }

    bool ContinueUntilReturned(int timeoutMs = 5000) {
        bool returned = false;
        auto c = QObject::connect(&controller, &SerialRunController::runReturned, [&] { returned = true; });
        controller.continueClicked();
        Serve(returned, timeoutMs);
        QObject::disconnect(c);
        return returned;
    }

    // Processes events for up to 5 ms at a time until the flag is set or the real elapsed time
    // reaches the limit. The manual clock plays no part here.
    static void Serve(const bool& flag, int timeoutMs) {
        QElapsedTimer t;
        t.start();
        while (!flag && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    // Texts sent by the streaming loop, nudges left out.
    QStringList Streamed() const {
        QStringList lines;
        for (const QString& s : link.sent)
            if (!s.trimmed().isEmpty()) lines << s;
        return lines;
    }

    // controller is declared last because it takes session, link and panel by reference; panel
    // takes link, so link comes before panel.
    TManualDelayClock clock{1000};
    RunSession session;
    FakeSerialLink link;
    FakePanel panel{link};
    SerialRunController controller{session, link, panel, panel};
};

} // namespace

TEST_F(StreamRun, SmallJobRunsToTheEndWithCounts) {
    link.respond = [this](const QString& line) {
        if (line.contains("M30")) return QStringLiteral("ok\r\n[Pgm End]\r\n");
        return link.DefaultReply(line);
    };
    // The header and the blank line are skipped (skipCount 2). The first G-code line goes out with
    // G90 added and F600.5 sent as F600.
    Load({"(header)", "", "G21 G1 X10 F600.5", "M3 S1000", "G1 X20", "M5", "M30"});
    ASSERT_TRUE(RunUntilReturned());

    EXPECT_EQ(Streamed(), QStringList({"G21 G1 X10 G90 F600", "M3 S1000", "G1 X20", "M5", "M30"}));
    EXPECT_EQ(session.okCount, 5); // M30 too, acknowledged by the end mark
    EXPECT_EQ(session.errorCount, 0);
    EXPECT_EQ(session.skipCount, 2);
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_EQ(session.modal.unit, "G21");
    EXPECT_TRUE(panel.debug.contains("Line# 0 : (header) *Skipped"));
    // The status bar ends on the final counts and says the job is done.
    EXPECT_EQ(panel.status[kCountersPanel], "OKs: 5  ERRORs: 0  Skipped lines: 2");
    // Seven loaded lines, all done.
    EXPECT_EQ(panel.status[kLinePanel], "Line# 7 of 7  Job done");
    EXPECT_TRUE(panel.scripted.Shown.isEmpty());
}

TEST_F(StreamRun, VirtualJobIsSentInsteadOfTheLoadedLines) {
    link.respond = [this](const QString& line) {
        if (line.contains("M30")) return QStringLiteral("ok\r\n[Pgm End]\r\n");
        return link.DefaultReply(line);
    };
    // The virtual job has no blank lines, so it is shorter than the file.
    Load({"G20 G90", "", "G1 X1 Z-0.1 F20", "Y1", "M30"});
    // The loaded job has five lines and the virtual job four. The run must send the virtual lines
    // and end after four.
    session.virtualJobLines = {"G20 G90", "G01 X1.0000 Z-0.1500 F20", "G01 Y1.0000 Z-0.1200", "M30"};
    ASSERT_TRUE(RunUntilReturned());
    const QStringList sent = Streamed();
    EXPECT_TRUE(sent.contains("G01 Y1.0000 Z-0.1200")) << sent.join(" | ").toStdString();
    EXPECT_FALSE(sent.contains("Y1"));
    EXPECT_EQ(session.linesForRun, session.virtualJobLines);
    // The end of the shorter job is the end of the run: the controls come back.
    EXPECT_EQ(session.runCount, 4);
    EXPECT_EQ(panel.enabledSets.back(), "All");
}

// G5 and G7 are refused outright. G1 X2 gets "Undefined feed rate", and G7's error is not followed
// by an ok.
TEST_F(StreamRun, RefusedLinesCountAsErrorsAndUndefinedFeedGetsTheModalWords) {
    link.respond = [this](const QString& line) {
        if (line == "G5 X1") return QStringLiteral("error: Unsupported command\r\n");
        if (line.startsWith("G1 X2")) return QStringLiteral("error: Undefined feed rate\r\n");
        if (line == "G7") return QStringLiteral("error: Bad number\r\n"); // no further ok until nudged
        return link.DefaultReply(line);
    };
    Load({"G21 G1 X1 F100", "G5 X1", "G1 X2", "G7", "G1 X3"});
    ASSERT_TRUE(RunUntilReturned());

    EXPECT_EQ(session.errorCount, 3); // every refused line, none as ok
    EXPECT_EQ(session.okCount, 2);
    // the failed line is answered with the modal words and the last feed
    EXPECT_TRUE(link.sent.contains("G90 G21 F100"));
    // The line that lacked a feed is not sent again; only the modal words with F100 follow it.
    EXPECT_EQ(link.sent.count("G1 X2"), 1);
    EXPECT_FALSE(link.sent.contains("~ \r"));
    EXPECT_TRUE(panel.debug.contains("Line# 3 : G7 *error"));
    EXPECT_TRUE(panel.debug.contains("Received from controller : error: Bad number"));
    EXPECT_EQ(Streamed().last(), "G1 X3");
    EXPECT_EQ(session.runState, kRunIdle);
    // All five lines were counted as run: X1 and X3 as oks, and the three refused lines as errors.
    EXPECT_EQ(session.runCount, 5);
    EXPECT_FALSE(panel.debug.filter("Received from controller : error: Unsupported command").isEmpty());
}

TEST_F(StreamRun, PauseContinueAndStopMidJob) {
    Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4", "G1 X5", "G1 X6"});
    // Pause is clicked from within a wait once three texts have gone out, so the run returns
    // paused partway through.
    panel.onDelay = [this] {
        if (session.runModeOn && link.sent.size() == 3) controller.pauseClicked();
    };
    ASSERT_TRUE(RunUntilReturned());
    panel.onDelay = nullptr;
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_TRUE(session.runPaused);
    EXPECT_TRUE(panel.continueShown);
    EXPECT_TRUE(link.commands.contains("! ?")); // feed hold sent by the panel
    EXPECT_TRUE(session.holdRequestedByPanel);
    // The count at pause must be below the job's six lines, so Continue has lines left to send.
    const int sentAtPause = static_cast<int>(Streamed().size());
    EXPECT_LT(sentAtPause, 6);

    ASSERT_TRUE(ContinueUntilReturned());
    EXPECT_TRUE(link.commands.contains("~"));
    EXPECT_FALSE(session.holdRequestedByPanel);
    EXPECT_EQ(Streamed().size(), 6);
    EXPECT_EQ(session.runState, kRunIdle);

    // Stop in the middle of a second run ends it at once.
    link.sent.clear();
    panel.onDelay = [this] {
        if (session.runModeOn && link.sent.size() == 2) controller.stopClicked();
    };
    ASSERT_TRUE(RunUntilReturned());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_LE(Streamed().size(), 3);
}

TEST_F(StreamRun, LaserMessagesAskOnceAndEndOfFileMessageEndsTheRun) {
    // The $DL lines are skipped rather than sent. The first one raises the eye-protection warning;
    // the one at the end of the file is shown as an end-of-file message and does not stop the run
    // early.
    Load({"($DLLaser at full power)", "G1 X1 F100", "M3 S500", "G1 X2", "($DLJob done)"});
    ASSERT_TRUE(RunUntilReturned());
    ASSERT_EQ(panel.scripted.Shown.size(), 2);
    EXPECT_EQ(panel.scripted.Shown[0].Caption, "Danger! Eye Protection Required!");
    EXPECT_EQ(panel.scripted.Shown[0].Text, "Laser at full power\r\rWear Proper Safety Glasses\r");
    EXPECT_EQ(panel.scripted.Shown[1].Text, "End of file message: Job done");
    EXPECT_TRUE(session.laserOn);
    EXPECT_TRUE(link.commands.contains("$BVV")); // laser on with the M3 line
    EXPECT_EQ(Streamed().size(), 3);
    EXPECT_EQ(session.skipCount, 2);
    EXPECT_EQ(session.runState, kRunIdle); // ended normally, not left paused
    EXPECT_EQ(session.runCount, 5);
}

TEST_F(StreamRun, CancelOnTheLaserWarningStops) {
    Load({"G1 X1 F100", "($DLLaser)", "G1 X2"});
    panel.scripted.Answer(mrCancel);
    ASSERT_TRUE(RunUntilReturned());
    // The first line goes out with the missing G90 and G20 added and the feed kept.
    EXPECT_EQ(Streamed(), QStringList({"G1 X1 G90 G20 F100"}));
    EXPECT_EQ(session.runState, kRunIdle);
}

TEST_F(StreamRun, RasterBlockWaitsForTheBufferHandOverAtEachDirectionChange) {
    // The controller reports "@LD:03" by itself a while after it switched
    // to the other buffer.
    int buffersTaken = 0;
    // Holds the link.sent size at the moment the last $BH line went out.
    int sentAtLastDataLine = -1;
    link.respond = [&](const QString& line) {
        if (line.startsWith("$BH")) sentAtLastDataLine = static_cast<int>(link.sent.size());
        return link.DefaultReply(line);
    };
    // While the run waits for the hand-over, each wait adds "(quiet)" to sent. Two waits after a
    // data line, "@LD:03" is queued, and the mark is pushed out of reach so no second hand-over
    // comes before the next $BH line.
    panel.onDelay = [&] {
        if (session.runState == kRunWaitRasterHandOver && link.sent.size() >= sentAtLastDataLine + 2 &&
            link.pending.isEmpty()) {
            link.pending += "@LD:03\r\n";
            ++buffersTaken;
            sentAtLastDataLine = 1 << 20;
        } else if (session.runState == kRunWaitRasterHandOver && link.pending.isEmpty()) {
            link.sent << "(quiet)";
        }
    };
    // The digit after $BH picks the buffer: 0, 1, 1, 0 gives two changes of buffer, so two
    // hand-overs.
    Load({"$BH0AAAA", "$BH1BBBB", "$BH1CCCC", "$BH0DDDD", "G1 X0 F100"});
    ASSERT_TRUE(RunUntilReturned());

    // Between two data lines of different buffers nothing goes out but the
    // wait; lines of the same buffer follow at once.
    const QStringList sent = link.sent;
    auto indexOf = [&](const QString& s) { return static_cast<int>(sent.indexOf(s)); };
    EXPECT_GT(indexOf("$BH1BBBB") - indexOf("$BH0AAAA"), 1);
    EXPECT_EQ(indexOf("$BH1CCCC") - indexOf("$BH1BBBB"), 1);
    EXPECT_GT(indexOf("$BH0DDDD") - indexOf("$BH1CCCC"), 1);
    EXPECT_EQ(buffersTaken, 2);
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.okCount, 5);
}

TEST_F(StreamRun, RasterHandOverThatNeverComesPausesWithAMessage) {
    // Nobody queues "@LD:03", so the wait runs out and the second buffer's line is never sent.
    Load({"$BH0AAAA", "$BH1BBBB"});
    ASSERT_TRUE(RunUntilReturned());
    EXPECT_EQ(session.runState, kRunPaused);
    ASSERT_FALSE(panel.scripted.Shown.isEmpty());
    EXPECT_EQ(panel.scripted.Shown[0].Text, "Err! raster buffer hand-over timed out!");
    EXPECT_FALSE(link.sent.contains("$BH1BBBB"));
}

TEST_F(StreamRun, PortThatDisappearsPausesTheRunWithAClearMessage) {
    Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4"});
    link.respond = [this](const QString& line) {
        // The port closes on G1 X2 and no reply comes, so only two lines count as streamed.
        if (line == "G1 X2") link.open = false; // unplugged before the reply
        return line == "G1 X2" ? QString() : link.DefaultReply(line);
    };
    ASSERT_TRUE(RunUntilReturned(3000));
    ASSERT_FALSE(panel.scripted.Shown.isEmpty());
    EXPECT_EQ(panel.scripted.Shown[0].Text, "Err! comport connection lost!");
    EXPECT_NE(session.runState, kRunIdle); // a paused run the operator can stop
    EXPECT_FALSE(session.runModeOn);
    EXPECT_EQ(Streamed().size(), 2);
}

TEST_F(StreamRun, HoldOfTheOperatorIsNotLiftedByTheStream) {
    // The controller is in Hold. Nudges 5 to 11 get no answer, and the run must still send no "~",
    // which would lift the operator's hold.
    link.state = "Hold";
    panel.crosshair = true;
    int replies = 0;
    link.respond = [&](const QString& line) {
        // The controller in hold acknowledges nothing for a while.
        if (line.isEmpty() && ++replies > 4 && replies < 12) return QString();
        return link.DefaultReply(line);
    };
    Load({"G1 X1 F100", "G1 X2", "G1 X3"});
    ASSERT_TRUE(RunUntilReturned());
    for (const QString& s : link.sent)
        EXPECT_FALSE(s.contains('~')) << s.toStdString();
    EXPECT_EQ(link.reconnects, 0); // a quiet port is not an error
}

TEST(StreamStop, StopOnAnIdleMachinePutsBackTheCoordinatesTheResetMoved) {
    // The reset character zeroes X on this controller; Stop writes it back,
    // with a decimal point whatever the operator's locale.
    struct ResettingLink : FakeSerialLink {
        // The reset character clears X on this link, as a real controller's reset would.
        QString query(const QString& command) override {
            if (command == QString(QChar(24))) x = 0;
            return FakeSerialLink::query(command);
        }
    } link;
    FakePanel panel{link};
    RunSession session;
    SerialRunController controller{session, link, panel, panel};
    const QLocale before;
    // German uses a decimal comma. The locale is restored before the checks so that it cannot leak
    // into later tests.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    link.x = 1.5;
    controller.stopClicked();
    QLocale::setDefault(before);
    EXPECT_TRUE(link.commands.contains(QString(QChar(24))));
    // X is written back once, with a point and four decimals: 1.5 becomes "$BCX=1.5000".
    EXPECT_EQ(link.commands.filter("$BC"), QStringList({"$BCX=1.5000"}));
    EXPECT_EQ(session.runState, kRunIdle);
}

namespace {

// A controller that gives nothing to the empty lines behind a command, only
// to the panel's own prods: their oks must not complete a refused line.
QString AnswerProdsOnly(const FakeSerialLink& link, const QString& line, const QString& commandReply) {
    // A command line gets the case's reply. An empty line gets an ok only when the last text sent
    // was a prod starting with "\r" or "~".
    if (!line.isEmpty()) return commandReply;
    const QString text = link.sent.last();
    return text.startsWith('\r') || text.startsWith('~') ? QStringLiteral("ok\r\n") : QString();
}

} // namespace

TEST_F(StreamRun, ErrorAndNoiseRepliesNeverCountAsOk) {
    struct Case {
        const char* name;
        QString reply;
        const char* logged;
    } cases[] = {
        {"error", QStringLiteral("error:20\r\n"), "Received from controller : error:20"},
        {"noise", QString::fromLatin1("\x01\x07ZQ#garbl\xfe\r\n"), "reply not understood"},
    };
    for (const Case& c : cases) {
        // The case name appears in any failure from this pass of the loop.
        SCOPED_TRACE(c.name);
        link.sent.clear();
        panel.debug.clear();
        link.respond = [&](const QString& line) {
            // Only the X1 line is acknowledged. The other three get the error or noise reply,
            // while their prods do get oks, so a correct run counts 1 ok and 3 errors.
            if (line.contains("X1")) return link.DefaultReply(line);
            return AnswerProdsOnly(link, line, c.reply);
        };
        Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4"});
        ASSERT_TRUE(RunUntilReturned());
        EXPECT_EQ(session.okCount, 1);
        EXPECT_EQ(session.errorCount, 3);
        EXPECT_EQ(session.runState, kRunIdle);
        EXPECT_TRUE(link.sent.contains("\r")); // the prods went out and were answered
        EXPECT_FALSE(panel.debug.filter(c.logged).isEmpty()) << panel.debug.join('\n').toStdString();
        EXPECT_EQ(panel.status[kCountersPanel], "OKs: 1  ERRORs: 3  Skipped lines: 0");
    }
}

TEST_F(StreamRun, SilentControllerPausesNamingTheLineAndTheRunGoesOnAfterContinue) {
    bool silent = false;
    link.respond = [&](const QString& line) {
        // From G1 X3 on the controller answers nothing until the test clears the flag.
        if (line == "G1 X3") silent = true;
        return silent ? QString() : link.DefaultReply(line);
    };
    Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4", "G1 X5"});
    const std::uint32_t start = clock.TickCount();
    ASSERT_TRUE(RunUntilReturned());
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_TRUE(panel.continueShown);
    ASSERT_EQ(panel.scripted.Shown.size(), 1);
    // Lines are counted from zero, so G1 X3, the third line, is Line# 2.
    EXPECT_EQ(panel.scripted.Shown[0].Text, "Err! no reply from controller to Line# 2 : G1 X3");
    // Bounded: the reply wait and the wait for standstill, nothing more.
    const StreamTimings t = controller.timings();
    // Manual clock time is compared against the reply wait and the settle wait, with 2000 ms to
    // spare.
    EXPECT_LT(clock.TickCount() - start, std::uint32_t(t.replyTimeoutMs + t.pauseSettleTimeoutMs + 2000));
    EXPECT_EQ(session.errorCount, 1);

    silent = false;
    ASSERT_TRUE(ContinueUntilReturned());
    EXPECT_EQ(session.runState, kRunIdle);
    // After Continue, X1, X2, X4 and X5 are acknowledged. G1 X3 stays the single error and is not
    // sent again.
    EXPECT_EQ(session.okCount, 4);
    EXPECT_EQ(session.errorCount, 1);
    EXPECT_EQ(Streamed().filter("G1 X3").size(), 1);
}

TEST_F(StreamRun, DwellsAndProbesMayTakeLongerThanTheReplyWait) {
    // A dwell or a probe may stay silent for 10 or 60 seconds without pausing the run. An ordinary
    // move that is silent for 10 seconds pauses it.
    struct Case {
        const char* line;
        std::uint32_t busyMs; // the controller answers after this long
        bool paused;
    } cases[] = {
        {"G4 P12", 10000, false},
        {"G38.2 Z-2", 60000, false},
        {"G1 X9", 10000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        link.sent.clear();
        panel.scripted.Shown.clear();
        std::uint32_t sentAt = 0;
        // The case's line is silent, and it marks the time it went out. Until that mark is cleared
        // every later text gets nothing too.
        link.respond = [&](const QString& line) {
            if (line.startsWith(c.line)) {
                sentAt = clock.TickCount();
                return QString();
            }
            return sentAt == 0 ? link.DefaultReply(line) : QString();
        };
        // Once the busy time has passed, two oks are queued and the mark is cleared.
        panel.onDelay = [&] {
            if (sentAt != 0 && clock.TickCount() - sentAt > c.busyMs) {
                link.pending += "ok\r\nok\r\n";
                sentAt = 0;
            }
        };
        Load({"G1 X1 F100", c.line, "G1 X2"});
        ASSERT_TRUE(RunUntilReturned());
        panel.onDelay = nullptr;
        EXPECT_EQ(session.runState == kRunPaused, c.paused);
        EXPECT_EQ(panel.scripted.Shown.isEmpty(), !c.paused);
        if (!c.paused) {
            EXPECT_EQ(session.okCount, 3);
        }
        // Each case ends with Stop, so the next case starts from an idle controller.
        controller.stopClicked();
    }
}

TEST_F(StreamRun, FailedWriteIsALostPortThatPausesAndCanBeReconnected) {
    Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4"});
    panel.onDelay = [this] {
        // Writes fail once two texts have gone out. The run must try the failed write only once.
        if (link.sent.size() == 2) link.failWrites = true; // unplugged between two lines
    };
    ASSERT_TRUE(RunUntilReturned());
    panel.onDelay = nullptr;
    EXPECT_EQ(link.failedWrites, 1); // not written again and again
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_TRUE(panel.continueShown);
    ASSERT_EQ(panel.scripted.Shown.size(), 1);
    EXPECT_EQ(panel.scripted.Shown[0].Text, "Err! comport connection lost!");
    EXPECT_EQ(panel.linksLost, 1); // shown disconnected, connect buttons offered
    EXPECT_FALSE(link.active());
    // The unwritten third line is not counted as run, so Continue sends it.
    EXPECT_EQ(session.runCount, 2); // the unwritten line is still to send
    EXPECT_EQ(session.okCount, 2);

    // The controller is plugged in again: Continue reconnects and goes on.
    link.failWrites = false;
    ASSERT_TRUE(ContinueUntilReturned());
    EXPECT_EQ(session.runState, kRunIdle);
    // Continue reconnects and sends the two lines that were left.
    EXPECT_EQ(Streamed().mid(2), QStringList({"G1 X3", "G1 X4"}));
    EXPECT_EQ(session.okCount, 4);
}

TEST_F(StreamRun, CancelOnTheComportErrorLeavesAWayToReconnectAndStopKeepsTheFileControls) {
    Load({"G1 X1 F100", "G1 X2", "G1 X3"});
    link.respond = [this](const QString& line) {
        // Both the port and the device go away while G1 X2 waits for its reply.
        if (line == "G1 X2") link.open = link.deviceAvailable = false; // gone while waiting
        return link.DefaultReply(line);
    };
    ASSERT_TRUE(RunUntilReturned());
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_EQ(session.errorCount, 1); // sent, never answered
    const int offeredAfterLoss = panel.connectButtonsOffered;
    EXPECT_GE(offeredAfterLoss, 1);

    // Cancel is given for the comport question that Continue raises. The run stays paused and the
    // connect buttons are offered again.
    panel.scripted.Answer(mrCancel);
    ASSERT_TRUE(ContinueUntilReturned());
    EXPECT_EQ(panel.scripted.Shown.last().Caption, "/!\\ Comport Error ");
    EXPECT_EQ(session.runState, kRunPaused); // still a paused run
    EXPECT_TRUE(panel.continueShown);
    EXPECT_GT(panel.connectButtonsOffered, offeredAfterLoss);

    panel.enabledSets.clear();
    controller.stopClicked();
    // Stop on this paused run enables the Start set of controls.
    EXPECT_TRUE(panel.enabledSets.contains("Start")); // Load File and Edit GCode stay usable
    EXPECT_EQ(session.runState, kRunIdle);
}

TEST_F(StreamRun, StatusQueriesRideOnlyOnMotionLines) {
    Load({"$BH0AAAB", "$BH0AAAC", "G1 X1 F100", "G1 X2", "M5"});
    panel.crosshair = true;
    // An interval of 0 makes a status query due on every line. Only the G1 lines carry the " ?";
    // the raster data and M5 go out bare.
    session.refreshIntervalMs = 0; // a query is due on every line
    ASSERT_TRUE(RunUntilReturned());
    const QStringList sent = Streamed();
    EXPECT_EQ(sent.filter("$BH"), QStringList({"$BH0AAAB", "$BH0AAAC"}));
    EXPECT_EQ(sent.filter("G1 X2"), QStringList({"G1 X2 ?"})) << sent.join("|").toStdString();
    EXPECT_EQ(sent.filter("M5"), QStringList({"M5"}));
}

TEST_F(StreamRun, HugeReplyWithoutLineEndIsCutAndLogged) {
    link.respond = [this](const QString& line) {
        // A megabyte of 'A' with no line end comes before the two oks. The long run of characters
        // is cut and logged, and one of the three lines ends up counted as an error.
        if (line == "G1 X2") return QString(1 << 20, 'A') + QStringLiteral("ok\r\nok\r\n");
        return link.DefaultReply(line);
    };
    Load({"G1 X1 F100", "G1 X2", "G1 X3"});
    ASSERT_TRUE(RunUntilReturned());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.okCount, 2);
    EXPECT_EQ(session.errorCount, 1);
    EXPECT_FALSE(panel.debug.filter("characters of a reply without line end dropped").isEmpty());
}

TEST_F(StreamRun, RunTimeCountsTheWholeJobWithoutPauses) {
    Load({"G1 X1 F100", "G1 X2", "G1 X3", "G1 X4"});
    // Pause is clicked once two texts have gone out, and the time run before the pause is then
    // read from the session.
    panel.onDelay = [this] {
        if (session.runModeOn && link.sent.size() == 2) controller.pauseClicked();
    };
    ASSERT_TRUE(RunUntilReturned());
    panel.onDelay = nullptr;
    const qint64 ranBeforePause = session.pauseStartMs - session.runStartMs;
    ASSERT_GT(ranBeforePause, 0);
    clock.Advance(600000); // ten minutes paused
    ASSERT_TRUE(ContinueUntilReturned());
    // The progress window was shown twice. Its elapsed time covers at least the part run before
    // the pause and leaves out the ten minutes that were added.
    EXPECT_EQ(panel.progressShown, 2);
    EXPECT_GE(panel.progressElapsedMs, ranBeforePause);
    EXPECT_LT(panel.progressElapsedMs, 600000); // the pause is left out
}
