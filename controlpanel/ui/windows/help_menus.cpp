/*
 * Builds the Help menu and wires the helper-program buttons for the control panel. Firmware
 * handlers first make sure a serial controller is found, then run a SerialFirmwareUpdate over a
 * link made by LinkOf, and afterwards search for the controller again. Guide and version items
 * each build a fresh WebService from the stored settings, ask it for a link and hand the URL to
 * the desktop. Helper buttons send text to a companion program's hand-off window when it is found,
 * and otherwise start that program from the program folder.
 */
#include "help_menus.h"

#include "help_documents.h"
#include "serial_firmware_update.h"
#include "text_hand_off.h"

#include "controlpanel/machine/Rizodu.h"

#include <QAction>
#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileDialog>
#include <QMenuBar>
#include <QPushButton>

namespace millora {

// The installer process is created once with the program folder and lives as long as this object,
// so an update started from the menu can start and stop it through the hooks.
THelpMenus::THelpMenus(HelpMenuContext context, WebServiceSettings settings, QObject* parent)
    : QObject(parent), c_(std::move(context)), settings_(std::move(settings)),
      launcher_(std::make_unique<ProcessLauncher>()),
      installer_(std::make_unique<FirmwareInstallerProcess>(c_.programFolder)) {}

THelpMenus::~THelpMenus() = default;

// Both firmware items start hidden and appear only after showFirmwareItems(true); the beta item is
// also created hidden and nothing here shows it.
void THelpMenus::addMenus(QMenuBar* bar) {
    QMenu* help = bar->addMenu(QStringLiteral("&Help"));
    controllerFirmware_ = help->addAction(QStringLiteral("Kavrel Controller Firmware Updates"));
    connect(controllerFirmware_, &QAction::triggered, this, &THelpMenus::DravikFirmwareUpdates1Click);
    lcdFirmware_ = help->addAction(QStringLiteral("Kavrel LCD Firmware Updates"));
    connect(lcdFirmware_, &QAction::triggered, this, &THelpMenus::DravikFirmwareUpdatesLCDClick);
    showFirmwareItems(false);
    help->addSeparator();
    struct Guide {
        const char* caption;
        const char* key;
        const char* fallback;
    };
    static const Guide guides[] = {
        {"DIZ User Guide (Kavrel)", "getDIZDravik_UserGuideLink", "DIZDravikOwnersManual_Oct14.pdf"},
        {"DIZ User Guide (RoViv)", "getDIZVeskar_UserGuideLink",
         "DIZ_Veskar_Instruction_Manual_Version_1.0.pdf"},
        {"Touchplate User Guide", "getDIZTouchplate_UserGuideLink", "Touch%20Plate%20user%20manual.docx"},
        {"Control Panel Help", "getMillora_UserGuideLink", "DIZ%20Veskar%20CP%20v2.1%20Users%20Manual.pdf"},
    };
    // Each action's lambda captures its own key and fallback by value, so every guide item opens
    // its own document.
    for (const Guide& g : guides) {
        const QString key = QLatin1String(g.key), fallback = QLatin1String(g.fallback);
        connect(help->addAction(QLatin1String(g.caption)), &QAction::triggered, this,
                [this, key, fallback] { OpenDocument(key, fallback); });
    }
    help->addSeparator();
    softwareUpdates_ = help->addAction(QStringLiteral("Check for Software Updates"));
    connect(softwareUpdates_, &QAction::triggered, this, [this] { CheckSoftwareVersion(QString()); });
    beta_ = help->addAction(QStringLiteral("Check for Beta Software"));
    beta_->setVisible(false);
    connect(beta_, &QAction::triggered, this, [this] { CheckSoftwareVersion(QStringLiteral("Beta")); });
}

// Any button may be null and is then left unwired, so a window lacking one of them can still call
// this.
void THelpMenus::wireButtons(QPushButton* viewer3D, QPushButton* snapshot, QPushButton* laserScan) {
    if (viewer3D) connect(viewer3D, &QPushButton::clicked, this, &THelpMenus::btn3DViewerClick);
    if (snapshot) connect(snapshot, &QPushButton::clicked, this, &THelpMenus::btnSnapshotClick);
    if (laserScan) connect(laserScan, &QPushButton::clicked, this, &THelpMenus::btnOmbrelClick);
}

// The null checks let this run before addMenus has created the actions, in which case it does
// nothing.
void THelpMenus::showFirmwareItems(bool shown) {
    if (controllerFirmware_) controllerFirmware_->setVisible(shown);
    if (lcdFirmware_) lcdFirmware_->setVisible(shown);
}

namespace {

// All lambdas capture the controller by reference, so the returned link is only valid while that
// controller exists; both updates use it within a single call.
SerialUpdateLink LinkOf(Trizodu& s) {
    SerialUpdateLink l;
    l.controllerID = s.ControllerID();
    l.lastControllerID = s.LastControllerID();
    l.bootloader = s.Bootloader();
    l.lcdBootloader = s.LCDBootloader();
    // The LCD counts as connected only when its bootloader text is non-empty.
    l.lcdConnected = !s.LCDBootloader().isEmpty();
    l.closePort = [&s] { s.comport().ClosePort(); };
    l.connect = [&s] { return s.PortOpen() || s.comportConnect(); };
    l.portOpen = [&s] { return s.PortOpen(); };
    l.command = [&s](const QString& cmd) {
        QString c = cmd;
        s.HardQuery(c, 100);
        s.comport().ReadText(30);
    };
    l.pendant.query = [&s](const QString& cmd, std::uint32_t r, std::uint32_t e) {
        return s.LCDQuery(cmd, r, e);
    };
    l.pendant.readMore = [&s](std::uint32_t ms) {
        s.comport().ReadText(ms);
        return s.comport().LastReply;
    };
    return l;
}

} // namespace

// If the serial link is idle, a controller search runs first. If no link is active after it, the
// user must agree to reuse the last controller ID. A USB link is refused outright. The search
// afterwards brings the link back after the update has closed the port.
void THelpMenus::DravikFirmwareUpdates1Click() {
    if (!c_.serial) return;
    if (!c_.serialActive() && c_.findController) c_.findController();
    if (!c_.serialActive() && !c_.usbActive()) {
        if (c_.dialogs->ShowMessageFormPicture(
                QStringLiteral("Controller Firmware Update"),
                QStringLiteral(
                    "Controller should be connected at startup to ensure the correct firmware update will "
                    "be installed!\r\rWould you like to use the last controllerID that was connected and "
                    "install the firmware from that?"),
                TMsgDlgType::mtWarning, QString(), mbOKCancel) != mrOk)
            return;
    }
    // This is checked after the warning dialog, so a USB controller is refused even when the user
    // pressed OK there.
    if (c_.usbActive()) {
        c_.dialogs->ShowMessageFormPicture(
            QStringLiteral("Controller Firmware Update"),
            QStringLiteral("Your Controller is not compatible with this feature!"), TMsgDlgType::mtWarning,
            QString(), mbOKOnly);
        return;
    }
    runControllerUpdate();
    if (c_.findController) c_.findController();
}

void THelpMenus::runControllerUpdate() {
    if (!c_.serial) return;
    WebService service(settings_);
    SerialUpdateHooks hooks;
    // The hooks let the update run the external installer without owning it; this object keeps the
    // process.
    hooks.startInstaller = [this](const QString& path) { return installer_->start(path); };
    hooks.stopInstaller = [this] { installer_->stop(); };
    hooks.delay = PumpingDelay;
    SerialFirmwareUpdate update(service, *c_.dialogs, c_.startupFolder, LinkOf(*c_.serial), hooks);
    update.FirmwareUpdate(c_.customerID);
}

void THelpMenus::DravikFirmwareUpdatesLCDClick() {
    if (!c_.serial) return;
    runLcdUpdate();
    if (c_.findController) c_.findController();
}

void THelpMenus::runLcdUpdate() {
    if (!c_.serial) return;
    WebService service(settings_);
    SerialUpdateHooks hooks;
    // The LCD update installs through a folder the user picks, and the dialog starts at /media.
    hooks.chooseFlashFolder = [this] {
        return QFileDialog::getExistingDirectory(c_.window, QStringLiteral("Select the flash drive"),
                                                 QStringLiteral("/media"));
    };
    hooks.delay = PumpingDelay;
    SerialFirmwareUpdate update(service, *c_.dialogs, c_.startupFolder, LinkOf(*c_.serial), hooks);
    update.LCDUpdate(c_.customerID);
}

// GetDocumentLink may return the fallback file name, and OpenableLink returns an invalid URL for
// any link it refuses.
void THelpMenus::OpenDocument(const QString& key, const QString& fallbackFile) {
    WebService service(settings_);
    const QString link = GetDocumentLink(service, key, fallbackFile);
    const QUrl url = OpenableLink(service, link);
    if (!url.isValid()) {
        // A refused link is logged only when it is longer than 12 characters and a debug sink is
        // set; nothing is shown to the user.
        if (link.size() > 12 && c_.addDebug)
            c_.addDebug(QStringLiteral("OpenDocument : link refused : ") + link);
        return;
    }
    // The guide opens in the desktop's browser, from the maker's site only.
    if (!QDesktopServices::openUrl(url))
        c_.dialogs->ShowMessage(QStringLiteral("Unable to open ") + url.toString());
}

// An empty kind asks about the regular release and "Beta" about beta builds. If no answer comes
// back, the service's error is shown first when there is one, then a generic retry message.
void THelpMenus::CheckSoftwareVersion(const QString& kind) {
    WebService service(settings_);
    QString error;
    const QString answer = GetLatestVersion(service, kind, &error);
    if (answer.isEmpty()) {
        if (!error.isEmpty()) c_.dialogs->ShowMessage(error);
        c_.dialogs->ShowMessage(QStringLiteral("Unable to check version through ") + service.hostName() +
                                QStringLiteral("\r\nPlease try again later."));
        return;
    }
    const VersionQuestion q = VersionCheckQuestion(answer);
    if (c_.dialogs->ShowMessageFormPicture(QStringLiteral("Confirm"), q.text, TMsgDlgType::mtConfirmation,
                                           QString(), mbYesNo) != mrYes)
        return;
    const QString link = GetDownloadLink(service, kind, &error);
    const QUrl url = OpenableLink(service, link);
    // If there is no usable download link, the service's error text is shown, or else a message
    // naming the host.
    if (!url.isValid()) {
        c_.dialogs->ShowMessage(
            error.isEmpty() ? QStringLiteral("No download link from ") + service.hostName() : error);
        return;
    }
    // The program quits only after the desktop has accepted the download URL, so a failed open
    // keeps it running.
    if (QDesktopServices::openUrl(url)) QApplication::quit();
}

void THelpMenus::btn3DViewerClick() {
    HandOffOptions o;
    o.folder = c_.handOffFolder;
    o.delay = [](unsigned ms) { PumpingDelay(static_cast<int>(ms)); };
    if (HandOffWindowExists(kPrintControlClass, o.folder)) {
        // The Images folder is created before its path is sent, so the receiving program finds it
        // in place.
        const QString images = QDir(c_.dataFolder).filePath(QStringLiteral("Images"));
        QDir().mkpath(images);
        OfferTextToWindow(kPrintControlClass, kImageCollectionMessage,
                          QStringLiteral("Image Collection path=") + images, o);
        return;
    }
    StartProgramInFolder(*launcher_, c_.programFolder, k3DProgram);
}

void THelpMenus::btnSnapshotClick() {
    HandOffOptions o;
    o.folder = c_.handOffFolder;
    o.delay = [](unsigned ms) { PumpingDelay(static_cast<int>(ms)); };
    if (HandOffWindowExists(kFrameCaptureClass, o.folder)) {
        const QString images = QDir(c_.dataFolder).filePath(QStringLiteral("Images"));
        QDir().mkpath(images);
        // Without a position callback, the request carries an empty xyz value.
        const QString xyz = c_.gcodePosition ? c_.gcodePosition() : QString();
        OfferTextToWindow(kFrameCaptureClass, kSnapshotRequestMessage,
                          QStringLiteral("Snapshot path=") + images + QStringLiteral(" xyz=") + xyz, o);
        return;
    }
    StartProgramInFolder(*launcher_, c_.programFolder, kFrameCaptureProgram);
}

void THelpMenus::btnOmbrelClick() {
    // The laser-scan program gets no message; when its window already exists, the click does
    // nothing.
    if (HandOffWindowExists(QStringLiteral("TfrmOmbrel"), c_.handOffFolder)) return;
    StartProgramInFolder(*launcher_, c_.programFolder, kLaserScanProgram);
}

} // namespace millora
