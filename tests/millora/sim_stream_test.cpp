// The stream controller over the real link and port code, against the
// simulated controller on a pseudo-terminal.

#include "../common/QStringPrinter.h"
#include "fake_panel.h"
#include "rizodu_link.h"
#include "serial_run_controller.h"
#ifdef WITH_LASER_IMAGE
#include "laser_image.h"
#endif

#include "../common/PatientSerialLine.h"
#include "PtySimulator.h"
#include "common/core/ScriptedMessageDialogs.h"
#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Rizodu.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <termios.h>
#include <unistd.h>
#include <vector>

using namespace millora;
using namespace millora::testing;

namespace {

int argc = 1;
char name[] = "sim_stream_test";
char* argv[] = {name, nullptr};

// Fixture that wires the real Trizodu port object, RizoduLink, a FakePanel and the
// SerialRunController to a TPtySimulator. Every test calls Start first, because every pointer
// member stays null until then and only session and the dialog objects exist beforehand.
class SimStream : public ::testing::Test {
protected:
    // One QCoreApplication serves every test in the process. It is made only when none exists and
    // is never deleted, and the namespace-scope argc and argv outlive it as Qt requires.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }

    // The order matters. The simulator must run and MILLORA_SERIAL_PORTS must name its slave path
    // before the port object is built and connected. The link, panel and controller each take a
    // reference to the one before them. The short timings keep whole runs inside Run's timeouts. A
    // failed ASSERT here returns from Start only, but gtest still records the failure.
    void Start(TSimOptions options = {}) {
        sim = std::make_unique<TPtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        setenv("MILLORA_SERIAL_PORTS", sim->SlavePath().c_str(), 1);
        rizodu =
            std::make_unique<Trizodu>(qzv, linkDialogs, std::make_unique<TPatientSerialLine>(sim->Traffic()));
        link = std::make_unique<RizoduLink>(*rizodu);
        panel = std::make_unique<FakePanel>(*link);
        panel->crosshair = true;
        controller = std::make_unique<SerialRunController>(session, *link, *panel, *panel);
        StreamTimings t;
        t.spindleRunUpMs = 20;
        t.laserStartMs = 5;
        t.silenceMs = 400;
        t.replyTimeoutMs = 3000;
        t.rasterHandOverTimeoutMs = 1500;
        t.programEndTimeoutMs = 500;
        t.callRunDelayMs = 1;
        controller->setTimings(t);
        // Connecting comes last, with every object and timing already in place.
        ASSERT_TRUE(rizodu->comportConnect());
    }

    // Objects are released in reverse order of construction, so nothing still refers to a
    // destroyed port, link or panel. Simulators stop only after the port object is gone, including
    // each one replaced by PlugInAnother. Multi-case tests call this themselves between cases, and
    // the next Start then builds fresh objects.
    void TearDown() override {
        controller.reset();
        panel.reset();
        link.reset();
        rizodu.reset();
        if (sim) sim->Stop();
        for (auto& old : oldSims)
            old->Stop();
        unsetenv("MILLORA_SERIAL_PORTS");
    }

    // A new controller on a new device, as after plugging it in again.
    void PlugInAnother() {
        // The old simulator is kept alive in oldSims rather than destroyed here, and TearDown
        // stops it. Only the environment variable changes: rizodu, link and controller stay the
        // same objects.
        oldSims.push_back(std::move(sim));
        sim = std::make_unique<TPtySimulator>();
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        setenv("MILLORA_SERIAL_PORTS", sim->SlavePath().c_str(), 1);
    }

    // Switches a fault on when the run takes the given line: all lines
    // before it are answered, so the fault hits exactly the lines from it on.
    void SwitchAt(int runCount, std::function<void(TSimController&)> fault) {
        // The flag makes the fault fire once, although onDelay may be called many times. It is
        // held by shared_ptr because the lambda is copied into onDelay and outlives this call.
        auto switched = std::make_shared<bool>(false);
        panel->onDelay = [this, runCount, fault, switched] {
            if (!*switched && session.runCount == runCount && session.runState == kRunRunning &&
                sim->Running()) {
                *switched = true;
                sim->WithController(fault);
            }
        };
    }

