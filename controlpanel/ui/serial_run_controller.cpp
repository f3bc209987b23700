/*
 * Streams a job's lines to a serial controller and tracks the replies, using a state loop driven
 * by the shared run session. Button handlers change session flags and start a single-shot timer,
 * and runFile then enters streamJob. streamJob repeatedly dispatches on the session's run state to
 * one routine per state: take line, send, wait for replies, raster hand-over or paused. Each
 * routine moves to its next state through moveTo and returns true to leave the loop. A Pass holds
 * the line in flight and its reply bookkeeping. Replies are split into whole lines and classified
 * as ok, error or garbage, and a line counts as answered once its ok and error lines reach the
 * count the link expected for what was sent.
 */
#include "serial_run_controller.h"

#include "reply_lines.h"

#include "common/core/StringUtilities.h"

namespace millora {

namespace {

const QString kLaserCaption = QStringLiteral("Danger! Eye Protection Required!");
const QString kConnectionLost = QStringLiteral("Err! comport connection lost!");
const QString kHandOverTimedOut = QStringLiteral("Err! raster buffer hand-over timed out!");
// Once the reply to a program-end line contains this mark, that line is counted ok and the job is
// finished.
const QString kProgramEndMark = QStringLiteral("[Pgm End]");
// Reads per pass while the controller keeps sending big chunks.
constexpr int kMaxReadsPerPass = 64;
// A chunk at least this long means the controller is still sending, so it is read again in the
// same pass. A shorter chunk ends the reads.
constexpr int kBigChunkChars = 1024;
// What is kept of the replies to one line for the end-mark and status tests.
constexpr int kReplyKeptChars = 16384;

QString LaserWarningText(const QString& message) {
    // Builds the warning text with carriage returns as line breaks: the message, a blank line,
    // then the glasses notice.
    return message + QStringLiteral("\r\r") + QStringLiteral("Wear Proper Safety Glasses\r");
}

// A reply line as it goes to the debug list: readable, short, control
// bytes as hex.
QString ShownReply(const QString& line) {
    // Takes only the first 60 characters. Printable ASCII (0x20 to 0x7E) is kept as it is, and
    // anything else becomes \x plus at least two hex digits, so a carriage return shows as "\x0d".
    QString shown;
    for (QChar c : line.left(60)) {
        const ushort u = c.unicode();
        if (u >= 0x20 && u <= 0x7E)
            shown += c;
        else
            shown += QStringLiteral("\\x%1").arg(u, 2, 16, QLatin1Char('0'));
    }
    if (line.size() > 60) shown += QStringLiteral("...");
    return shown;
}

// The match is case-sensitive, so "f" does not match "F". An empty letters string always gives
// false.
bool HasAny(const QString& text, const char* letters) {
    for (const char* c = letters; *c; ++c)
        if (text.contains(QLatin1Char(*c))) return true;
    return false;
}

} // namespace

// Truncates to whole seconds and clamps negatives to zero. Hours are not wrapped, while minutes
// and seconds are padded to two digits: 3 723 500 ms is 3723 s, which gives "1:02:03".
QString ClockText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

// Working state of one streamJob call, built fresh each time the loop starts, so a resumed run
// begins with an empty reply and zeroed per-line counters.
struct SerialRunController::Pass {
    // The state a state routine was entered in: a button pressed during one
    // of its waits changes the run state, and that change must stand.
    int entered = kRunIdle;

    QString current;
    QString lastSent;
    QString reply;
    bool lineSeen = false;
    // Bytes written since the last throttle pause. Once it exceeds sendLimit after a non-"$" line
    // has been sent, the wait state pauses briefly and restarts the count.
    int bytesSent = 0;
    int sendLimit = 0;
    qint64 lastSendTime = 0;
    bool statusQueued = false;
    bool positionTaken = false;
    // isBH marks a "$" line that names a raster buffer, whose character is kept in bhChar.
    // nextChar is the fourth character of the following "$" line. toggleChar flips between '0' and
    // '1' at each completed hand-over.
    bool isBH = false;
    QChar bhChar = QLatin1Char('0');
    QChar nextChar = QLatin1Char('0');
    QChar toggleChar = QLatin1Char('0');
    // passes counts wait passes for the current line, and nextCheck starts at 6 and moves on in
    // steps of 6 during a raster hand-over.
    int passes = 0;
    int nextCheck = 6;
    bool loggedLine = false;
    bool loggedReply = false;
    qint64 handOverStart = 0;
    // Stays -1 until the program-end line is acknowledged without its end mark. After that it is
    // the time the program-end timeout is measured from.
    qint64 programEndAckTime = -1;

