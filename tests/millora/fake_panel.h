/*
 * FakeSerialLink answers each sent line through a replaceable rule and queues the replies in
 * pending. The next readText hands them back, counts the oks against the number expected for that
 * send and looks for error text. FakePanel records every view call in public fields a test can
 * inspect. It forwards connect, loss and serial-activity questions to the link it wraps, so panel
 * and link state agree. Commands outside the stream, such as feed hold or soft reset, are recorded
 * only while the port is open.
 */
#pragma once
// In-process stand-ins for the main window and the serial controller, so the
// run controller's rules can be driven line by line.

#include "panel_actions.h"
#include "panel_view.h"
#include "serial_controller_link.h"

#include "common/core/Delay.h"
#include "common/core/ScriptedMessageDialogs.h"

#include <QStringList>

#include <functional>

namespace millora::testing {

// A controller that answers each line of a sent text through a rule.
class FakeSerialLink : public SerialControllerLink {
public:
    // Reply to one line (the text between CRs); the default acknowledges it
    // and answers a status query.
    std::function<QString(const QString& line)> respond = [this](const QString& line) {
        // By default every line gets DefaultReply; a test swaps respond to script other answers.
        return DefaultReply(line);
    };
    // Adds a status report shaped like <state,MPos:x,0,0,0,jog> when the line holds a question
    // mark, then always an ok. For example, with state Idle, x 1.5 and jog 0, "?" gets that status
    // line followed by ok.
    QString DefaultReply(const QString& line) const {
        QString reply;
        if (line.contains('?'))
            reply += QStringLiteral("<%1,MPos:%2,0.0000,0.0000,0.0000,%3>\r\n").arg(state).arg(x).arg(jog);
        return reply + QStringLiteral("ok\r\n");
    }

    QStringList sent;
    // Replies made by sendText that readText has not yet handed out.
    QString pending;
    bool open = true;
    QString state = QStringLiteral("Idle");
    int jog = 0;
    double x = 0;
    int reconnects = 0;

    bool connected = true;
    bool deviceAvailable = true; // a connect attempt finds the controller
    bool failWrites = false;     // every write fails, as on a vanished device
    // Set by a failed write; only a successful connectController clears it.
    bool lost = false;
    int disconnects = 0;
    bool active() const override { return connected && open; }
    bool connectController() override {
        // A port the panel closed opens again when the device is there.
        if (closedByPanel) open = deviceAvailable;
        closedByPanel = false;
        // Connected only if the port ended up open and the device is present. A port the test
        // closed directly, not through disconnectController, stays closed, so the connect fails.
        connected = open && deviceAvailable;
        if (connected) lost = false;
        return connected;
    }
    void disconnectController() override {
        ++disconnects;
        closedByPanel = true;
        open = connected = false;
    }
    // Set by disconnectController so that the next connectController may reopen the port.
    bool closedByPanel = false;
    ControllerIdentity identity() const override { return {}; }
    bool bootloaderPicked = false;
    bool pendantMissing = false;
    bool lcdBootloaderPicked() const override { return bootloaderPicked; }
    bool lcdDisconnected() const override { return pendantMissing; }