    // Job(4) gives "G1 X1 F100", "G1 X2", "G1 X3", "G1 X4". Only the first line carries a feed, so
    // later lines lean on the modal feed.
    static QStringList Job(int lines) {
        QStringList job{"G1 X1 F100"};
        for (int i = 2; i <= lines; ++i)
            job << QStringLiteral("G1 X%1").arg(i);
        return job;
    }

    // This is a substring search over every scripted message shown so far, so a test can match the
    // start of a message without its full text.
    bool Told(const QString& text) const {
        for (const auto& shown : panel->scripted.Shown)
            if (shown.Text.contains(text)) return true;
        return false;
    }

    void Load(const QStringList& job) {
        session.jobLines = job;
        panel->editorLines = static_cast<int>(job.size());
    }

    // Starts a run with Run File, or with Continue when viaContinue is set. It then pumps the Qt
    // event loop in 5 ms slices until runReturned fires or timeoutMs passes. It returns false on
    // timeout, and also returns true when the run ends paused. The connection is dropped before
    // returning because the lambda captures the local flag by reference.
    bool Run(bool viaContinue = false, int timeoutMs = 10000) {
        bool returned = false;
        auto c =
            QObject::connect(controller.get(), &SerialRunController::runReturned, [&] { returned = true; });
        if (viaContinue)
            controller->continueClicked();
        else
            controller->runFileClicked();
        QElapsedTimer t;
        t.start();
        while (!returned && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(c);
        return returned;
    }

    // Command lines the controller received, without blank ones.
    QStringList Received() const {
        QStringList lines;
        // Splits on '\r', the line end the controller receives, and trims each piece so filters
        // can anchor with ^.
        for (const QString& l : QString::fromStdString(sim->Received()).split('\r'))
            if (!l.trimmed().isEmpty()) lines << l.trimmed();
        return lines;
    }

    // Only the current simulator is read by Received, so after PlugInAnother the checks see just
    // the new device's traffic.
    std::unique_ptr<TPtySimulator> sim;
    std::vector<std::unique_ptr<TPtySimulator>> oldSims;
    TQZV qzv;
    TScriptedMessageDialogs linkDialogs;
    std::unique_ptr<Trizodu> rizodu;
    std::unique_ptr<RizoduLink> link;
    std::unique_ptr<FakePanel> panel;
    // The controller updates this very object, so tests read its counters and state after each
    // Run.
    RunSession session;
    std::unique_ptr<SerialRunController> controller;
};

} // namespace

// Eight lines go in. The comment and the blank line are skipped (skipCount 2), the other six are
// answered ok, and runCount counts all eight.
TEST_F(SimStream, SmallJobStreamsToTheEnd) {
    Start();
    Load({"(small job)", "G21", "G1 X25.4 Y12.7 F600.5", "", "M3 S12000", "G1 X0 Y0", "M5", "M30"});
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.okCount, 6); // M30 acknowledged with the controller's end mark
    EXPECT_EQ(session.errorCount, 0);
    EXPECT_EQ(session.skipCount, 2);
    EXPECT_EQ(session.runCount, 8);
    const QStringList received = Received();
    // Metric stays metric: the feed line gains the modal words of the job.
    EXPECT_EQ(received.filter(QRegularExpression("^G1 X25.4 Y12.7 G90 G21 F600( \\?)?$")).size(), 1)
        << received.join('|').toStdString();
    // The inches default (G20) never appears beside the feed, so it did not override the job's
    // G21.
    EXPECT_FALSE(received.join('|').contains("G20 F600"));
    EXPECT_GT(panel->highlighted.size(), 5);
    EXPECT_GT(panel->refreshes, 2); // position refreshed while running
    // The last move is G1 X0 Y0, so the position read after the run has X at zero.
    EXPECT_DOUBLE_EQ(rizodu->PositionInches().X, 0.0);
}

