#include "serial_run_controller.h"

#include "common/core/StringUtilities.h"

namespace millora {

namespace {

const QString kLaserCaption = QStringLiteral("Danger! Eye Protection Required!");
const QString kConnectionLost = QStringLiteral("Err! comport connection lost!");
const QString kHandOverTimedOut = QStringLiteral("Err! raster buffer hand-over timed out!");
const QString kProgramEndMark = QStringLiteral("[Pgm End]");

QString LaserWarningText(const QString& message) {
    return message + QStringLiteral("\r\r") + QStringLiteral("Wear Proper Safety Glasses\r");
}

bool HasAny(const QString& text, const char* letters) {
    for (const char* c = letters; *c; ++c)
        if (text.contains(QLatin1Char(*c))) return true;
    return false;
}

} // namespace

QString ClockText(qint64 milliseconds) {
    const qint64 seconds = std::max<qint64>(0, milliseconds / 1000);
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg((seconds / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

struct SerialRunController::Pass {
    // The state a state routine was entered in: a button pressed during one
    // of its waits changes the run state, and that change must stand.
    int entered = kRunIdle;

    QString current;
    QString lastSent;
    QString reply;
    bool lineSeen = false;
    int bytesSent = 0;
    int sendLimit = 0;
    qint64 lastSendTime = 0;
    bool statusQueued = false;
    bool positionTaken = false;
    bool isBH = false;
    QChar bhChar = QLatin1Char('0');
    QChar nextChar = QLatin1Char('0');
    QChar toggleChar = QLatin1Char('0');
    int passes = 0;
    int nextCheck = 6;
    bool loggedLine = false;
    bool loggedReply = false;
    qint64 handOverStart = 0;
    qint64 programEndAckTime = -1;
};

SerialRunController::SerialRunController(RunSession& session, SerialControllerLink& link, PanelView& view,
                                         PanelActions& panel, QObject* parent)
    : QObject(parent), s_(session), link_(link), view_(view), panel_(panel) {
    callRun_.setSingleShot(true);
    connect(&callRun_, &QTimer::timeout, this, [this] {
        callRun_.stop();
        runFile();
    });
}

void SerialRunController::runFileClicked() {
    s_.runStartMs = s_.clock.now();
    s_.lastRefreshAttemptMs = s_.runStartMs;
    s_.runModeOn = true;
    s_.laserOn = false;
    s_.runCount = s_.okCount = s_.skipCount = s_.errorCount = 0;
    panel_.enableButtons(QStringLiteral("Run"));
    s_.modal = RunModalWords{};
    if (!s_.laserDialog.isEmpty()) {
        if (view_.dialogs().ShowMessageFormPicture(kLaserCaption, LaserWarningText(s_.laserDialog),
                                                   TMsgDlgType::mtWarning, QString(), mbOKCancel) != mrOk)
            return;
        s_.laserOn = true;
    }
    if (panel_.serialActive()) {
        link_.softReset();
        s_.linesForRun = s_.jobLines;
    }
    if (!panel_.usbActive()) {
        s_.runState = kRunRequested;
        callRun_.start(timings_.callRunDelayMs);
    }
}

void SerialRunController::pauseClicked() {
    view_.applyControls({{{Control::Pause, false}}, {{Control::Pause, false}}});
    if (!s_.runModeOn) return;
    s_.runPaused = true;
    s_.runModeOn = false;
    s_.runState = kRunPaused;
    s_.pauseStartMs = s_.clock.now();
    view_.setContinueShown(true);
    view_.delay(4);
}

void SerialRunController::continueClicked() {
    view_.setContinueShown(false);
    if (!s_.runPaused && s_.runState != kRunPaused) return;
    s_.runPaused = false;
    s_.runModeOn = true;
    s_.runState = kRunRunning;
    s_.pauseJog = false;
    s_.runStartMs += s_.clock.now() - s_.pauseStartMs;
    view_.applyControls({{{Control::Pause, true}}, {{Control::Pause, true}}});
    view_.delay(4);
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
    link_.feedHold();
    s_.holdRequestedByPanel = true;
    view_.delay(4);
    link_.softStop();
    view_.delay(4);
    link_.stopLaser();
    view_.delay(4);
    link_.updateStatus();
    view_.delay(12);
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
    if (!panel_.serialActive()) return;

    link_.updateStatus();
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
        if (now[i] != kept[i]) link_.setCoordinate(QLatin1String(axes[i]), FloatToDotText(kept[i]));
    }
}

void SerialRunController::runFile() {
    if (loopActive_) return; // the loop already running takes up the new state itself
    panel_.disableAllButtons();
    if (panel_.serialActive()) streamJob();
    if (s_.runCount < s_.jobLines.size()) return; // a paused run keeps its controls
    view_.applyControls({{{Control::Pause, false}}, {}});
    panel_.enableButtons(QStringLiteral("All"));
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
    p.sendLimit = link_.sendBufferSize() - 44;
    p.lastSendTime = s_.clock.now();

    view_.progressStart(s_.linesForRun.size(), s_.runCount);
    view_.delay(5);
    s_.runState = kRunRunning;
    s_.pauseJog = false;
    s_.sendWithDelay = false;

    bool leave = false;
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
            s_.runState = kRunRunning;
            break;
        }
    }

    view_.highlightLine(s_.runCount);
    view_.progressClose();
    view_.delay(5);
    panel_.callRefreshOnce();
    loopActive_ = false;
    if (s_.runCount < view_.editorLineCount() && s_.runState != kRunIdle) {
        view_.applyControls({{{Control::Pause, true}}, {}});
    } else {
        s_.runModeOn = false;
        s_.runState = kRunIdle;
        stopClicked();
    }
    emit runReturned();
}

void SerialRunController::moveTo(Pass& p, int next) {
    if (s_.runState == p.entered) s_.runState = next;
}

bool SerialRunController::statePaused(Pass&) {
    if (link_.stateLowerCase() != QStringLiteral("hold")) {
        link_.feedHold();
        s_.holdRequestedByPanel = true;
    }
    panel_.callRefreshOnce();
    view_.delay(4);
    view_.highlightLine(s_.runCount);
    // A closed port reports no motion: its last motion field is stale.
    return !(link_.portOpen() && link_.jogStatus() != 0);
}

bool SerialRunController::stateTakeLine(Pass& p) {
    p.loggedLine = p.loggedReply = p.isBH = false;
    const int count = s_.linesForRun.size();
    if (s_.runCount >= count) {
        moveTo(p, kRunIdle);
        return false;
    }
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    p.current = s_.linesForRun[s_.runCount].trimmed();
    if (p.current.isEmpty()) {
        ++s_.skipCount;
        ++s_.runCount;
        return false;
    }

    view_.highlightLine(s_.runCount);
    if (s_.runCount > 0) {
        view_.progressSet(s_.runCount);
        view_.setStatusText(kLinePanel, QStringLiteral("Line# %1 of %2       ").arg(s_.runCount).arg(count));
        view_.setStatusText(kCountersPanel, QStringLiteral("OKs: %1  ERRORs: %2  Skipped lines: %3")
                                                .arg(s_.okCount)
                                                .arg(s_.errorCount)
                                                .arg(s_.skipCount));
        view_.setStatusText(kClockPanel, ClockText(s_.clock.now() - s_.runStartMs));
    }
    view_.delay(4);
    if (s_.runState != p.entered) return false;

    const QString laserMessage = LaserMessageOf(p.current);
    if (!laserMessage.isEmpty()) {
        ++s_.skipCount;
        ++s_.runCount;
        if (s_.runCount == count) {
            // The closing message of a job: shown, and the job ends normally.
            view_.dialogs().ShowMessage(QStringLiteral("End of file message: ") + laserMessage);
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

    if (p.current.startsWith(QLatin1Char('('))) {
        ++s_.skipCount;
        view_.addDebug(QStringLiteral("Line# %1 : %2 *Skipped").arg(s_.runCount).arg(p.current));
        ++s_.runCount;
        return false;
    }

    if (p.current.startsWith(QLatin1Char('$'))) {
        const QChar buffer = RasterBufferOf(p.current);
        if (!buffer.isNull()) {
            p.isBH = true;
            p.bhChar = buffer;
        }
        moveTo(p, kRunSendLine);
        return false;
    }

    p.lineSeen = true;
    p.current = PrepareRunLine(p.current, s_.modal);
    if (p.current.contains(QLatin1Char('S'), Qt::CaseInsensitive)) view_.delay(10);
    if (StartsSpindleOrLaser(p.current)) {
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
    if (!view_.crosshairMoves() || s_.clock.now() - s_.lastRefreshAttemptMs <= s_.refreshIntervalMs) return;
    if (s_.runCount + 1 < s_.linesForRun.size() && HasAny(s_.linesForRun[s_.runCount + 1], "FS")) return;
    if (!MovesAnAxis(p.current)) return;
    view_.delay(15);
    s_.lastRefreshAttemptMs = s_.clock.now();
    if (!p.current.contains(QLatin1Char('?'))) p.current += QStringLiteral(" ?");
    if (!p.current.contains(QLatin1Char('~'))) {
        const QString resume = resumePrefix();
        if (!resume.isEmpty()) p.current = QLatin1Char(' ') + resume + p.current;
    }
    p.statusQueued = true;
}

bool SerialRunController::sendCurrent(Pass& p) {
    if (!link_.sendText(p.current)) return false;
    p.bytesSent += link_.sizeOfLastSent();
    if (s_.sendWithDelay) {
        view_.delay(s_.laserOn ? timings_.laserStartMs : timings_.spindleRunUpMs);
        s_.sendWithDelay = false;
    }
    if (HasAny(p.current, "SF") ||
        (link_.stateLowerCase() == QStringLiteral("hold") && s_.runState != kRunPaused))
        view_.delay(10);
    p.lastSendTime = s_.clock.now();
    return true;
}

bool SerialRunController::stateSend(Pass& p) {
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    view_.delay(10);
    if (s_.runState != p.entered) return false;
    bool sent = false;
    if (link_.portOpen()) {
        addStatusQuery(p);
        sent = sendCurrent(p);
    } else {
        view_.addDebug(QStringLiteral("%1 RunFile CheckComPorts : ").arg(s_.runCount));
        panel_.connectSerialController();
        view_.delay(10);
        if (link_.portOpen()) {
            sent = sendCurrent(p);
        } else {
            const int answer = view_.dialogs().ShowMessageFormPicture(
                QStringLiteral("/!\\ Comport Error "),
                QStringLiteral("Comport is not connected. Would you like to try to reconnect?"),
                TMsgDlgType::mtWarning, QString(), mbRetry | mbCancel);
            if (answer != mrRetry) {
                s_.runModeOn = false;
                return true;
            }
            panel_.connectSerialController();
        }
    }
    if (!sent) {
        view_.delay(4);
        return false;
    }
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
    moveTo(p, kRunWaitReplies);
    return false;
}

void SerialRunController::takeStatusFrom(Pass& p) {
    if (!p.statusQueued || p.positionTaken || !p.reply.contains(QLatin1Char('>'))) return;
    if (view_.debugPanelVisible()) view_.addDebugPanel(p.reply);
    link_.takeStatusReport(p.reply);
    p.positionTaken = true;
    p.statusQueued = false;
    panel_.refreshPosition();
    view_.delay(s_.refreshDelayMs);
}

void SerialRunController::nudgeQuietController(Pass& p) {
    // A quiet line: reopen the port only when it failed, read the state, and
    // send an empty line so a controller that owes an acknowledgement gives
    // it. A resume goes with it only over a hold the panel asked for.
    if (link_.portFailed()) link_.reconnect();
    link_.updateStatus();
    const QString resume = link_.stateLowerCase() == QStringLiteral("hold") && s_.holdRequestedByPanel
                               ? QStringLiteral("~ ")
                               : QString();
    if (!resume.isEmpty()) {
        s_.holdRequestedByPanel = false;
        s_.pauseJog = false;
    }
    if (link_.sendText(resume + QLatin1Char('\r'))) p.bytesSent += link_.sizeOfLastSent();
    p.lastSendTime = s_.clock.now();
}

void SerialRunController::connectionLost() {
    view_.addDebug(kConnectionLost);
    if (view_.debugPanelVisible())
        view_.addDebugPanel(kConnectionLost);
    else
        view_.dialogs().ShowMessage(kConnectionLost);
    pauseClicked();
    view_.delay(4);
}

bool SerialRunController::stateWaitReplies(Pass& p) {
    if (s_.runPaused) {
        moveTo(p, kRunPaused);
        return false;
    }
    if (!s_.runModeOn && s_.runState != kRunPaused) return true;
    if (p.lineSeen && p.bytesSent > p.sendLimit) {
        view_.delay(10);
        p.bytesSent = 0;
    }
    ++p.passes;
    view_.delay(4);

    bool done = false;
    bool readData = false;
    if (link_.portOpen()) {
        link_.readText(0);
        readData = link_.lastReplyHasData();
        if (readData) {
            p.reply += link_.lastReply();
            takeStatusFrom(p);
            if (p.positionTaken || (!link_.lastReplyOk() && !link_.lastReplyError())) {
                const QString ok = link_.replyOkText();
                const int okSeen = ok.isEmpty() ? 0 : p.reply.count(ok, Qt::CaseInsensitive);
                done = okSeen >= link_.replyOkCountExpected() || p.reply.contains(QStringLiteral("Prgm End"));
            }
        } else {
            if (s_.clock.now() - p.lastSendTime > timings_.silenceMs) nudgeQuietController(p);
            view_.delay(10);
        }
    }
    if (!link_.portOpen()) {
        connectionLost();
        return false;
    }

    if (readData && link_.lastReplyError()) {
        if (!p.loggedLine) {
            const int shown = s_.runCount < 1 ? s_.runCount : s_.runCount - 1;
            logLine(QStringLiteral("Line# %1 : %2 *error").arg(shown).arg(p.current), true);
            p.loggedLine = true;
        }
        const QString errorText = link_.lastErrorReceived();
        if (!p.loggedReply) {
            if (link_.lastReadOk() && !errorText.isEmpty())
                view_.addDebug(QStringLiteral("Received from controller : ") + errorText);
            view_.addDebug(QStringLiteral("Raw Data : ") + p.reply);
            p.loggedReply = true;
        }
        if (link_.lastReadOk() && errorText.contains(QStringLiteral("Unsupported"))) {
            ++s_.errorCount;
            moveTo(p, kRunRunning);
            return false;
        }
        if (link_.lastReadOk() && errorText.contains(QStringLiteral("Undefined feed rate"))) {
            const QString modal = s_.modal.distanceMode + QLatin1Char(' ') + s_.modal.unit +
                                  QLatin1Char(' ') + s_.modal.feedRate;
            if (!link_.sendText(modal)) return false;
            p.bytesSent += link_.sizeOfLastSent();
            p.lastSendTime = s_.lastRefreshAttemptMs = s_.clock.now();
            view_.delay(4);
        }
        view_.delay(10);
        return false;
    }

    if (IsProgramEndLine(p.lastSent)) {
        if (p.reply.contains(kProgramEndMark)) {
            moveTo(p, kRunIdle);
        } else if (link_.lastReplyOk() || done) {
            // Acknowledged but the end mark does not come: the job's lines
            // are all out, so do not wait for ever.
            if (p.programEndAckTime < 0)
                p.programEndAckTime = s_.clock.now();
            else if (s_.clock.now() - p.programEndAckTime > timings_.programEndTimeoutMs) {
                ++s_.okCount;
                moveTo(p, kRunRunning);
            }
        }
        view_.delay(13);
        return false;
    }
    if (s_.clock.now() - p.lastSendTime >= 26 && p.reply.isEmpty()) view_.delay(4);
    if (!link_.lastReplyOk() && !done) return false;

    ++s_.okCount;
    if (p.isBH && s_.runCount < s_.linesForRun.size()) {
        const QString next = s_.linesForRun[s_.runCount].trimmed();
        if (next.size() > 3 && next.startsWith(QLatin1Char('$'))) p.nextChar = next[3];
        if (p.nextChar != p.bhChar) {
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
    if (!link_.portOpen()) {
        view_.dialogs().ShowMessage(kConnectionLost);
        return true;
    }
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
        if (link_.jogStatus() == 0 && s_.runState != kRunPaused) {
            s_.pauseJog = false;
            nudge = resumePrefix() + nudge;
        }
        if (link_.sendText(nudge)) p.bytesSent += link_.sizeOfLastSent();
        view_.delay(12);
        p.lastSendTime = s_.clock.now();
    }

    link_.readText(0);
    if (link_.lastReplyHasData()) {
        p.reply += link_.lastReply();
        takeStatusFrom(p);
    }
    if (p.reply.contains(QStringLiteral("@LD:03")) || p.reply.contains(QStringLiteral("@LD:04"))) {
        p.toggleChar = p.toggleChar == QLatin1Char('0') ? QLatin1Char('1') : QLatin1Char('0');
        moveTo(p, kRunRunning);
    }
    return false;
}

} // namespace millora