    bool portOpen() const override { return open; }
    bool sendText(const QString& text) override {
        // Reply flags reset first, so a failed send never leaves the previous reply looking
        // current.
        hasData_ = replyOk_ = replyError_ = false;
        if (!open) return false;
        if (failWrites) {
            lost = true;
            ++failedWrites;
            return false;
        }
        sent << text;
        okCount_ = 0;
        // Expects one ok per CR plus two. For "G1 X1\rG1 X2", with one CR, three oks are needed
        // before the reply counts as ok.
        expected_ = 2 + static_cast<int>(text.count('\r'));
        // The two extra CRs give one answered line more than the text holds, an empty one. The
        // loop skips the final empty piece, so the default rule yields exactly the expected number
        // of oks.
        const QStringList lines = (text + QStringLiteral("\r\r")).split('\r');
        for (int i = 0; i + 1 < lines.size(); ++i)
            pending += respond(lines[i]);
        return true;
    }
    int sizeOfLastSent() const override {
        // Size of the last send plus two, or zero before anything was sent.
        return sent.isEmpty() ? 0 : static_cast<int>(sent.last().size()) + 2;
    }
    int sendBufferSize() const override { return 256; }
    // Takes all pending replies at once. The ok count adds up across reads since the last send, so
    // the expected total can be reached over several reads.
    void readText(int) override {
        lastReply_ = pending;
        pending.clear();
        hasData_ = !lastReply_.isEmpty();
        if (!hasData_) {
            replyOk_ = false;
            return;
        }
        // "error" in any case marks the reply as an error. The error text runs from the first
        // "error" to the end of the reply, trimmed.
        replyError_ = lastReply_.toLower().contains(QStringLiteral("error"));
        errorText_ = replyError_
                         ? lastReply_.mid(lastReply_.toLower().indexOf(QStringLiteral("error"))).trimmed()
                         : QString();
        okCount_ += static_cast<int>(lastReply_.toLower().count(QStringLiteral("ok")));
        // An error reply is never ok, whatever the ok count.
        replyOk_ = okCount_ >= expected_ && !replyError_;
        // status reports update the state, as the link does
        if (lastReply_.contains('<')) takeStatusReport(lastReply_);
    }
    QString lastReply() const override { return lastReply_; }
    bool lastReplyHasData() const override { return hasData_; }
    bool lastReplyOk() const override { return replyOk_; }
    bool lastReplyError() const override { return replyError_; }
    bool lastReadOk() const override { return true; }
    QString lastErrorReceived() const override { return errorText_; }
    QString replyOkText() const override { return QStringLiteral("ok"); }
    QString replyErrorText() const override { return QStringLiteral("error"); }
    bool portLost() const override { return lost; }
    int replyOkCountExpected() const override { return expected_; }
    // A closed port counts as failed.
    bool portFailed() const override { return !open; }
    bool reconnect() override {
        ++reconnects;
        return open;
    }

    QString stateLowerCase() const override { return state.toLower(); }
    int jogStatus() const override { return jog; }
    void takeStatusReport(const QString&) override { ++statusReports; }
    bool updateStatus() override { return true; }
    // Reports movement only while the port is open and the jog status is non-zero.
    bool moving() override { return open && jog != 0; }
    std::array<double, 4> position() const override {
        // A closed port reports -999 on every axis.
        if (!open) return {-999, -999, -999, -999};
        return {x, 0, 0, 0};
    }

    // Each command is only recorded as text. It returns false when the port is closed.
    bool feedHold() override { return record(QStringLiteral("! ?")); }
    bool resume() override { return record(QStringLiteral("~")); }
    bool startLaser() override { return record(QStringLiteral("$BVV")); }
    bool stopLaser() override { return record(QStringLiteral("$BAF")); }
    bool softStop() override { return record(QStringLiteral("$B[Q")); }
    bool softReset() override { return record(QStringLiteral("\x18")); }
    // Always answers ok, even when the port is closed and nothing was recorded.
    QString query(const QString& command) override {
        record(command);
        return QStringLiteral("ok");
    }
    bool setCoordinate(const QString& axis, const QString& value) override {
        return record(QStringLiteral("$BC") + axis + QLatin1Char('=') + value);
    }

    QStringList commands; // link commands outside the stream
    int failedWrites = 0;
    int statusReports = 0;

private:
    // Records the command only while the port is open. Its return value is what each command
    // method reports.
    bool record(const QString& command) {
        if (!open) return false;
        commands << command;
        return true;
    }

    QString lastReply_, errorText_;
    bool hasData_ = false, replyOk_ = false, replyError_ = false;
    int okCount_ = 0, expected_ = 0;
};

class FakePanel : public PanelView, public PanelActions {
public:
    explicit FakePanel(SerialControllerLink& link) : link_(link) {}