TEST_F(SimStream, ErrorUnsupportedAndUndefinedFeedReplies) {
    TSimOptions options;
    // The simulator refuses any line containing "G4 P", which here is the dwell G4 P1.
    options.ErrorOn = "G4 P";
    Start(options);
    // A motion before any feed, an unsupported word, an error:20, then more.
    Load({"G1 X1", "G1 X2 B3", "G4 P1", "G1 X3 F10", "G1 X4"});
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.runState, kRunIdle);
    // The three refused lines are G1 X1 (no feed yet), G1 X2 B3 (unsupported word) and G4 P1.
    EXPECT_EQ(session.errorCount, 3); // every refused line, none as ok
    EXPECT_EQ(session.runCount, 5);
    const QStringList received = Received();
    // A line made only of the default modal words (G90 G20 F50, the defaults PrepareRunLine starts
    // from) reaches the controller.
    EXPECT_TRUE(received.contains("G90 G20 F50")) << received.join('|').toStdString();
    EXPECT_EQ(received.filter(QRegularExpression("^G1 X1( \\?)?$")).size(), 1); // not sent again
    EXPECT_TRUE(received.filter("G1 X").last().startsWith("G1 X4")) << received.join('|').toStdString();
    EXPECT_EQ(sim->Received().find('~'), std::string::npos); // nobody asked for a resume
}

// The first Run returns paused after the hook clicks Pause at runCount 4. The second Run continues
// the same job and the hook stops it at runCount 8.
TEST_F(SimStream, PauseContinueAndStopMidJob) {
    Start();
    QStringList job;
    for (int i = 1; i <= 12; ++i)
        job << QStringLiteral("G1 X%1 F100").arg(i);
    Load(job);
    panel->onDelay = [this] {
        if (session.runModeOn && session.runCount == 4) controller->pauseClicked();
    };
    ASSERT_TRUE(Run());
    // The hook is cleared between the two phases, so only the stop hook acts during Continue.
    panel->onDelay = nullptr;
    EXPECT_EQ(session.runState, kRunPaused);
    const int atPause = session.runCount;
    EXPECT_LT(atPause, 12);
    EXPECT_NE(sim->Received().find('!'), std::string::npos); // feed hold went out

    panel->onDelay = [this] {
        if (session.runModeOn && session.runCount == 8) controller->stopClicked();
    };
    ASSERT_TRUE(Run(true));
    EXPECT_NE(sim->Received().find('~'), std::string::npos); // Continue resumed our hold
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_LT(session.runCount, 12);
    EXPECT_GE(session.runCount, 8);
}

// Lines starting "($DL" are shown as messages instead of being sent. The last one becomes the
// end-of-file message, which makes two shown messages. The $BVV lines reach the controller
// although the job holds none.
TEST_F(SimStream, LaserMessageLinesAreNotSent) {
    Start();
    Load({"($DLLaser job)", "G1 X1 F100", "M3 S100", "G1 X2", "($DLAll done)"});
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_TRUE(session.laserOn);
    ASSERT_EQ(panel->scripted.Shown.size(), 2);
    EXPECT_EQ(panel->scripted.Shown[1].Text, "End of file message: All done");
    EXPECT_EQ(QString::fromStdString(sim->Received()).count("$DL"), 0);
    EXPECT_TRUE(Received().contains("$BVV"));
}

TEST_F(SimStream, RasterBlockWithDirectionChanges) {
    Start();
    // The fourth character, 0 or 1, changes between lines. The data must still go out unchanged,
    // in order and without appended modal words.
    Load({"$BH0AAAA", "$BH0AAAB", "$BH1BBBB", "$BH0CCCC", "$BH1DDDD", "G1 X0 F100"});
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.runCount, 6);
    EXPECT_EQ(session.okCount, 6);
    const QStringList received = Received();
    const QStringList data = received.filter("$BH");
    EXPECT_EQ(data, QStringList({"$BH0AAAA", "$BH0AAAB", "$BH1BBBB", "$BH0CCCC", "$BH1DDDD"}));
}

