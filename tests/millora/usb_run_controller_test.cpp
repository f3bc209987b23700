/*
 * Runs UsbRunController against a recorded motion library whose replies are scripted by two hooks,
 * so a started job moves on one line per status read while it runs unpaused and stops at the line
 * Load chose. Load writes the job file and fills the session and panel line counts. Serve clicks a
 * control and pumps the Qt event loop until runReturned fires or the timeout passes. The tests
 * then read the library call log, the session state and what the fake panel recorded. File choice
 * and laser risk reach the controller through lambdas, so a test can change them before any click.
 */
#include "../common/QStringPrinter.h"
#include "../cpmachine/RecordingDizCalls.h"
#include "fake_panel.h"
#include "usb_run_controller.h"

#include "common/core/ManualDelayClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace millora;
using namespace millora::testing;
using Calls = std::vector<std::string>;

namespace {

// QCoreApplication keeps references to argc and argv for its lifetime, so they live at namespace
// scope rather than on a stack; argv ends in a null entry.
int argc = 1;
char name[] = "usb_run_test";
char* argv[] = {name, nullptr};

// The question Asked counts; it is expected in place of the usual confirmation whenever
// laserAtRisk is true.
const QString kRouterCaption = QStringLiteral("Warning! Router should be unplugged!");

// A controller that runs its stored job one line per status read, pauses
// on Pause and goes on with Continue.
class UsbRun : public ::testing::Test {
protected:
    // Serve needs an event loop, so one application is made per process and never deleted; the
    // check avoids a second instance when another suite has already made it.
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    UsbRun() {
        // The run clock and the panel share the manual clock, so timing inside a run does not
        // follow wall time.
        session.clock = RunClock(clock);
        panel.clock = &clock;
        panel.usb = true;
        link.connected = false;
        // The machine is connected and has read one status before the controller ever uses it.
        machine.connectDIZ(2, 0);
        machine.updateStatus();
        UsbRunTimings t;
        // Short delays and small counts keep each run quick: five failed status reads are allowed
        // before a silent controller ends the run.
        t.callRunDelayMs = 1;
        t.statusFailuresAllowed = 5;
        t.idlePassesForEnd = 5;
        controller.setTimings(t);
        controller.setRunFiles([this] { return files; });
        controller.setLaserAtRisk([this] { return laserAtRisk; });
        dll.onCall = [this](const std::string& call) {
            if (call == "RunJobFromSDStorage(0)") {
                dll.status.MotionStreamLineNumber = 1;
                running = true;
            } else if (call == "Pause(2)") {
                dll.status.IsPaused = running ? 1 : 0;
            } else if (call == "Continue()") {
                dll.status.IsPaused = 0;
            } else if (call == "Estop()") {
                running = false;
            }
        };
        dll.onStatus = [this](THardwareStatusStructure& s) {
            if (running && !s.IsPaused) {
                if (s.MotionStreamLineNumber >= endLine)
                    running = false;
                else
                    ++s.MotionStreamLineNumber;
            }
            // With reportsRun false only the motion flag is reported, so the end of the job has to
            // be found without the run flag.
            s.MotionStreamIsRunInProgress = running && reportsRun ? 1 : 0;
            s.IsMotionInProgress = running && !s.IsPaused ? 1 : 0;
        };
    }

    // Writes lines "G1 X0" to "G1 X<lines-1>" into job.nc; linesRun below zero means the simulated
    // controller runs every line.
    void Load(int lines, int linesRun = -1) {
        QStringList job;
        for (int i = 0; i < lines; ++i)
            job << QStringLiteral("G1 X%1").arg(i);
        QFile f(dir.path() + "/job.nc");
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(job.join('\n').toUtf8());
        files.loadedFile = f.fileName();
        // Both the job and the lines for the run get the same list, so nothing is filtered between
        // load and run.
        session.jobLines = session.linesForRun = job;
        panel.editorLines = lines;
        endLine = linesRun < 0 ? lines : linesRun;
    }

