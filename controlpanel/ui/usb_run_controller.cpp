/*
 * Starts, watches, pauses, continues and stops a job held in the USB controller's storage, all
 * through the shared RunSession. A Run click resets the session, asks any laser question, picks
 * and sends the file, sets kRunRequested and starts the one-shot timer. The timer calls runFile,
 * which asks before the job, starts or continues it on the controller and then stays in watchJob.
 * watchJob polls status with view delays until runState becomes idle or the pause ends. Pause and
 * Stop work only by changing runState, which that loop reads on its next pass, and loopActive_
 * keeps a second runFile out while the loop runs.
 */
#include "usb_run_controller.h"

#include <QFileInfo>

#include <algorithm>

namespace millora {

namespace {

// The laser caption goes with the session's laser text, the router texts with a file that puts a
// laser at risk, and the touch-plate text with every other start.
const QString kLaserCaption = QStringLiteral("Danger! Eye Protection Required!");
const QString kRouterCaption = QStringLiteral("Warning! Router should be unplugged!");
const QString kRouterText = QStringLiteral(
    "Unplug Router, so it doesn't startup and break your laser hardware, prior to clicking [OK].\r\r"
    "Kavrel is not liable for user damaging their laser hardware.");
const QString kTouchPlateText = QStringLiteral(
    "Please make sure the Touch Plate is removed. Then Turn On The Router and after it ramps up to speed "
    "Press OK to Begin Program.");

} // namespace

// Any missing condition falls back to the loaded file, even an empty one: virtual zero on but
// setup not complete sends the loaded file.
QString ChooseRunFile(const UsbRunFiles& files) {
    if (files.virtualZeroOn && files.virtualSetupComplete && !files.virtualFile.isEmpty() &&
        QFileInfo::exists(files.virtualFile))
        return files.virtualFile;
    return files.loadedFile;
}

UsbRunController::UsbRunController(RunSession& session, TRoviv& machine, PanelView& view, PanelActions& panel,
                                   QObject* parent)
    : QObject(parent), s_(session), machine_(machine), view_(view), panel_(panel) {
    callRun_.setSingleShot(true);
    // Each timeout turns the Run and Load controls off before the run, so neither can be clicked
    // again while it starts.
    connect(&callRun_, &QTimer::timeout, this, [this] {
        callRun_.stop();
        view_.applyControls({{{Control::RunFile, false}, {Control::LoadFile, false}}, {}});
        runFile();
    });
}

// Also sets kRunIdle, so a later runFile takes the start as ended.
void UsbRunController::endStart() {
    // A start that ends before the job runs leaves nothing half on.
    s_.runModeOn = false;
    s_.runState = kRunIdle;
    panel_.enableButtons(QStringLiteral("All"));
}

void UsbRunController::runFileClicked() {
    // The refresh clock counts from the same instant as the run clock.
    s_.runStartMs = s_.clock.now();
    s_.lastRefreshAttemptMs = s_.runStartMs;
    s_.runModeOn = true;
    s_.laserOn = false;
    s_.runCount = s_.okCount = s_.skipCount = s_.errorCount = 0;
    panel_.enableButtons(QStringLiteral("Run"));
    s_.modal = RunModalWords{};
    // The laser question is asked only when the session holds laser text; Cancel ends the start
    // before any file is sent.
    if (!s_.laserDialog.isEmpty()) {
        if (view_.dialogs().ShowMessageFormPicture(
                kLaserCaption, s_.laserDialog + QStringLiteral("\r\rWear Proper Safety Glasses\r"),
                TMsgDlgType::mtWarning, QString(), mbOKCancel) != mrOk) {
            endStart();
            return;
        }
        s_.laserOn = true;
    }
    // Without a files provider the files are empty, so the start stops at the not-found warning.
    const UsbRunFiles files = files_ ? files_() : UsbRunFiles{};
    runFileWithPath_ = ChooseRunFile(files);
    // The loaded file must exist even when the virtual file is the one that will be sent.
    if (files.loadedFile.isEmpty() || !QFileInfo::exists(files.loadedFile)) {
        view_.dialogs().ShowMessageFormPicture(QStringLiteral("/!\\ Warning"),
                                               QStringLiteral("File [") + files.loadedFile +
                                                   QStringLiteral("] not found!"),
                                               TMsgDlgType::mtWarning, QString(), mbOKOnly);
        endStart();
        return;
    }
    // A failed send ends the start with no message here.
    if (!machine_.SendFileToController(runFileWithPath_)) {
        endStart();
        return;
    }
    // kRunRequested keeps runFile from handing the controls back if the job question is refused;
    // the run itself begins after callRunDelayMs, 100 ms by default.
    s_.runState = kRunRequested;
    callRun_.start(timings_.callRunDelayMs);
}

bool UsbRunController::askBeforeJob() {
    // Asked on every start and every continue, from what the loaded file holds.
    const bool laser = laserAtRisk_ && laserAtRisk_();
    const int answer =
        laser ? view_.dialogs().ShowMessageFormPicture(kRouterCaption, kRouterText, TMsgDlgType::mtWarning,
                                                       QString(), mbOKCancel)
              : view_.dialogs().ShowMessageFormPicture(QString(), kTouchPlateText,
                                                       TMsgDlgType::mtConfirmation, QString(), mbOKCancel);
    return answer == mrOk;
}

void UsbRunController::runFile() {
    // view_.delay is called inside watchJob, so a Continue timer can fire while the loop still
    // runs.
    if (loopActive_) return; // the loop already running takes up the new state itself
    panel_.disableAllButtons();
    if (panel_.usbActive()) {
        runFileOnUsb();
        machine_.updateStatus();
        view_.delay(4);
        panel_.callRefreshOnce();
    }
    // A paused run, or one whose start question was refused, keeps its
    // controls as they are; only an ended run gives them back.
    if (s_.runState != kRunIdle) {
        emit runReturned();
        return;
    }
    view_.applyControls({{{Control::Pause, false}}, {}});
    panel_.enableButtons(QStringLiteral("All"));
    // A new run needs a serial or USB connection, job lines and run mode off; pauseJog is set to
    // the opposite of that.
    const bool runAllowed =
        (panel_.serialActive() || panel_.usbActive()) && !s_.jobLines.isEmpty() && !s_.runModeOn;
    s_.pauseJog = !runAllowed;
    emit runReturned();
}

void UsbRunController::runFileOnUsb() {
    // A refused question returns with runState unchanged, so runFile keeps the controls as they
    // are.
    if (!askBeforeJob()) return;
    machine_.ResetProbePolarity();
    machine_.runRouter();
    s_.pauseJog = false;

    machine_.updateStatus();
    // A controller already paused is continued; otherwise the stored job is started only if the
    // session does not already count it as running.
    if (machine_.Status().IsPaused) {
        machine_.ContinueDIZ();
        s_.runState = kRunRunning;
    } else if (s_.runState != kRunRunning) {
        s_.runState = kRunRunning;
        // A non-zero result is a failure: the router goes off, the session goes back to idle and
        // the watch loop is never entered.
        if (machine_.RunJobFromStorage() != 0) {
            view_.addDebug(QStringLiteral("Run Job : ") + machine_.LastErrorString());
            view_.setStatusText(kLinePanel, machine_.LastErrorString());
            machine_.stopRouter();
            s_.runState = kRunIdle;
            s_.runModeOn = false;
            return;
        }
    }
    watchJob();
}

void UsbRunController::watchJob() {
    loopActive_ = true;
    // The progress bar spans linesForRun, starting at runCount with the elapsed milliseconds.
    view_.progressStart(s_.linesForRun.size(), s_.runCount, s_.clock.now() - s_.runStartMs);
    int statusFailures = 0;
    int idlePasses = 0;
    bool sawRun = false;
    // The library numbers the stored job's lines from 1: the executing line
    // is also the count of lines reached.
    auto lineReached = [this] {
        s_.runCount = machine_.Status().MotionStreamLineNumber;
        view_.highlightLine(std::max(0, s_.runCount - 1));
        view_.progressSet(s_.runCount);
    };
    while (s_.runState != kRunIdle) {
        // While paused, PauseDIZ is sent on each pass until the controller reports paused or has
        // nothing in progress. The loop then ends with runState still kRunPaused.
        if (s_.runState == kRunPaused) {
            machine_.PauseDIZ();
            panel_.callRefreshOnce();
            view_.delay(4);
            lineReached();
            const auto& st = machine_.Status();
            if (st.IsPaused || !(st.MotionStreamIsRunInProgress || st.IsMotionInProgress)) {
                machine_.stopRouter();
                break;
            }
            continue;
        }
        const bool read = machine_.updateStatus();
        view_.delay(4);
        // Consecutive failures count up; with the default of 25, the 25th unreadable status in a
        // row ends the run.
        if (!read) {
            // A controller that stops answering ends the run, shown, instead
            // of a loop that waits for it for ever.
            if (++statusFailures >= timings_.statusFailuresAllowed) {
                const QString text =
                    QStringLiteral("Err! USB controller not answering: ") + machine_.LastErrorString();
                view_.addDebug(text);
                view_.setStatusText(kLinePanel, text);
                s_.runState = kRunIdle;
            }
            continue;
        }
        statusFailures = 0;
        if (s_.runState != kRunRunning) continue; // Pause or Stop came in during the wait
        lineReached();
        const auto& st = machine_.Status();
        // Some controller kinds report their running job only as motion.
        const bool running = st.MotionStreamIsRunInProgress || st.IsMotionInProgress;
        if (running) panel_.callRefreshOnce();
        if (!st.MotionStreamIsLoadInProgress && !running) panel_.callRefreshOnce();
        sawRun = sawRun || running;
        // Only a pass that finds neither motion nor pause counts as idle.
        idlePasses = running || st.IsPaused ? 0 : idlePasses + 1;
        // Lines after the program end never run: an idle controller that has
        // run the job has ended it, whatever the line counter says.
        const bool allLines = s_.runCount >= s_.linesForRun.size();
        if (!running && !st.IsPaused && (allLines || sawRun || idlePasses >= timings_.idlePassesForEnd))
            s_.runState = kRunIdle;
    }
    s_.runCount = machine_.Status().MotionStreamLineNumber;
    view_.progressClose();
    view_.delay(5);
    machine_.updateStatus();
    panel_.callRefreshOnce();
    loopActive_ = false;
    // A run left paused with lines still to go gets the Pause control back. Any other end clears
    // run mode, and only a finished run is counted complete and timed.
    if (s_.runState != kRunIdle && s_.runCount < view_.editorLineCount()) {
        view_.applyControls({{{Control::Pause, true}}, {}});
    } else {
        s_.runModeOn = false;
        if (s_.runState == kRunIdle) {
            s_.runCount = s_.linesForRun.size();
            view_.highlightLine(std::max(0, machine_.Status().MotionStreamLineNumber - 1));
            view_.setStatusText(kClockPanel, ClockText(s_.clock.now() - s_.runStartMs));
            view_.addDebug(QStringLiteral("Job done"));
        }
    }
}

void UsbRunController::pauseClicked() {
    // The Pause control is switched off even when no run is in progress.
    view_.applyControls({{{Control::Pause, false}}, {{Control::Pause, false}}});
    if (!s_.runModeOn) return;
    s_.runPaused = true;
    s_.runModeOn = false;
    // The watch loop picks up kRunPaused on its next pass and sends the pause to the controller.
    s_.runState = kRunPaused;
    s_.pauseStartMs = s_.clock.now();
    view_.setContinueShown(true);
    view_.delay(4);
}

void UsbRunController::continueClicked() {
    // On resume the timer leads back through runFile, which asks the job question again and then
    // continues the paused controller.
    if (!ResumePausedRun(s_, view_)) return;
    callRun_.start(timings_.callRunDelayMs);
}

void UsbRunController::stopClicked() {
    // Idle is set first so a running watch loop leaves on its next pass; the pending timer is
    // stopped so a requested run never starts.
    s_.runState = kRunIdle;
    s_.runModeOn = false;
    s_.runPaused = false;
    callRun_.stop();
    view_.setContinueShown(false);
    panel_.disableAllButtons();
    if (!panel_.usbActive()) {
        panel_.enableButtons(QStringLiteral("Start"));
        return;
    }
    machine_.EStopDIZ();
    machine_.StopMotion();
    machine_.stopRouter();
    softResetClicked();
    view_.delay(4);
    machine_.updateStatus();
    view_.delay(4);
    // If motion is still reported after the stop, the buttons stay disabled and the operator is
    // told to use the controller's button.
    if (!machine_.Status().IsMotionInProgress) {
        panel_.callRefreshOnce();
        panel_.enableButtons(QStringLiteral("All"));
    } else {
        view_.addDebug(QStringLiteral("Stop Motion Failure! Press the Red button on your controller!"));
    }
}

void UsbRunController::softResetClicked() {
    // Does nothing without a USB connection.
    if (!panel_.usbActive()) return;
    machine_.StopJog();
    machine_.stopRouter();
    machine_.ResetCNCEStopPin();
    panel_.callRefreshOnce();
}

} // namespace millora