#ifdef WITH_LASER_IMAGE
TEST_F(SimStream, ConvertedPictureStreamsWhole) {
    // Every pixel of the 25 by 3 picture gets its own colour, so the converted job is not empty.
    QImage picture(25, 3, QImage::Format_RGB888);
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 25; ++x)
            picture.setPixel(x, y, qRgb(x * 10, y * 100, 50));
    laser::TRasterSettings settings;
    settings.start = {true, laser::TMoveType::Relative, laser::TStartCorner::BottomRight, -0.125, 0};
    laser::TRasterJob job;
    QString error;
    ASSERT_TRUE(laser::MakeRasterText(picture, settings, job, error));
    Start();
    Load(job.lines);
    ASSERT_TRUE(Run());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.errorCount, 0);
    // runCount equals the generated line count, so every converted line was taken by the run.
    EXPECT_EQ(session.runCount, job.lines.size());
    const QStringList received = Received();
    EXPECT_EQ(received.filter("$BH"), job.lines.filter("$BH")); // raster data goes out bare
    for (const char* header : {"$BVV1=25", "$BVV2=3", "$BVV7=150", "$BAN", "G91G20 F100 G01 X-0.125 Y0"})
        EXPECT_TRUE(received.join('|').contains(header)) << header;
}
#endif

TEST_F(SimStream, PortThatDisappearsStopsTheRunWithAMessage) {
    Start();
    QStringList job;
    for (int i = 1; i <= 10; ++i)
        job << QStringLiteral("G1 X%1 F100").arg(i);
    Load(job);
    // The simulator vanishes from the delay hook at runCount 3 while it still runs. Either message
    // text counts as telling the user.
    panel->onDelay = [this] {
        if (session.runCount == 3 && sim->Running()) sim->Vanish(); // unplugged mid-job
    };
    ASSERT_TRUE(Run(false, 8000)); // nothing hangs
    EXPECT_NE(session.runState, kRunRunning);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_LT(session.runCount, 10);
    bool told = false;
    for (const auto& shown : panel->scripted.Shown)
        told = told || shown.Text.contains("Err! comport connection lost!") || shown.Text.contains("Comport");
    EXPECT_TRUE(told);
}