    std::function<void()> onDelay; // runs inside every wait, like a click would
    // Clock used by Delay; defaults to the system clock, and a test may point it at another
    // TDelayClock.
    TDelayClock* clock = &SystemDelayClock();
    QStringList enabledSets;
    int linksLost = 0;
    // Stays -1 until progressStart is called.
    qint64 progressElapsedMs = -1;
    int progressShown = 0;
    TScriptedMessageDialogs scripted;
    QStringList debug;
    // One status text per panel index, 0 to 3.
    QString status[4];
    QList<int> highlighted;
    int editorLines = 0;
    bool crosshair = true;
    bool pauseShown = false;
    bool continueShown = false;
    int refreshes = 0;
    ConnectionKind connection = ConnectionKind::None;
    // Last value applied to each control; a control never touched has no entry.
    std::map<Control, bool> enabled, visible;
    int connectButtonsOffered = 0;
    PositionTexts shownPosition;
    int positionsShown = 0;
    QString unitText;

    void delay(unsigned ms) override {
        if (onDelay) onDelay();
        Delay(ms, *clock);
    }
    TMessageDialogs& dialogs() override { return scripted; }
    void addDebug(const QString& line) override { debug << line; }
    bool debugPanelVisible() const override { return false; }
    void addDebugPanel(const QString&) override {}
    void setStatusText(int panel, const QString& text) override { status[panel] = text; }
    // Merges the changes into the maps, so a control absent from a change set keeps its earlier
    // value. Pause visibility is also mirrored into pauseShown.
    void applyControls(const ControlChanges& changes) override {
        for (const auto& [c, on] : changes.enabled)
            enabled[c] = on;
        for (const auto& [c, on] : changes.visible)
            visible[c] = on;
        auto v = changes.visible.find(Control::Pause);
        if (v != changes.visible.end()) pauseShown = v->second;
    }
    bool pauseVisible() const override { return pauseShown; }
    void setContinueShown(bool shown) override { continueShown = shown; }
    void showConnection(ConnectionKind kind) override {
        connection = kind;
        // Any real link hides both connect buttons, which the connection tests rely on.
        if (kind != ConnectionKind::None) visible[Control::Connect] = visible[Control::ConnectRoViv] = false;
    }
    void offerConnectButtons() override { ++connectButtonsOffered; }
    void showPosition(const PositionTexts& texts) override {
        shownPosition = texts;
        ++positionsShown;
    }
    void showUnitText(const QString& text) override { unitText = text; }
    void highlightLine(int line) override { highlighted << line; }
    int editorLineCount() const override { return editorLines; }
    bool crosshairMoves() const override { return crosshair; }
    bool aAxisShown() const override { return false; }
    void progressStart(int, int, qint64 elapsedMs) override {
        progressElapsedMs = elapsedMs;
        ++progressShown;
    }
    void progressSet(int) override {}
    void progressClose() override {}

    bool connectSerialController() override { return link_.connectController(); }
    // Counts the loss, disconnects the wrapped link, shows no connection and offers the connect
    // buttons once.
    void serialLinkLost() override {
        ++linksLost;
        link_.disconnectController();
        connection = ConnectionKind::None;
        ++connectButtonsOffered;
    }
    void refreshPosition() override { ++refreshes; }
    void callRefreshOnce() override { ++refreshes; }
    void enableButtons(const QString& setName) override { enabledSets << setName; }
    void disableAllButtons() override {}
    // Read from the link, so it follows every connect and disconnect.
    bool serialActive() const override { return link_.active(); }
    bool usbActive() const override { return usb; }
    // Set directly by a test; nothing in the fake changes it.
    bool usb = false; // the USB machine is the active link

private:
    // Not owned: the link must outlive the panel.
    SerialControllerLink& link_;
};

} // namespace millora::testing
