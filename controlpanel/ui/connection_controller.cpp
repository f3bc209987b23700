/*
 * Drives the search for a controller and keeps the window in step with the link. Each connect
 * attempt ends in showConnected or showConnectFailed. Every button change goes through
 * situation(), which takes a fresh snapshot of both links, the run session and the view and feeds
 * it to the EnableButtons and DisableAllButtons rules. The session, links, unit settings and view
 * are held by reference and shared with their owner. Readings from whichever link is active flow
 * through refreshPosition into the shown texts, the stored positions and the crosshair.
 */
#include "connection_controller.h"

#include "common/core/StringUtilities.h"

namespace millora {

namespace {

// Lowest USB firmware number that passes without the upgrade warning in connectUsbMachine.
constexpr int kRequiredUsbFirmware = 2089;

// True only when all four axis readings are exactly zero; feeds the MoveToX0Y0 rule.
bool AllZero(const std::array<double, 4>& p) {
    return p[0] == 0 && p[1] == 0 && p[2] == 0 && p[3] == 0;
}

} // namespace

QString WindowTitle(ConnectionKind kind) {
    const QString prefix = kind == ConnectionKind::Serial ? QStringLiteral("Kavrel")
                           : kind == ConnectionKind::Usb  ? QStringLiteral("RoViv")
                                                          : QString();
    const QString title = QStringLiteral("DIZ Control Panel ") + QStringLiteral("v3.02 Build 10");
    // Without a link the title starts with the program name, not a blank.
    return prefix.isEmpty() ? title : prefix + QLatin1Char(' ') + title;
}

ConnectionController::ConnectionController(RunSession& session, SerialControllerLink& serial,
                                           UsbMachineLink* usb, TQZV& qzv, PanelView& view)
    : s_(session), serial_(serial), usb_(usb), qzv_(qzv), view_(view) {
    // All three positions start at zero, so lastPosition and the crosshair are defined before the
    // first reading.
    for (int axis = 0; axis < 4; ++axis)
        position_[axis] = lastPosition_[axis] = crosshair_[axis] = 0.0;
}

// Built anew on each call, so enabling and disabling always see the present links and run state.
ControlSituation ConnectionController::situation() const {
    ControlSituation s;
    s.serialActive = serialActive();
    s.usbActive = usbActive();
    s.runModeOn = s_.runModeOn;
    s.runState = s_.runState;
    s.jobHasLines = !s_.jobLines.isEmpty();
    s.pauseVisible = view_.pauseVisible();
    s.serialPositionAllZero = AllZero(serial_.position());
    // With no USB machine object the USB position counts as all zero, which keeps MoveToX0Y0 from
    // being enabled through the USB half of its rule.
    s.usbPositionAllZero = !usb_ || AllZero(usb_->statusPosition());
    return s;
}

void ConnectionController::enableButtons(const QString& setName) {
    view_.applyControls(EnableButtons(setName, situation()));
}

void ConnectionController::disableAllButtons() {
    view_.applyControls(DisableAllButtons(situation()));
}

// The loop body returns on its first pass, so each call makes at most one serial and one USB
// attempt; with a link already active nothing is tried.
void ConnectionController::findController() {
    while (!serialActive() && !usbActive()) {
        // Serial is tried first and USB only when serial fails, so a machine reachable both ways
        // ends up on the serial link.
        connectSerialController();
        // The "Com" set inside the attempt shows the connect buttons again;
        // a found serial controller hides them for good.
        if (serialActive())
            view_.showConnection(ConnectionKind::Serial);
        else
            connectUsbMachine();
        if (serialActive() || usbActive()) {
            // One status read and position refresh, so the display shows the machine's position as
            // soon as it connects.
            callRefreshOnce();
            return;
        }
        const int answer = view_.dialogs().ShowMessageFormPicture(
            QStringLiteral("Help? Can't find controller!"),
            QStringLiteral(
                "Unable to see controller\r\rDo you want to Baseline your Kavrel controller firmware?"),
            TMsgDlgType::mtWarning, QString(), mbYesNo);
        // With no update function set, a yes answer does nothing more than the no answer: the
        // connect buttons are offered again.
        if (answer == mrYes && firmwareUpdate_) firmwareUpdate_();
        view_.offerConnectButtons();
        return;
    }
}

// Asks nothing unless serial is up and the link reports the LCD boot loader. While the LCD is
// still connected the controller update is offered first; yes there ends the questions, and no
// falls through to the LCD question, which is the only question when the LCD is disconnected.
void ConnectionController::offerPendantUpdate() {
    if (!serialActive() || !serial_.lcdBootloaderPicked()) return;
    const QString caption = QStringLiteral("Help? Can't find the Kavrel LCD Display!");
    if (!serial_.lcdDisconnected()) {
        const int answer = view_.dialogs().ShowMessageFormPicture(
            caption,
            QStringLiteral(
                "If you just upgraded your controller then Click [No]\r\r Would you like to upgrade your "
                "controller firmware now?"),
            TMsgDlgType::mtWarning, QString(), mbYesNo);
        if (answer == mrYes) {
            if (firmwareUpdate_) firmwareUpdate_();
            return;
        }
    }
    const int answer = view_.dialogs().ShowMessageFormPicture(
        caption, QStringLiteral(" Would you like to upgrade the LCD Display firmware now?"),
        TMsgDlgType::mtInformation, QString(), mbYesNo);
    if (answer == mrYes && lcdUpdate_) lcdUpdate_();
}

void ConnectionController::findUsbMachine() {
    // Does nothing while any link is active, so it never replaces a serial connection.
    if (serialActive() || usbActive()) return;
    connectUsbMachine();
    if (usbActive()) callRefreshOnce();
}

bool ConnectionController::connectSerialController() {
    // The identity is copied field by field, so productVersion, which this link doesn't set, keeps
    // any value a USB attempt left.
    if (serial_.connectController()) {
        const ControllerIdentity found = serial_.identity();
        identity_.controllerId = found.controllerId;
        identity_.model = found.model;
        identity_.bootloader = found.bootloader;
        identity_.firmware = found.firmware;
        identity_.lcdId = found.lcdId;
        identity_.lcdBootloader = found.lcdBootloader;
        identity_.lcdFirmware = found.lcdFirmware;
        identity_.lcdGraphics = found.lcdGraphics;
        showConnected(ConnectionKind::Serial, QStringLiteral("Kavrel Controller Connected"));
    } else {
        showConnectFailed();
    }
    // Runs after either outcome; the return value reads the link again rather than the connect
    // result.
    enableButtons(QStringLiteral("Start"));
    return serialActive();
}

void ConnectionController::serialLinkLost() {
    // The run state is the run's own (it holds a paused run); only the link
    // and what the window shows of it change.
    const bool runModeOn = s_.runModeOn;
    serial_.disconnectController();
    view_.addDebug(QStringLiteral("Disconnected"));
    view_.setStatusText(kConnectionPanel, QStringLiteral("Not Connected"));
    view_.showConnection(ConnectionKind::None);
    disableAllButtons();
    // Unlike a failed attempt, the Start set is not enabled again here; only the connect buttons
    // are offered.
    view_.offerConnectButtons();
    s_.runModeOn = runModeOn;
}

void ConnectionController::connectUsbMachine() {
    // The motion library is linked in; only the machine object can be absent.
    if (!usb_) {
        enableButtons(QStringLiteral("Start"));
        return;
    }
    // Identity fields are taken only when the machine reports a model other than "0".
    usb_->connectAndSetConfiguration();
    if (usb_->active()) identity_.model = usb_->model();
    if (usb_->model() != QStringLiteral("0")) {
        identity_.productVersion = usb_->productVersion();
        identity_.firmware = usb_->firmware();
        bool isNumber = false;
        int firmware = identity_.firmware.trimmed().toInt(&isNumber);
        // Firmware text that isn't a number counts as 2088, which is below 2089, so it always
        // brings up the warning; e.g. "21a" → 2088.
        if (!isNumber) firmware = 2088;
        if (firmware < kRequiredUsbFirmware)
            view_.dialogs().ShowMessageFormPicture(
                QStringLiteral("Firmware Update Required!"),
                QStringLiteral("Your RoViv controller is using firmware version ") + identity_.firmware +
                    QStringLiteral("\r\r") +
                    QStringLiteral("Please upgrade controller firmware to version 2089 or above.\r\r") +
                    QStringLiteral(" After firmware update is complete please close control panel,") +
                    QStringLiteral(" cycle power on Controller, and restart to continue.\r\r"),
                TMsgDlgType::mtWarning, QString(), mbOKCancel);
        // The model is set again here, so it is updated even when the link did not come active.
        identity_.model = usb_->model();
        identity_.controllerId = usb_->serialNumber();
    }
    if (usb_->active())
        showConnected(ConnectionKind::Usb, QStringLiteral("Roviv Controller Connected"));
    else
        showConnectFailed();
    enableButtons(QStringLiteral("Start"));
}

// The connection is shown first, then the Com and Jog sets are enabled, then showUnits sets the
// conversion and reads the first position.
void ConnectionController::showConnected(ConnectionKind kind, const QString& status) {
    view_.showConnection(kind);
    view_.setStatusText(kConnectionPanel, status);
    enableButtons(QStringLiteral("Com"));
    enableButtons(QStringLiteral("Jog"));
    showUnits();
}

void ConnectionController::showConnectFailed() {
    // Buttons go off before the links are closed; disconnectControllers then enables the Start set
    // again.
    disableAllButtons();
    disconnectControllers();
}

void ConnectionController::disconnectControllers() {
    // Clears run mode and closes both links: the serial one every time, the USB one only when it
    // is active.
    s_.runModeOn = false;
    serial_.disconnectController();
    if (usbActive()) usb_->disconnect();
    view_.addDebug(QStringLiteral("Disconnected"));
    view_.setStatusText(kConnectionPanel, QStringLiteral("Not Connected"));
    view_.showConnection(ConnectionKind::None);
    disableAllButtons();
    enableButtons(QStringLiteral("Start"));
}

void ConnectionController::showUnits() {
    const bool usb = usbActive();
    // The factor depends on both the unit and the link: 25.4 for inches on USB, 1/25.4 for
    // millimetres on serial, and 1 for the other two cases.
    if (qzv_.UnitSize == UsInches) {
        view_.showUnitText(QStringLiteral("INCHES"));
        qzv_.UnitConversion = usb ? 25.4 : 1.0;
    } else {
        view_.showUnitText(QStringLiteral("MILLIMETERS"));
        qzv_.UnitConversion = usb ? 1.0 : 1.0 / 25.4;
    }
    refreshPosition();
}

void ConnectionController::refreshPosition() {
    std::array<double, 4> p{};
    // A serial reading stamps the attempt time first; a USB reading instead updates the run clock
    // while a run is running. With no active link nothing changes, including lastPosition.
    if (serialActive()) {
        s_.lastRefreshAttemptMs = s_.clock.now();
        p = serial_.position();
    } else if (usbActive()) {
        p = usb_->statusPosition();
        if (s_.runState == kRunRunning)
            view_.setStatusText(kClockPanel, ClockText(s_.clock.now() - s_.runStartMs));
    } else {
        return;
    }
    // lastPosition takes the previous reading before position_ is overwritten, so the two are
    // always one refresh apart.
    lastPosition_ = position_;
    position_ = TXyza{p[0], p[1], p[2], p[3]};
    // An unknown axis value leaves the crosshair where it was, while position_ still stores that
    // unknown value.
    if (p[0] != UnknownAxisValue) crosshair_.X = p[0];
    if (p[1] != UnknownAxisValue) crosshair_.Y = p[1];
    view_.showPosition(ComposePositionTexts(
        p, s_.runModeOn, [this](double v) { return qzv_.FormatAxis(v, true); }, GeneralNumberText));
}

void ConnectionController::callRefreshOnce() {
    if (serialActive()) serial_.moving(); // reads the controller's status
    refreshPosition();
}

} // namespace millora