TEST_F(SimStream, ClosingThePortKeepsTheControllerLineUp) {
    Start();
    // A device that comes with hang-up on close (as serial devices do) would
    // drop DTR and reset the controller when the port is reopened after an
    // error; the port turns that off.
    const auto cflag = [this](bool setHangUp) {
        const int fd = open(sim->SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        termios tio{};
        if (fd < 0 || tcgetattr(fd, &tio) != 0) ADD_FAILURE() << "cannot read the line settings";
        if (setHangUp) {
            tio.c_cflag |= HUPCL;
            tcsetattr(fd, TCSANOW, &tio);
        }
        if (fd >= 0) close(fd);
        return tio.c_cflag;
    };
    cflag(true);
    ASSERT_TRUE(rizodu->comport().Reconnect());
    EXPECT_EQ(cflag(false) & HUPCL, 0u);
}

TEST_F(SimStream, RefusingOrBabblingControllerNeverGetsItsLinesCountedAsOk) {
    struct Case {
        const char* name;
        std::function<void(TSimController&)> fault;
        const char* logged;
        int replyTimeoutMs = 3000; // the babble is read to its end, however busy the machine
    } cases[] = {
        {"error replies", [](TSimController& c) { c.Options().ErrorEvery = 1; },
         "Received from controller : error:20"},
        {"garbage", [](TSimController& c) { c.Options().GarbageEvery = 1; }, "reply not understood"},
        {"megabyte line", [](TSimController& c) { c.Options().BabbleAfter = c.LinesSeen(); },
         "characters of a reply without line end dropped", 60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        StreamTimings t = controller->timings();
        t.replyTimeoutMs = c.replyTimeoutMs;
        controller->setTimings(t);
        Load(Job(6));
        SwitchAt(3, c.fault);
        ASSERT_TRUE(Run(false, 90000));
        EXPECT_EQ(session.runState, kRunIdle);
        EXPECT_EQ(session.okCount + session.errorCount, 6);
        EXPECT_GE(session.errorCount, 1);
        if (QString(c.name) != "megabyte line") {
            EXPECT_EQ(session.okCount, 3);
            EXPECT_EQ(session.errorCount, 3);
        }
        EXPECT_FALSE(panel->debug.filter(c.logged).isEmpty()) << panel->debug.join('\n').toStdString();
        // Every job line reached the controller once, as the file held it.
        const QStringList moves = Received().filter(QRegularExpression("^G1 X"));
        ASSERT_EQ(moves.size(), 6) << moves.join('|').toStdString();
        for (int i = 0; i < 6; ++i)
            EXPECT_TRUE(moves[i].startsWith(QStringLiteral("G1 X%1").arg(i + 1))) << moves[i].toStdString();
        // Called per case so the next Start builds fresh objects. The fixture calls it once more
        // after the test.
        TearDown();
    }
}

TEST_F(SimStream, SilentControllerPausesTheRunNamingTheLine) {
    Start();
    StreamTimings t = controller->timings();
    t.replyTimeoutMs = 2500;
    controller->setTimings(t);
    Load(Job(6));
    SwitchAt(3, [](TSimController& c) { c.Options().SilentAfter = c.LinesSeen(); });
    ASSERT_TRUE(Run(false, 20000));
    panel->onDelay = nullptr;
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_TRUE(Told("Err! no reply from controller to Line# 3 : G1 X4")) << panel->scripted.Shown.size();
    EXPECT_EQ(session.okCount, 3);
    EXPECT_EQ(session.errorCount, 1);

    // The controller answers again: Continue goes on with the next line.
    sim->WithController([](TSimController& c) { c.Options().SilentAfter = -1; });
    ASSERT_TRUE(Run(true, 20000));
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(session.okCount, 5);
    EXPECT_EQ(session.errorCount, 1);
}

TEST_F(SimStream, VanishedControllerPausesAndTheRunGoesOnAfterReconnecting) {
    struct Case {
        const char* name;
        std::function<void(TSimController&)> fault;
        int okAtEnd;
        int errorsAtEnd;
    } cases[] = {
        // unplugged once a line was answered: the next write fails, and that
        // line is sent after reconnecting
        {"between lines", nullptr, 6, 0},
        // the line went out but its answer never came
        {"while waiting", [](TSimController& c) { c.Options().VanishAfter = c.LinesSeen(); }, 5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Start();
        Load(Job(6));
        if (c.fault) {
            SwitchAt(2, c.fault);
        } else {
            panel->onDelay = [this] {
                if (session.runState == kRunRunning && session.runCount == 2 && sim->Running()) sim->Vanish();
            };
        }
        ASSERT_TRUE(Run(false, 20000));
        panel->onDelay = nullptr;
        EXPECT_EQ(session.runState, kRunPaused);
        EXPECT_TRUE(Told("Err! comport connection lost!"));
        // After the loss the port object, the link and the panel all report no connection.
        EXPECT_FALSE(rizodu->Active()); // shown as not connected
        EXPECT_FALSE(link->portOpen());
        EXPECT_EQ(panel->connection, ConnectionKind::None);
        EXPECT_LT(session.runCount, 6);

        // A fresh simulator stands in for the replugged device, and Continue must reconnect to it
        // by itself.
        PlugInAnother();
        ASSERT_TRUE(Run(true, 30000));
        EXPECT_EQ(session.runState, kRunIdle);
        EXPECT_TRUE(rizodu->Active());
        EXPECT_EQ(session.okCount, c.okAtEnd) << panel->debug.join('\n').toStdString();
        EXPECT_EQ(session.errorCount, c.errorsAtEnd);
        // Received reads only the new simulator, so this proves G1 X6 went once to the device
        // plugged in after the loss.
        EXPECT_EQ(Received().filter(QRegularExpression("^G1 X6")).size(), 1);
        TearDown();
    }
}