    // Replies to the sent line: whole lines only, counted by kind.
    ReplyLineSplitter splitter;
    int answers = 0;      // ok and error lines since the send
    int expected = 0;     // answers the sent texts ask for
    bool refused = false; // an error came back: the line never counts as ok
    bool garbled = false; // unreadable bytes came back instead of an answer
    // refusalHandled keeps handleRefusal to a single call per line, and modalSent keeps the
    // modal-word resend to at most one per line.
    bool refusalHandled = false;
    bool modalSent = false;
    QString refusal;              // the controller's error line
    bool lineOutstanding = false; // sent and neither ok nor error yet
    // lastValidReply is the time of the last readable reply or status report, and the line is
    // treated as silent once that is older than waitLimitMs.
    qint64 lastValidReply = 0;
    qint64 waitLimitMs = 0;
    // Set on the first paused pass of this Pass and used to bound the wait for standstill.
    qint64 pausedSince = -1;
    bool finished = false; // the job ran to its end
};

SerialRunController::SerialRunController(RunSession& session, SerialControllerLink& link, PanelView& view,
                                         PanelActions& panel, QObject* parent)
    : QObject(parent), s_(session), link_(link), view_(view), panel_(panel) {
    // The timer's timeout runs runFile, so button handlers return before the long run loop starts.
    callRun_.setSingleShot(true);
    connect(&callRun_, &QTimer::timeout, this, [this] {
        callRun_.stop();
        runFile();
    });
}

void SerialRunController::runFileClicked() {
    // Resets start time, refresh timing, counters and modal words for a fresh run before any
    // confirmation, so a cancelled laser prompt still leaves them cleared.
    s_.runStartMs = s_.clock.now();
    s_.lastRefreshAttemptMs = s_.runStartMs;
    s_.runModeOn = true;
    s_.laserOn = false;
    s_.runCount = s_.okCount = s_.skipCount = s_.errorCount = 0;
    panel_.enableButtons(QStringLiteral("Run"));
    s_.modal = RunModalWords{};
    s_.modalResendDue = false;
    if (!s_.laserDialog.isEmpty()) {
        if (view_.dialogs().ShowMessageFormPicture(kLaserCaption, LaserWarningText(s_.laserDialog),
                                                   TMsgDlgType::mtWarning, QString(), mbOKCancel) != mrOk)
            return;
        s_.laserOn = true;
    }
    if (panel_.serialActive()) {
        link_.softReset();
        // A non-empty virtual job takes precedence over the loaded job lines.
        s_.linesForRun = s_.virtualJobLines.isEmpty() ? s_.jobLines : s_.virtualJobLines;
    }
    // The run is scheduled only when the USB link is not active.
    if (!panel_.usbActive()) {
        s_.runState = kRunRequested;
        callRun_.start(timings_.callRunDelayMs);
    }
}

void SerialRunController::pauseClicked() {
    // The pause control is disabled first, even when no run is active.
    view_.applyControls({{{Control::Pause, false}}, {{Control::Pause, false}}});
    if (!s_.runModeOn) return;
    holdRun();
    view_.delay(4);
}

void SerialRunController::holdRun() {
    // A run the panel holds itself (lost port, silent controller) is paused
    // like one the operator paused: Continue and Stop both lead on.
    view_.applyControls({{{Control::Pause, false}}, {{Control::Pause, false}}});
    // The pause start time is kept from the first hold, so repeated holds do not restart it.
    if (!s_.runPaused) s_.pauseStartMs = s_.clock.now();
    s_.runPaused = true;
    s_.runModeOn = false;
    s_.runState = kRunPaused;
    view_.setContinueShown(true);
}

void SerialRunController::continueClicked() {
    // Nothing resumes unless ResumePausedRun agrees. On serial, a successful resume waits out the
    // laser start or spindle run-up before streaming, which is why sendWithDelay is then cleared.
    if (!ResumePausedRun(s_, view_)) return;
    if (panel_.serialActive()) {
        if (link_.resume()) {
            s_.holdRequestedByPanel = false;
            view_.delay(s_.laserOn ? timings_.laserStartMs : timings_.spindleRunUpMs);
        }
        s_.sendWithDelay = false;
    }
    callRun_.start(timings_.callRunDelayMs);
}

void SerialRunController::softResetClicked() {
    if (!panel_.serialActive()) return;
    // Feed hold, soft stop and laser stop go out with short waits in between, followed by a status
    // read.
    link_.feedHold();
    s_.holdRequestedByPanel = true;
    view_.delay(4);
    link_.softStop();
    view_.delay(4);
    link_.stopLaser();
    view_.delay(4);
    link_.updateStatus();
    view_.delay(12);
    // A soft reset follows only when motion has stopped and either the last reply was not ok or
    // the state still reads hold. The panel's hold flag is cleared only when the reset succeeds.
    if (link_.jogStatus() == 0 &&
        (!link_.lastReplyOk() || link_.stateLowerCase().contains(QStringLiteral("hold")))) {
        if (link_.softReset()) s_.holdRequestedByPanel = false;
        view_.delay(4);
        link_.updateStatus();
    }
}

void SerialRunController::stopClicked() {
    s_.runState = kRunIdle;
    s_.runModeOn = false;
    s_.runPaused = false;
    view_.setContinueShown(false);
    panel_.disableAllButtons();
    if (!panel_.serialActive()) {
        // Nothing to stop on the machine; the file controls stay usable.
        panel_.enableButtons(QStringLiteral("Start"));
        return;
    }

    link_.updateStatus();
    // A controller still moving or holding gets two soft-reset sequences with M02 between them.
    if (link_.jogStatus() != 0 || link_.stateLowerCase().contains(QStringLiteral("hold"))) {
        softResetClicked();
        view_.delay(4);
        link_.updateStatus();
        view_.delay(4);
        link_.query(QStringLiteral("M02"));
        softResetClicked();
        view_.delay(4);
        link_.updateStatus();
        view_.delay(4);
    }
    // Only once the controller is idle and still are the position saved, the reset character
    // (ASCII 24) sent, coordinates restored and all buttons re-enabled.
    if (link_.jogStatus() == 0 && link_.stateLowerCase().contains(QStringLiteral("idle"))) {
        const std::array<double, 4> kept = link_.position();
        link_.query(QString(QChar(24)));
        link_.updateStatus();
        view_.delay(4);
        restoreCoordinates(kept);
        link_.updateStatus();
        view_.delay(4);
        panel_.callRefreshOnce();
        panel_.enableButtons(QStringLiteral("All"));
    }
}

void SerialRunController::restoreCoordinates(const std::array<double, 4>& kept) {
    // The reset character may move the controller's coordinates; put back
    // those that changed.
    const std::array<double, 4> now = link_.position();
    static const char* const axes[] = {"X", "Y", "Z", "W"};
    for (int i = 0; i < 4; ++i) {
        if (i == 3 && !view_.aAxisShown()) continue;
        // Exact comparison: any coordinate not equal to the saved value is written back. W is
        // skipped while the A axis is hidden.
        if (now[i] != kept[i]) link_.setCoordinate(QLatin1String(axes[i]), FloatToDotText(kept[i]));
    }
}

void SerialRunController::runFile() {
    // State routines wait through delays during which buttons can call runFile again, and this
    // flag keeps a second loop from starting.
    if (loopActive_) return; // the loop already running takes up the new state itself
    panel_.disableAllButtons();
    // A serial run whose port was lost still enters the loop: its send
    // offers to reconnect.
    if (!panel_.usbActive()) streamJob();
    // A run that left the loop with lines still to send returns here before any controls are
    // enabled.
    if (s_.runCount < s_.linesForRun.size()) return; // a paused run keeps its controls
    view_.applyControls({{{Control::Pause, false}}, {}});
    panel_.enableButtons(QStringLiteral("All"));
    // Jogging is blocked unless a link is active, a job is loaded and no run is on.
    const bool runAllowed =
        (panel_.serialActive() || panel_.usbActive()) && !s_.jobLines.isEmpty() && !s_.runModeOn;
    s_.pauseJog = !runAllowed;
}

void SerialRunController::logLine(const QString& line, bool toPanel) {
    view_.addDebug(line);
    if (toPanel && view_.debugPanelVisible()) view_.addDebugPanel(line);
}

void SerialRunController::streamJob() {
    loopActive_ = true;
    Pass p;
    p.splitter = ReplyLineSplitter(timings_.maxReplyLineChars);
    // Leaves 44 bytes of the controller's send buffer spare, so a 128-byte buffer gives a limit of
    // 84.
    p.sendLimit = link_.sendBufferSize() - 44;
    p.lastSendTime = s_.clock.now();

    view_.progressStart(s_.linesForRun.size(), s_.runCount, s_.clock.now() - s_.runStartMs);
    view_.delay(5);
    s_.runState = kRunRunning;
    s_.pauseJog = false;
    s_.sendWithDelay = false;

    bool leave = false;
    // Runs until the state becomes idle or a state routine asks to leave.
    while (s_.runState != kRunIdle && !leave) {
        p.entered = s_.runState;
        switch (s_.runState) {
        case kRunPaused:
            leave = statePaused(p);
            break;
        case kRunRunning:
            leave = stateTakeLine(p);
            break;
        case kRunSendLine:
            leave = stateSend(p);
            break;
        case kRunWaitReplies:
            leave = stateWaitReplies(p);
            break;
        case kRunWaitRasterHandOver:
            leave = stateRasterHandOver(p);
            break;
        default:
            // An unknown state falls back to taking the next line.
            s_.runState = kRunRunning;
            break;
        }
    }

    // The job summary appears only when the job actually reached its end.
    if (p.finished) showJobDone();
    view_.highlightLine(s_.runCount);
    view_.progressClose();
    view_.delay(5);
    panel_.callRefreshOnce();
    loopActive_ = false;
    // With lines left and the run not idle, the Pause control is re-enabled so the run can
    // continue. Otherwise the run is stopped through stopClicked.
    if (s_.runCount < view_.editorLineCount() && s_.runState != kRunIdle) {
        view_.applyControls({{{Control::Pause, true}}, {}});
    } else {
        s_.runModeOn = false;
        s_.runState = kRunIdle;
        stopClicked();
    }
    emit runReturned();
}

void SerialRunController::showJobDone() {
    const int count = s_.linesForRun.size();
    view_.progressSet(count);
    view_.setStatusText(kLinePanel, QStringLiteral("Line# %1 of %2  Job done").arg(count).arg(count));
    showCounters();
    view_.setStatusText(kClockPanel, ClockText(s_.clock.now() - s_.runStartMs));
    view_.addDebug(QStringLiteral("Job done : OKs: %1  ERRORs: %2  Skipped lines: %3")
                       .arg(s_.okCount)
                       .arg(s_.errorCount)
                       .arg(s_.skipCount));
}

void SerialRunController::showCounters() {
    view_.setStatusText(kCountersPanel, QStringLiteral("OKs: %1  ERRORs: %2  Skipped lines: %3")
                                            .arg(s_.okCount)
                                            .arg(s_.errorCount)
                                            .arg(s_.skipCount));
}

int SerialRunController::sentLineNumber() const {
    // runCount has already advanced past the sent line, so the sent line is runCount - 1. A count
    // of 0 stays 0.
    return s_.runCount < 1 ? s_.runCount : s_.runCount - 1;
}

void SerialRunController::moveTo(Pass& p, int next) {
    // If a button changed the state during this routine's waits, that state wins and next is
    // dropped.
    if (s_.runState == p.entered) s_.runState = next;
}

bool SerialRunController::statePaused(Pass& p) {
    // Returns true to leave the loop once the machine stands still or the settle timeout passes.
    // Otherwise it returns false and polls again.
    if (p.pausedSince < 0) p.pausedSince = s_.clock.now();
    const bool usable = link_.portOpen() && !link_.portLost();
    // The state must be exactly "hold" for no feed hold to be sent. Any other state on a usable
    // port gets one, and the panel records that it asked for the hold.
    if (usable && link_.stateLowerCase() != QStringLiteral("hold")) {
        link_.feedHold();
        s_.holdRequestedByPanel = true;
    }
    panel_.callRefreshOnce();
    view_.delay(4);
    view_.highlightLine(s_.runCount);
    // A closed port reports no motion: its last motion field is stale. A
    // controller that stopped answering keeps its last report for ever, so
    // the wait for standstill is bounded too; the run stays paused.
    const bool moving = link_.portOpen() && !link_.portLost() && link_.jogStatus() != 0;
    if (moving && s_.clock.now() - p.pausedSince > timings_.pauseSettleTimeoutMs) {
        view_.addDebug(QStringLiteral("Pause : no standstill reported by the controller"));
        return true;
    }
    return !moving;
}

bool SerialRunController::stateTakeLine(Pass& p) {
    p.loggedLine = p.loggedReply = p.isBH = false;
    const int count = s_.linesForRun.size();
    if (s_.runCount >= count) {
        // finished is set only if no button changed the state during this routine.
        p.finished = s_.runState == p.entered;
        moveTo(p, kRunIdle);
        return false;
    }
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    p.current = s_.linesForRun[s_.runCount].trimmed();
    // Blank lines are not sent but are counted as skipped.
    if (p.current.isEmpty()) {
        ++s_.skipCount;
        ++s_.runCount;
        return false;
    }

    view_.highlightLine(s_.runCount);
    // Progress and status panels are updated from the second line onwards.
    if (s_.runCount > 0) {
        view_.progressSet(s_.runCount);
        view_.setStatusText(kLinePanel, QStringLiteral("Line# %1 of %2       ").arg(s_.runCount).arg(count));
        showCounters();
        view_.setStatusText(kClockPanel, ClockText(s_.clock.now() - s_.runStartMs));
    }
    view_.delay(4);
    if (s_.runState != p.entered) return false;

    // Laser message lines are not sent and count as skipped. The first one prompts for
    // confirmation, a cancel stops the run, and on the last line the message closes the job.
    const QString laserMessage = LaserMessageOf(p.current);
    if (!laserMessage.isEmpty()) {
        ++s_.skipCount;
        ++s_.runCount;
        if (s_.runCount == count) {
            // The closing message of a job: shown, and the job ends normally.
            view_.dialogs().ShowMessage(QStringLiteral("End of file message: ") + laserMessage);
            p.finished = s_.runState == p.entered;
            moveTo(p, kRunIdle);
            return true;
        }
        if (s_.laserDialog.isEmpty()) {
            s_.laserDialog = laserMessage;
            if (view_.dialogs().ShowMessageFormPicture(kLaserCaption, LaserWarningText(laserMessage),
                                                       TMsgDlgType::mtWarning, QString(),
                                                       mbOKCancel) != mrOk) {
                stopClicked();
                return true;
            }
        }
        s_.laserOn = true;
        return false;
    }

    // Lines starting with "(" are logged and skipped.
    if (p.current.startsWith(QLatin1Char('('))) {
        ++s_.skipCount;
        view_.addDebug(QStringLiteral("Line# %1 : %2 *Skipped").arg(s_.runCount).arg(p.current));
        ++s_.runCount;
        return false;
    }

    // "$" lines are sent as they are, without modal preparation. A raster buffer character in one
    // arms the hand-over check after its ok.
    if (p.current.startsWith(QLatin1Char('$'))) {
        const QChar buffer = RasterBufferOf(p.current);
        if (!buffer.isNull()) {
            p.isBH = true;
            p.bhChar = buffer;
        }
        moveTo(p, kRunSendLine);
        return false;
    }

    // Marks that a non-"$" line has been sent, which enables the send-buffer throttle in the wait
    // state.
    p.lineSeen = true;
    p.current = PrepareRunLine(p.current, s_.modal);
    // A line with an S word, in either case, gets an extra wait before it is sent.
    if (p.current.contains(QLatin1Char('S'), Qt::CaseInsensitive)) view_.delay(10);
    if (StartsSpindleOrLaser(p.current)) {
        // Makes sendCurrent wait for the laser start or spindle run-up after writing this line.
        s_.sendWithDelay = true;
        if (s_.laserOn) {
            link_.startLaser();
            view_.addDebug(
                QStringLiteral("Line# %1 : %2 *START PROGRAM, START LASER").arg(s_.runCount).arg(p.current));
        } else {
            view_.addDebug(QStringLiteral("Line# %1 : %2 *START ROUTER, START PROGRAM WITH DELAY MESSAGE FOR "
                                          "SPINDLE RAMP UP")
                               .arg(s_.runCount)
                               .arg(p.current));
        }
    }
    moveTo(p, kRunSendLine);
    return false;
}

QString SerialRunController::resumePrefix() {
    // Only a hold the panel asked for is lifted by the panel.
    if (link_.stateLowerCase() == QStringLiteral("hold") && s_.runState != kRunPaused &&
        s_.holdRequestedByPanel) {
        s_.holdRequestedByPanel = false;
        s_.pauseJog = false;
        return QStringLiteral("~ ");
    }
    return {};
}

void SerialRunController::addStatusQuery(Pass& p) {
    // Before the next statement, a status query is added only when the crosshair follows moves and
    // the refresh interval has passed, for example 600 ms since the last attempt against an
    // interval of 500.
    if (!view_.crosshairMoves() || s_.clock.now() - s_.lastRefreshAttemptMs <= s_.refreshIntervalMs) return;
    // Skipped when the next line has an uppercase F or S, or when the current line moves no axis.
    if (s_.runCount + 1 < s_.linesForRun.size() && HasAny(s_.linesForRun[s_.runCount + 1], "FS")) return;
    if (!MovesAnAxis(p.current)) return;
    view_.delay(15);
    s_.lastRefreshAttemptMs = s_.clock.now();
    if (!p.current.contains(QLatin1Char('?'))) p.current += QStringLiteral(" ?");
    if (!p.current.contains(QLatin1Char('~'))) {
        const QString resume = resumePrefix();
        // The resume prefix is added only when the line has no "~" already, and a leading space
        // goes before it.
        if (!resume.isEmpty()) p.current = QLatin1Char(' ') + resume + p.current;
    }
    p.statusQueued = true;
}

bool SerialRunController::sendCurrent(Pass& p) {
    if (!link_.sendText(p.current)) return false;
    p.bytesSent += link_.sizeOfLastSent();
    // The link reports how many acknowledgements the text just written calls for. The wait state
    // compares its answer count against this number.
    p.expected = link_.replyOkCountExpected();
    if (s_.sendWithDelay) {
        view_.delay(s_.laserOn ? timings_.laserStartMs : timings_.spindleRunUpMs);
        s_.sendWithDelay = false;
    }
    // Lines with an uppercase S or F, or sent while holding outside a pause, get an extra wait.
    if (HasAny(p.current, "SF") ||
        (link_.stateLowerCase() == QStringLiteral("hold") && s_.runState != kRunPaused))
        view_.delay(10);
    p.lastSendTime = s_.clock.now();
    return true;
}

void SerialRunController::resendModalWordsIfDue() {
    // Set whenever the port was lost, so modal words go out once before the first line after a
    // reconnect.
    if (!s_.modalResendDue) return;
    s_.modalResendDue = false;
    const QString modal =
        s_.modal.distanceMode + QLatin1Char(' ') + s_.modal.unit + QLatin1Char(' ') + s_.modal.feedRate;
    view_.addDebug(
        QStringLiteral("Line# %1 : %2 *modal words after reconnecting").arg(s_.runCount).arg(modal));
    link_.query(modal); // answered here, so its oks are not taken for the next line's
}

bool SerialRunController::stateSend(Pass& p) {
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    view_.delay(10);
    // A button pressed during the delay wins over the send.
    if (s_.runState != p.entered) return false;
    bool sent = false;
    if (link_.portOpen() && !link_.portLost()) {
        resendModalWordsIfDue();
        addStatusQuery(p);
        sent = sendCurrent(p);
        if (!sent) {
            // A line that cannot be written means the port is gone; writing
            // it again would loop for ever in silence.
            portLostDuringRun(p);
            return false;
        }
    } else {
        view_.addDebug(QStringLiteral("%1 RunFile CheckComPorts : ").arg(s_.runCount));
        // The port is closed or lost, so a reconnect is tried before this line is sent.
        panel_.connectSerialController();
        view_.delay(10);
        if (link_.portOpen()) {
            s_.runModeOn = true; // a failed attempt before this one cleared it
            resendModalWordsIfDue();
            sent = sendCurrent(p);
            if (!sent) {
                portLostDuringRun(p);
                return false;
            }
        } else {
            const int answer = view_.dialogs().ShowMessageFormPicture(
                QStringLiteral("/!\\ Comport Error "),
                QStringLiteral("Comport is not connected. Would you like to try to reconnect?"),
                TMsgDlgType::mtWarning, QString(), mbRetry | mbCancel);
            if (answer != mrRetry) {
                // The run stays paused where it stopped and the connect
                // buttons stay offered, so the operator can reconnect.
                holdRun();
                panel_.serialLinkLost();
                s_.modalResendDue = true;
                return true;
            }
            // Even after a successful reconnect, sent stays false, so the state stays on sending
            // and the same line is tried again on the next pass.
            if (panel_.connectSerialController()) s_.runModeOn = true;
        }
    }
    if (!sent) {
        view_.delay(4);
        return false;
    }
    // The line advances only after a successful write.
    ++s_.runCount;
    if (view_.debugPanelVisible() && !p.loggedLine)
        logLine(QStringLiteral("Line# %1 : %2").arg(s_.runCount).arg(p.current), true);
    p.lastSent = p.current;
    p.reply.clear();
    p.passes = 0;
    p.nextCheck = 6;
    p.positionTaken = false;
    p.loggedReply = false;
    p.programEndAckTime = -1;
    p.answers = 0;
    // Clears all per-line reply bookkeeping, because a new line is now outstanding.
    p.refused = p.garbled = p.refusalHandled = p.modalSent = false;
    p.refusal.clear();
    p.lineOutstanding = true;
    p.lastValidReply = p.lastSendTime;
    // The reply timeout is raised to the probe timeout for probe lines, and the line's dwell is
    // added. With a 5000 ms reply timeout and a 2000 ms dwell, the limit is 7000 ms.
    p.waitLimitMs = timings_.replyTimeoutMs;
    if (IsProbeLine(p.current)) p.waitLimitMs = std::max<qint64>(p.waitLimitMs, timings_.probeReplyTimeoutMs);
    p.waitLimitMs += DwellMsOf(p.current);
    moveTo(p, kRunWaitReplies);
    return false;
}

void SerialRunController::takeStatusFrom(Pass& p) {
    // Runs only when a status query went out with this line and a '>' has arrived, and at most
    // once per line.
    if (!p.statusQueued || p.positionTaken || !p.reply.contains(QLatin1Char('>'))) return;
    if (view_.debugPanelVisible()) view_.addDebugPanel(p.reply);
    link_.takeStatusReport(p.reply);
    p.positionTaken = true;
    p.statusQueued = false;
    panel_.refreshPosition();
    view_.delay(s_.refreshDelayMs);
}

void SerialRunController::takeReplyText(Pass& p, const QString& text) {
    const QString ok = link_.replyOkText();
    const QString error = link_.replyErrorText();
    for (const ReplyLine& line : p.splitter.take(text)) {
        // A line cut for length counts as garbage, whatever it holds.
        const ReplyKind kind = line.cut ? ReplyKind::Garbage : ClassifyReplyLine(line.text, ok, error);
        if (kind == ReplyKind::Garbage) {
            // Noise is no answer: it neither completes nor acknowledges a line.
            if (p.lineOutstanding) p.garbled = true;
            view_.addDebug(QStringLiteral("Line# %1 : reply not understood : %2")
                               .arg(sentLineNumber())
                               .arg(ShownReply(line.text)));
            continue;
        }
        p.lastValidReply = s_.clock.now();
        // Both ok and error lines count toward answers, and only the first error's text is kept.
        if (kind == ReplyKind::Ok) ++p.answers;
        if (kind == ReplyKind::Error) {
            ++p.answers;
            if (!p.refused) p.refusal = line.text.trimmed();
            p.refused = true;
        }
        // Only readable lines are kept, each ending in CRLF.
        p.reply += line.text + QStringLiteral("\r\n");
    }
    // When the kept reply passes 16384 characters, only its last 8192 are kept.
    if (p.reply.size() > kReplyKeptChars) p.reply = p.reply.right(kReplyKeptChars / 2);
    if (const qint64 dropped = p.splitter.takeDropped(); dropped > 0)
        view_.addDebug(QStringLiteral("Line# %1 : %2 characters of a reply without line end dropped")
                           .arg(sentLineNumber())
                           .arg(dropped));
}

bool SerialRunController::readReplies(Pass& p) {
    bool any = false;
    // Reads up to 64 chunks per pass and returns true if any data came.
    for (int read = 0; read < kMaxReadsPerPass; ++read) {
        link_.readText(0);
        if (!link_.lastReplyHasData()) break;
        any = true;
        const QString chunk = link_.lastReply();
        takeReplyText(p, chunk);
        // Only a controller that sends a lot is read again at once.
        if (chunk.size() < kBigChunkChars || link_.portLost()) break;
    }
    return any;
}

void SerialRunController::nudgeQuietController(Pass& p) {
    // A quiet line: reopen the port only when it failed, read the state, and
    // send an empty line so a controller that owes an acknowledgement gives
    // it. A resume goes with it only over a hold the panel asked for.
    if (link_.portFailed()) link_.reconnect();
    link_.updateStatus();
    // A status report shows the controller is alive, only busy.
    if (link_.lastReplyHasData() && link_.lastReply().contains(QLatin1Char('<')))
        p.lastValidReply = s_.clock.now();
    const QString resume = link_.stateLowerCase() == QStringLiteral("hold") && s_.holdRequestedByPanel
                               ? QStringLiteral("~ ")
                               : QString();
    if (!resume.isEmpty()) {
        s_.holdRequestedByPanel = false;
        s_.pauseJog = false;
    }
    // Bytes are counted only when the write succeeds. The send time resets anyway, so the next
    // nudge waits a full silence period.
    if (link_.sendText(resume + QLatin1Char('\r'))) p.bytesSent += link_.sizeOfLastSent();
    p.lastSendTime = s_.clock.now();
}

void SerialRunController::portLostDuringRun(Pass& p) {
    // The line in flight counts as an error and is no longer outstanding.
    if (p.lineOutstanding) {
        // Sent, but whether the controller took it is unknown: no ok.
        ++s_.errorCount;
        p.lineOutstanding = false;
        logLine(QStringLiteral("Line# %1 : %2 *no reply").arg(sentLineNumber()).arg(p.lastSent), true);
    }
    view_.addDebug(kConnectionLost);
    s_.modalResendDue = true;
    // The run is held only if no button already changed the state.
    if (s_.runState == p.entered) holdRun();
    panel_.serialLinkLost();
    showCounters();
    if (view_.debugPanelVisible())
        view_.addDebugPanel(kConnectionLost);
    else
        view_.dialogs().ShowMessage(kConnectionLost);
    view_.delay(4);
}

void SerialRunController::lineUnanswered(Pass& p) {
    // An unanswered line counts as an error and holds the run, and the dialog appears only when
    // the debug panel is hidden.
    ++s_.errorCount;
    p.lineOutstanding = false;
    const QString text = QStringLiteral("Err! no reply from controller to Line# %1 : %2")
                             .arg(sentLineNumber())
                             .arg(p.lastSent);
    logLine(text, true);
    holdRun();
    showCounters();
    if (!view_.debugPanelVisible()) view_.dialogs().ShowMessage(text);
}

void SerialRunController::handleRefusal(Pass& p) {
    p.refusalHandled = true;
    // The line and the raw reply are logged once per line each.
    if (!p.loggedLine) {
        logLine(QStringLiteral("Line# %1 : %2 *error").arg(sentLineNumber()).arg(p.current), true);
        p.loggedLine = true;
    }
    if (!p.loggedReply) {
        view_.addDebug(QStringLiteral("Received from controller : ") + p.refusal);
        view_.addDebug(QStringLiteral("Raw Data : ") + ShowLineEnds(p.reply));
        p.loggedReply = true;
    }
    // The modal words are resent once, and their expected acknowledgements are added to expected,
    // so the refused line waits for them as well.
    if (p.refusal.contains(QStringLiteral("Undefined feed rate")) && !p.modalSent) {
        // The controller lost its modal words: give them back with the last
        // feed; their answers complete the refused line.
        p.modalSent = true;
        const QString modal =
            s_.modal.distanceMode + QLatin1Char(' ') + s_.modal.unit + QLatin1Char(' ') + s_.modal.feedRate;
        if (link_.sendText(modal)) {
            p.bytesSent += link_.sizeOfLastSent();
            p.expected += link_.replyOkCountExpected();
            p.lastSendTime = s_.lastRefreshAttemptMs = s_.clock.now();
            view_.delay(4);
        }
    }
}

bool SerialRunController::stateWaitReplies(Pass& p) {
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    // If run mode was switched off outside a pause, for example by stop, the loop is left.
    if (!s_.runModeOn && s_.runState != kRunPaused) return true;
    // Once the byte budget is spent, a short wait lets the controller drain and the count starts
    // again.
    if (p.lineSeen && p.bytesSent > p.sendLimit) {
        view_.delay(10);
        p.bytesSent = 0;
    }
    ++p.passes;
    view_.delay(4);

    bool readData = false;
    if (link_.portOpen() && !link_.portLost()) {
        readData = readReplies(p);
        if (readData) {
            takeStatusFrom(p);
        } else if (!link_.portLost()) {
            // When nothing has come back for longer than silenceMs since the last send, the
            // controller is nudged.
            if (s_.clock.now() - p.lastSendTime > timings_.silenceMs) nudgeQuietController(p);
            view_.delay(10);
        }
    }
    if (!link_.portOpen() || link_.portLost()) {
        portLostDuringRun(p);
        return false;
    }
    if (s_.runState != p.entered) return false; // a button pressed during a wait

    if (p.refused && !p.refusalHandled) handleRefusal(p);
    // The line is answered when ok and error lines reach the expected count, or when the reply
    // holds "Prgm End".
    const bool answered = p.answers >= p.expected || p.reply.contains(QStringLiteral("Prgm End"));
    const bool silent = s_.clock.now() - p.lastValidReply > p.waitLimitMs;

    // A program-end line that was neither refused nor garbled completes on its end mark. If it is
    // acknowledged without the mark, it completes after programEndTimeoutMs, and the next
    // take-line pass ends the job once no lines remain.
    if (IsProgramEndLine(p.lastSent) && !p.refused && !p.garbled) {
        if (p.reply.contains(kProgramEndMark)) {
            ++s_.okCount;
            p.lineOutstanding = false;
            p.finished = true;
            moveTo(p, kRunIdle);
        } else if (answered) {
            // Acknowledged but the end mark does not come: the job's lines
            // are all out, so do not wait for ever.
            if (p.programEndAckTime < 0)
                p.programEndAckTime = s_.clock.now();
            else if (s_.clock.now() - p.programEndAckTime > timings_.programEndTimeoutMs) {
                ++s_.okCount;
                p.lineOutstanding = false;
                moveTo(p, kRunRunning);
            }
        } else if (silent) {
            lineUnanswered(p);
            return false;
        }
        view_.delay(13);
        return false;
    }

    if (!answered) {
        if (silent) {
            lineUnanswered(p);
            return false;
        }
        // When nothing has arrived at least 26 ms after the send, a short extra wait is added.
        if (s_.clock.now() - p.lastSendTime >= 26 && p.reply.isEmpty()) view_.delay(4);
        return false;
    }

    p.lineOutstanding = false;
    // Refused lines were already logged by handleRefusal, so only a garbled reply is logged here.
    if (p.refused || p.garbled) {
        // Refused or answered with noise: an error, never an ok.
        ++s_.errorCount;
        if (!p.refused)
            logLine(QStringLiteral("Line# %1 : %2 *error, reply not understood")
                        .arg(sentLineNumber())
                        .arg(p.current),
                    true);
        moveTo(p, kRunRunning);
        return false;
    }

    ++s_.okCount;
    // After a "$" buffer line's ok, the following line is checked. If it is a "$" line whose
    // fourth character names a different buffer (for example '1' after '0'), the run waits for the
    // hand-over. A following line that is not "$" keeps the earlier nextChar.
    if (p.isBH && s_.runCount < s_.linesForRun.size()) {
        const QString next = s_.linesForRun[s_.runCount].trimmed();
        if (next.size() > 3 && next.startsWith(QLatin1Char('$'))) p.nextChar = next[3];
        if (p.nextChar != p.bhChar) {
            // When the next buffer equals toggleChar, the pass counters restart.
            if (next.size() > 3 && next[3] == p.toggleChar) {
                p.passes = 0;
                p.nextCheck = 6;
            }
            p.positionTaken = false;
            p.handOverStart = s_.clock.now();
            moveTo(p, kRunWaitRasterHandOver);
            return false;
        }
    }
    moveTo(p, kRunRunning);
    return false;
}

bool SerialRunController::stateRasterHandOver(Pass& p) {
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    ++p.passes;
    if (!link_.portOpen() || link_.portLost()) {
        portLostDuringRun(p);
        return false;
    }
    // If the other buffer is never taken within the timeout, the run is paused with a message.
    if (s_.clock.now() - p.handOverStart > timings_.rasterHandOverTimeoutMs) {
        // The controller never took the other buffer: stop feeding it and
        // let the operator decide.
        view_.addDebug(kHandOverTimedOut);
        view_.dialogs().ShowMessage(kHandOverTimedOut);
        pauseClicked();
        return false;
    }

    const int loading =
        std::max(p.reply.indexOf(QStringLiteral("@LD:05")), p.reply.indexOf(QStringLiteral("@LD:06")));
    if (loading > 0) {
        if (p.passes == p.nextCheck) p.nextCheck += 6;
        view_.delay(12);
    } else if (p.passes == 13 && !p.reply.contains(QStringLiteral("@LD:03")) &&
               !p.reply.contains(QStringLiteral("@LD:04"))) {
        p.nextCheck = 6;
        p.passes = 0;
    }

    if (!p.reply.isEmpty()) {
        view_.delay(12);
    } else {
        QString nudge = QStringLiteral("\r");
        // With an empty reply, a bare carriage return is sent. The resume prefix is added when
        // motion has stopped outside a pause.
        if (link_.jogStatus() == 0 && s_.runState != kRunPaused) {
            s_.pauseJog = false;
            nudge = resumePrefix() + nudge;
        }
        if (link_.sendText(nudge)) p.bytesSent += link_.sizeOfLastSent();
        view_.delay(12);
        p.lastSendTime = s_.clock.now();
    }

    if (readReplies(p)) takeStatusFrom(p);
    if (link_.portLost()) {
        portLostDuringRun(p);
        return false;
    }
    // Either completion marker ends the hand-over: toggleChar flips and the run takes the next
    // line.
    if (p.reply.contains(QStringLiteral("@LD:03")) || p.reply.contains(QStringLiteral("@LD:04"))) {
        p.toggleChar = p.toggleChar == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        moveTo(p, kRunRunning);
    }
    return false;
}

} // namespace millora