    // The connection is made before the click so a signal emitted during the click is still seen,
    // and it is removed afterwards because the lambda holds a reference to this call's local flag.
    bool Serve(std::function<void()> click, int timeoutMs = 5000) {
        bool returned = false;
        auto c = QObject::connect(&controller, &UsbRunController::runReturned, [&] { returned = true; });
        click();
        QElapsedTimer t;
        t.start();
        // Events are processed in slices of at most 5 ms; a false return means runReturned never
        // came within the timeout.
        while (!returned && t.elapsed() < timeoutMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QObject::disconnect(c);
        return returned;
    }
    bool Run() {
        return Serve([this] { controller.runFileClicked(); });
    }
    int Asked(const QString& caption) const {
        int n = 0;
        for (const auto& m : panel.scripted.Shown)
            n += m.Caption == caption;
        return n;
    }
    int Confirmations() const {
        int n = 0;
        for (const auto& m : panel.scripted.Shown)
            n += m.Type == TMsgDlgType::mtConfirmation;
        return n;
    }

    // Members are built in declaration order: the panel needs the link, the machine needs the
    // panel's dialogs and the folder, and the controller needs the session, machine and panel, so
    // this order has to be kept.
    QTemporaryDir dir;
    TManualDelayClock clock{1000};
    RunSession session;
    FakeSerialLink link;
    FakePanel panel{link};
    cptest::RecordingDizCalls dll;
    TQZV qzv;
    // The machine's waits go through panel.delay, which is where a test's onDelay hook runs in the
    // middle of a job.
    TRoviv machine{dll, qzv, panel.scripted, dir.path().toStdString(),
                   [this](unsigned ms) { panel.delay(ms); }};
    UsbRunController controller{session, machine, panel, panel};
    UsbRunFiles files;
    bool laserAtRisk = false;
    // State shared between the library hooks and the tests; running tells whether the simulated
    // job is still going.
    bool running = false;
    bool reportsRun = true;
    int endLine = 0;
};

// Six lines go through file processing and a single start; the ordering loop stops one pair short
// of the end, so only the last highlight is left to its own check.
TEST_F(UsbRun, JobRunsFromStorageToItsEndAndGivesTheControlsBack) {
    Load(6);
    ASSERT_TRUE(Run());
    EXPECT_EQ(dll.named("ProcessGCodeFile"),
              (Calls{"ProcessGCodeFile(" + files.loadedFile.toStdString() + ",3)"}));
    EXPECT_EQ(dll.named("RunJobFromSDStorage").size(), 1u);
    EXPECT_EQ(Confirmations(), 1);
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_EQ(session.runCount, 6);
    ASSERT_FALSE(panel.highlighted.isEmpty());
    for (int i = 1; i < panel.highlighted.size() - 1; ++i)
        EXPECT_GE(panel.highlighted[i], panel.highlighted[i - 1]);
    EXPECT_EQ(panel.highlighted.last(), 5); // the last line executing, not one past it
    EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
    EXPECT_FALSE(panel.enabled[Control::Pause]);
    EXPECT_FALSE(session.pauseJog);
    EXPECT_EQ(panel.progressShown, 1);
}

// Both cases share one fixture; enabledSets is cleared each time so the final "All" belongs to
// this run.
TEST_F(UsbRun, JobEndsOnAnIdleControllerWhateverFollowsTheProgramEnd) {
    struct Case {
        const char* name;
        bool reportsRun;
    };
    for (const Case& c : {Case{"run flag", true}, Case{"motion only", false}}) {
        SCOPED_TRACE(c.name);
        reportsRun = c.reportsRun;
        panel.enabledSets.clear();
        Load(10, 4); // lines after the end never run
        ASSERT_TRUE(Run());
        EXPECT_EQ(session.runState, kRunIdle);
        EXPECT_FALSE(session.runModeOn);
        EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
    }
}

// Called without Serve: a cancel on the first warning has to return before any call is queued,
// which callRunPending confirms.
TEST_F(UsbRun, CancelOnTheEyeWarningSendsNothing) {
    Load(3);
    session.laserDialog = QStringLiteral("Laser job");
    panel.scripted.Answer(mrCancel);
    controller.runFileClicked();
    EXPECT_TRUE(dll.named("ProcessGCodeFile").empty());
    EXPECT_FALSE(controller.callRunPending());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
}

// With no laser dialog, the scripted Cancel answers the confirmation, so the file is already
// processed but never started; Stop is then the only way back to idle.
TEST_F(UsbRun, CancelOnTheRouterQuestionLeavesTheStartRequested) {
    Load(3);
    panel.scripted.Answer(mrCancel);
    ASSERT_TRUE(Run());
    EXPECT_EQ(dll.named("ProcessGCodeFile").size(), 1u);
    EXPECT_TRUE(dll.named("RunJobFromSDStorage").empty());
    EXPECT_EQ(session.runState, kRunRequested);
    EXPECT_FALSE(panel.enabledSets.contains(QStringLiteral("All")));
    controller.stopClicked();
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
}

// With laserAtRisk the router question replaces the confirmation, and it is asked on each click,
// not once per file.
TEST_F(UsbRun, QWordFileAsksToUnplugTheRouterOnEveryStart) {
    Load(3);
    laserAtRisk = true;
    ASSERT_TRUE(Run());
    ASSERT_TRUE(Run()); // a second run of the same file is asked again
    EXPECT_EQ(Asked(kRouterCaption), 2);
    EXPECT_EQ(Confirmations(), 0);
    EXPECT_EQ(dll.named("RunJobFromSDStorage").size(), 2u);
}

TEST_F(UsbRun, PauseSwitchesTheRouterOffAndContinueAsksAgain) {
    Load(8);
    panel.onDelay = [this] {
        if (session.runState == kRunRunning && dll.status.MotionStreamLineNumber >= 2 && !session.runPaused &&
            dll.named("Continue").empty())
            controller.pauseClicked();
    };
    ASSERT_TRUE(Run());
    panel.onDelay = nullptr;
    EXPECT_EQ(session.runState, kRunPaused);
    EXPECT_TRUE(panel.continueShown);
    EXPECT_EQ(dll.status.IsPaused, 1);
    // The aux output bit being cleared is what switches the router off on Pause.
    EXPECT_FALSE(dll.named("ClearAuxOutputBit").empty());
    EXPECT_LT(session.runCount, 8);
    EXPECT_FALSE(panel.enabledSets.contains(QStringLiteral("All")));

    // Continue asks for confirmation again, which makes two in total, and resumes the same job
    // instead of starting it again.
    ASSERT_TRUE(Serve([this] { controller.continueClicked(); }));
    EXPECT_EQ(Confirmations(), 2);
    EXPECT_EQ(dll.named("Continue()").size(), 1u);
    EXPECT_EQ(dll.named("RunJobFromSDStorage").size(), 1u); // not started again
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
}

TEST_F(UsbRun, StopEStopsTheControllerFirst) {
    Load(50);
    // The log is cleared just before Stop, so its first entry is the first call Stop makes; once
    // the state is idle the hook does nothing.
    panel.onDelay = [this] {
        if (session.runState == kRunRunning && dll.status.MotionStreamLineNumber >= 3) {
            dll.calls.clear();
            controller.stopClicked();
        }
    };
    ASSERT_TRUE(Run());
    panel.onDelay = nullptr;
    ASSERT_FALSE(dll.calls.empty());
    EXPECT_EQ(dll.calls.front(), "Estop()");
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
}

TEST_F(UsbRun, SilentControllerEndsTheRunShown) {
    Load(5);
    ASSERT_TRUE(Serve([this] {
        controller.runFileClicked();
        // After the start, every status read gets this forced reply; once the fixture's five
        // allowed failures are used up the run ends and the error is shown.
        dll.always["GetHardwareStatus"] = 2;
    }));
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_TRUE(panel.status[kLinePanel].startsWith("Err! USB controller not answering"));
}

// No Load here, so the named file does not exist; only the message is shown.
TEST_F(UsbRun, MissingFileIsShownAndNothingSent) {
    files.loadedFile = dir.path() + "/gone.nc";
    controller.runFileClicked();
    ASSERT_EQ(panel.scripted.Shown.size(), 1);
    EXPECT_EQ(panel.scripted.Shown[0].Text, "File [" + files.loadedFile + "] not found!");
    EXPECT_TRUE(dll.named("ProcessGCodeFile").empty());
    EXPECT_FALSE(controller.callRunPending());
}

TEST_F(UsbRun, RefusedFileLeavesTheRunIdle) {
    Load(3);
    // Every file-processing call gets this forced reply, which makes the controller refuse the
    // file before anything is queued.
    dll.always["ProcessGCodeFile"] = 9;
    controller.runFileClicked();
    EXPECT_FALSE(controller.callRunPending());
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
}

// The virtual file is chosen only when virtual is on, the setup is complete, and the file is named
// and exists; any other case falls back to the loaded file.
TEST_F(UsbRun, VirtualFileRunsOnlyWhenMadeForThisLoad) {
    Load(3);
    const QString v = dir.path() + "/vTemp.tap";
    QFile f(v);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    struct Case {
        bool on, complete;
        QString virtualFile;
        bool expectVirtual;
    };
    const Case cases[] = {
        {true, true, v, true},
        {true, false, v, false},
        {false, true, v, false},
        {true, true, QString(), false}, // a file left from an earlier load
        {true, true, dir.path() + "/missing.tap", false},
    };
    for (const Case& c : cases) {
        // Field order is loaded file, virtual file, on, complete.
        UsbRunFiles u{files.loadedFile, c.virtualFile, c.on, c.complete};
        EXPECT_EQ(ChooseRunFile(u), c.expectVirtual ? v : files.loadedFile);
    }
}

} // namespace
