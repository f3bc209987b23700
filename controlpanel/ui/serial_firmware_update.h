#pragma once
// The guided firmware updates of the serial controller and of its LCD
// pendant: fetch the files, check them, hand the controller file to the
// installer or put the pendant files on a flash drive, and walk the operator
// through the steps. Downloaded copies are removed however the update ends.

#include "firmware_download.h"
#include "pendant_files.h"
#include "web_service.h"

#include "common/core/MessageDialogs.h"

#include <QString>

#include <functional>

namespace millora {

// What the update needs from the serial link.
struct SerialUpdateLink {
    QString controllerID, lastControllerID, bootloader, lcdBootloader;
    bool lcdConnected = false;
    std::function<void()> closePort;
    std::function<bool()> connect; // opens the link when closed; true when open
    std::function<bool()> portOpen;
    std::function<void(const QString&)> command; // controller command with its short read
    std::function<void(bool)> setLcdDisconnected;
    PendantHooks pendant; // LCD file commands through the controller
};

struct SerialUpdateHooks {
    std::function<bool(const QString& firmwarePath)> startInstaller;
    std::function<void()> stopInstaller; // ends the started installer process
    // Lets the operator pick the flash drive's folder; empty when none.
    std::function<QString()> chooseFlashFolder;
    WebDelay delay; // pumping wait between steps
};

class SerialFirmwareUpdate {
public:
    SerialFirmwareUpdate(WebService& service, TMessageDialogs& dialogs, QString startupFolder,
                         SerialUpdateLink link, SerialUpdateHooks hooks);

    // True when the installer was run and the operator confirmed success.
    bool FirmwareUpdate(const QString& customerID);
    // True when the pendant files were written to the flash drive.
    bool LCDUpdate(const QString& customerID);

    // The folder chosen for the flash drive, or empty.
    QString getFlashDrive();
    bool checkFlashPath(const QString& path);

private:
    int ask(const QString& caption, const QString& text, TMsgDlgType type, TMsgDlgButtons buttons,
            const QString& picture = QString());
    void wait(int ms) const {
        if (hooks_.delay) hooks_.delay(ms);
    }
    void send(const QString& cmd) {
        if (link_.command) link_.command(cmd);
    }
    bool portOpen() const { return link_.portOpen && link_.portOpen(); }
    bool writeLcdFile(const QString& name, const QStringList& lines, const QString& flashFolder,
                      FirmwareFileSet& files);

    WebService& service_;
    TMessageDialogs& dialogs_;
    QString startupFolder_;
    SerialUpdateLink link_;
    SerialUpdateHooks hooks_;
    QString mydir_;
};

} // namespace millora
