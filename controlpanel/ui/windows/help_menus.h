#pragma once
// The main window's menu items that do not move the machine: firmware
// updates of the serial controller and its pendant, user guides, the
// version check, and the buttons that start or feed the other programs.

#include "other_programs.h"
#include "web_service.h"

#include "common/core/MessageDialogs.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenuBar;
class QPushButton;
class QWidget;
class Trizodu;

namespace millora {

class FirmwareInstallerProcess;

struct HelpMenuContext {
    QWidget* window = nullptr;
    TMessageDialogs* dialogs = nullptr;
    Trizodu* serial = nullptr;
    std::function<bool()> serialActive;
    std::function<bool()> usbActive;
    std::function<void()> findController;
    std::function<QString()> gcodePosition; // "X.. Y.. Z.." of the machine
    std::function<void(const QString&)> addDebug;
    QString dataFolder;    // product data folder
    QString startupFolder; // downloads are kept here while an update runs
    QString programFolder; // where the suite's programs are installed
    QString customerID;
    QString handOffFolder;
};

class THelpMenus : public QObject {
    Q_OBJECT
public:
    THelpMenus(HelpMenuContext context, WebServiceSettings settings, QObject* parent = nullptr);
    ~THelpMenus() override;

    // Adds the "Help" menu; returns the version-check actions for the
    // window's button rules.
    void addMenus(QMenuBar* bar);
    // Wires the side buttons (3D Viewer; Snapshot and Laser Scan stay hidden).
    void wireButtons(QPushButton* viewer3D, QPushButton* snapshot, QPushButton* laserScan);
    // The firmware items show once a serial controller was found.
    void showFirmwareItems(bool shown);
    QAction* softwareUpdatesAction() const { return softwareUpdates_; }
    QAction* betaAction() const { return beta_; }

    void DravikFirmwareUpdates1Click();
    void DravikFirmwareUpdatesLCDClick();
    // The updates themselves, without the controller search around them
    // (the search's own questions start these).
    void runControllerUpdate();
    void runLcdUpdate();
    void OpenDocument(const QString& key, const QString& fallbackFile);
    void CheckSoftwareVersion(const QString& kind);
    void btn3DViewerClick();
    void btnSnapshotClick();
    void btnOmbrelClick();

    void setLauncher(std::unique_ptr<ProgramLauncher> launcher) { launcher_ = std::move(launcher); }

private:
    HelpMenuContext c_;
    WebServiceSettings settings_;
    std::unique_ptr<ProgramLauncher> launcher_;
    std::unique_ptr<FirmwareInstallerProcess> installer_;
    QAction* controllerFirmware_ = nullptr;
    QAction* lcdFirmware_ = nullptr;
    QAction* softwareUpdates_ = nullptr;
    QAction* beta_ = nullptr;
};

} // namespace millora
