/*
 * Walks the operator through two firmware updates with message dialogs. FirmwareUpdate downloads
 * the controller file and starts the installer hook. It then asks whether the green light is
 * solid, and on No fetches a second file with the repeat boot loader and tries once more.
 * LCDUpdate first checks through getFlashDrive and checkFlashPath that a chosen folder takes
 * writes. It then writes PROTECT.HEX, each pendant image and the graphics file there, gives the
 * pendant steps, reconnects and asks the pendant to delete those files. Both track local and
 * downloaded copies in a FirmwareFileSet cleared on the way out, and they reach the port and
 * installer only through link_ and hooks_ functions, which are skipped when unset.
 */
#include "serial_firmware_update.h"

#include "firmware_files.h"

#include <QDir>
#include <QFile>

namespace millora {

namespace {
// CR breaks a dialog line; CR2 leaves a blank line between paragraphs.
const QString CR = QStringLiteral("\r");
const QString CR2 = QStringLiteral("\r\r");
const QString kScandiskHint = QStringLiteral("(Scandisk is accessed through File Explorer, Right-click on "
                                             "drive and select [Properties] [Tools] [Check now])");
} // namespace

SerialFirmwareUpdate::SerialFirmwareUpdate(WebService& service, TMessageDialogs& dialogs,
                                           QString startupFolder, SerialUpdateLink link,
                                           SerialUpdateHooks hooks)
    : service_(service), dialogs_(dialogs), startupFolder_(std::move(startupFolder)), link_(std::move(link)),
      hooks_(std::move(hooks)) {}

// Returns the dialog's result code, which callers compare with mrYes, mrNo or mrOk; an empty
// picture shows no image.
int SerialFirmwareUpdate::ask(const QString& caption, const QString& text, TMsgDlgType type,
                              TMsgDlgButtons buttons, const QString& picture) {
    return dialogs_.ShowMessageFormPicture(caption, text, type, picture, buttons);
}

bool SerialFirmwareUpdate::FirmwareUpdate(const QString& customerID) {
    const QString getStarted = QStringLiteral("Controller Firmware update requires the following...") + CR2 +
                               "Dravik Controller" + CR + "Dravik LCD" + CR + "LCD Cable" + CR +
                               "USB Flash Drive" + CR + "USB Cable" + CR + "Internet Access" + CR2 +
                               "Would you like to continue?" + CR;
    // Any answer but Yes leaves before the port is closed or anything is downloaded, so there is
    // nothing to undo.
    if (ask(QStringLiteral("Getting started!"), getStarted, TMsgDlgType::mtInformation, mbYesNo) != mrYes)
        return false;

    if (link_.closePort) link_.closePort();
    // boot.first is used for the first download; boot.repeat replaces it only for the retry after
    // the operator answers No.
    const ControllerBootLoaders boot = ControllerBootLoaderTexts(link_.controllerID, link_.bootloader);
    FirmwareRequest request{customerID, ProductSerialField(link_.controllerID, link_.lastControllerID),
                            boot.first, QStringLiteral("0")};
    FirmwareFileSet files; // removes the downloads on every way out
    bool success = false;
    // The one exit after the download starts. It clears the LCD-disconnected flag, stops any
    // installer, closes the port and deletes the tracked files. It then returns success, which
    // only the confirmed path sets.
    auto finish = [&] {
        if (link_.setLcdDisconnected) link_.setLcdDisconnected(false);
        if (hooks_.stopInstaller) hooks_.stopInstaller();
        if (link_.closePort) link_.closePort();
        files.clear();
        return success;
    };

    FirmwareDownload d = DownloadFirmware(service_, request, startupFolder_, 4);
    // The path is tracked before ok is checked, so whatever was written there is removed even
    // after a failed download.
    files.add(d.path);
    if (!d.ok || !QFile::exists(d.path)) {
        // The write advice is chosen only when at least 10 reply lines came back and the error
        // begins with "Unable to write". For example, 12 lines with "Unable to write file" gives
        // the scandisk text, while 3 lines gives "not downloaded" plus the error.
        const QString text =
            d.replyLines >= 10 && d.error.startsWith(QStringLiteral("Unable to write"))
                ? QStringLiteral("Firmware was downloaded. But program was unable to write to drive.") + CR2 +
                      "Please run scandisk on your 'C:\\' drive. Then retry controller update." + CR2 +
                      kScandiskHint + CR
                : QStringLiteral("Firmware was not downloaded.") + CR2 + d.error + CR;
        ask(QStringLiteral("Controller Firmware Update Failed!"), text, TMsgDlgType::mtInformation, mbOKOnly);
        return finish();
    }

    const QString before = QStringLiteral("Before Installing firmware...");
    // The two power-off and solid-pin steps with their pictures; they are shown again before the
    // second try.
    auto prepareSteps = [&] {
        ask(before, QStringLiteral("Step 1: Turn off controller. Then disconnect LCD from controller. ") + CR,
            TMsgDlgType::mtInformation, mbOKOnly, QStringLiteral("JpgControllerOff"));
        ask(before,
            QStringLiteral(
                "Step 2: Put solid pin into touchplate jack, such as back end of 1/8-inch drill bit. Then "
                "turn controller back on.") +
                CR2 + "If controller green light is not blinking fast, repeat Step 2 until it does." + CR2 +
                "(Rapid blinking may stop after several blinks, but update should still work)" + CR,
            TMsgDlgType::mtInformation, mbOKOnly, QStringLiteral("JpgControllerFlashOn"));
    };
    const QString installCaption = QStringLiteral("Controller Firmware installation.");
    // Returns -1 when there is no installer hook or it does not start; otherwise it returns the
    // Yes/No answer about the green light. Since -1 matches neither mrYes nor mrNo, the caller
    // falls through to finish with success false. blank only appends a space to the first try's
    // question.
    auto installSteps = [&](const QString& path, bool blank) {
        if (!hooks_.startInstaller || !hooks_.startInstaller(path)) {
            ask(QStringLiteral("Controller Firmware Update Failed!"),
                QStringLiteral("The firmware installer could not be started.") + CR, TMsgDlgType::mtWarning,
                mbOKOnly);
            return -1;
        }
        wait(500);
        ask(installCaption,
            QStringLiteral("Step 1: Click [Install Firmware] button to upgrade controller!") + CR2 +
                "Step 2: Once install is \"Completed Successfully,\" close Firmware Installer." + CR,
            TMsgDlgType::mtInformation, mbOKOnly);
        return ask(installCaption,
                   QStringLiteral(
                       "Step 3: Power off controller, and remove solid pin from touchplate jack. Then power "
                       "on controller.") +
                       CR2 + "Does the controller have a solid green light?" + (blank ? " " : "") + CR,
                   TMsgDlgType::mtInformation, mbYesNo, QStringLiteral("JpgControllerOn"));
    };

    prepareSteps();
    // The LCD stays marked disconnected from here until finish resets it, covering both install
    // tries.
    if (link_.setLcdDisconnected) link_.setLcdDisconnected(true);
    wait(500);
    int answer = installSteps(d.path, true);
    // A No to the solid green light gives exactly one retry with the repeat boot loader. A second
    // No shows the unspecified-failure text and ends unsuccessful.
    if (answer == mrNo) {
        request.bootLoader = boot.repeat;
        FirmwareDownload again = DownloadFirmware(service_, request, startupFolder_, 4);
        files.add(again.path);
        // The retry checks only ok, not that the file exists as the first download does.
        if (!again.ok) {
            ask(QStringLiteral("Controller Firmware Update Failed!"),
                QStringLiteral("Firmware was not downloaded.") + CR2 + again.error + CR,
                TMsgDlgType::mtInformation, mbOKOnly);
            return finish();
        }
        prepareSteps();
        wait(500);
        // The installer of the first try is stopped before the second one is started.
        if (hooks_.stopInstaller) hooks_.stopInstaller();
        wait(500);
        answer = installSteps(again.path, false);
        if (answer == mrNo) {
            ask(QStringLiteral("Controller Firmware Update Failed!"),
                QStringLiteral("Firmware update failed for an unspecified reason. Please retry") + CR,
                TMsgDlgType::mtWarning, mbOKOnly);
        }
    }
    // Yes from either try leads to the LCD restore steps, and success is set whatever the operator
    // then sees, since the last dialog offers only OK.
    if (answer == mrYes) {
        wait(500);
        ask(installCaption,
            QStringLiteral("Step 4: Power Off Controller, and reconnect the LCD.") + CR +
                "Then Power on Controller. " + CR2 + "Once LCD graphic is visible..." + CR +
                "Step 5: on LCD tap [Apps] [Factory Restore] [OK]. Then reboot controller off then on." + CR,
            TMsgDlgType::mtInformation, mbOKOnly, QStringLiteral("JpgLCD_Restore"));
        wait(500);
        if (hooks_.stopInstaller) hooks_.stopInstaller();
        ask(QStringLiteral("Help? Was this successful?"),
            QStringLiteral("If controller green light is solid on, then the update was a success!") + CR2 +
                "If the controller green light is off or blinking, then the update failed and should be "
                "restarted "
                "through the menu. " +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly, QStringLiteral("JpgControllerConnected"));
        success = true;
    }
    return finish();
}

// Writes a one-line test file in the startup folder and copies it to path to prove the folder
// takes writes. Both copies are tracked and removed by files.clear. With an empty path, only the
// local write and its removal are tested. True needs the copy and the removal to both succeed.
bool SerialFirmwareUpdate::checkFlashPath(const QString& path) {
    const QString name = QStringLiteral("TestFile8675309.hex");
    FirmwareFileSet files;
    const QString local = QDir(startupFolder_).filePath(name);
    if (!files.write(local, {name})) return false;
    if (path.isEmpty()) return files.clear();
    const QString remote = QDir(path).filePath(name);
    files.add(remote);
    // A leftover test file is removed first, because QFile::copy fails when the destination
    // already exists.
    QFile::remove(remote);
    const bool copied = QFile::copy(local, remote);
    return files.clear() && copied;
}

// On success, returns the exact marker "WRITE TO USB", which LCDUpdate compares against, with
// mydir_ set to the folder. Otherwise it returns empty and mydir_ stays cleared. Without a
// chooseFlashFolder hook, the loop never runs.
QString SerialFirmwareUpdate::getFlashDrive() {
    mydir_.clear();
    if (ask(QStringLiteral("LCD Help?"),
            QStringLiteral(
                "If you are prompted to scandisk and fix errors when the flash drive is in the PC USB slot "
                "do so, or the system will be unable to write to the flash drive!") +
                CR2 + "Please place a flash drive in a PC USB slot.",
            TMsgDlgType::mtWarning, mbOKOnly) != mrOk)
        return QString();
    // The operator may pick again after a drive that cannot be written; a
    // few choices at most.
    for (int choice = 0; choice < 4 && hooks_.chooseFlashFolder; ++choice) {
        // An empty choice means the operator gave up, which ends the search at once instead of
        // using up the remaining choices.
        const QString folder = hooks_.chooseFlashFolder();
        if (folder.isEmpty()) return QString();
        if (checkFlashPath(folder)) {
            mydir_ = folder;
            return QStringLiteral("WRITE TO USB");
        }
        const QString cant = QStringLiteral("Can't write to the drive you selected!");
        ask(cant,
            cant + CR2 +
                "Scan drive for errors. Then Please try again, and verify you are selecting a writable flash "
                "drive." +
                CR,
            TMsgDlgType::mtWarning, mbOKOnly);
    }
    return QString();
}

// Rejects names that IsFirmwareFileName refuses. It writes the lines to a local file tracked in
// files, removes any copy already in the flash folder and copies the new one there. The flash copy
// is not added to files, so files.clear leaves it on the drive.
bool SerialFirmwareUpdate::writeLcdFile(const QString& name, const QStringList& lines,
                                        const QString& flashFolder, FirmwareFileSet& files) {
    if (!IsFirmwareFileName(name)) return false;
    const QString local = QDir(startupFolder_).filePath(name);
    if (!files.write(local, lines)) return false;
    const QString remote = QDir(flashFolder).filePath(name);
    QFile::remove(remote);
    return QFile::copy(local, remote);
}

bool SerialFirmwareUpdate::LCDUpdate(const QString& customerID) {
    const QString getStarted = QStringLiteral("LCD Firmware update requires the following...") + CR2 +
                               "Dravik Controller" + CR + "Dravik LCD Display" + CR + "LCD Display Cable" +
                               CR + "USB Flash Drive" + CR + "USB Cable" + CR + "Internet Access" + CR2 +
                               "Would you like to continue?" + CR;
    if (ask(QStringLiteral("Getting started!"), getStarted, TMsgDlgType::mtInformation, mbYesNo) != mrYes)
        return false;
    // The port is opened if closed; the two pendant commands go out only when the pendant was
    // connected and the port is open.
    if (!portOpen() && link_.connect) link_.connect();
    if (link_.lcdConnected && portOpen()) {
        send(QStringLiteral("$BM=1"));
        send(QStringLiteral("#$18"));
    }

    FirmwareFileSet files;
    const QList<LcdImageRequest> images = LcdImageRequests(link_.lcdBootloader);
    // The names start as placeholders so the delete requests at the end have names even when no
    // download replaced them.
    QString imageName = images.last().placeholderName;
    QString graphicsName = QStringLiteral("GRAPHICS.HEX");
    bool written = false;
    const QString failedCaption = QStringLiteral("LCD Firmware Update Failed!");
    auto writeFailed = [&](const QString& name) {
        ask(failedCaption,
            QStringLiteral("Failed to write file '") + name + "' to flash drive." + CR2 + "Please delete '" +
                name + "' from flash drive and run scandisk. Then retry LCD update." + CR2 + kScandiskHint +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly);
    };

    if (getFlashDrive() != QLatin1String("WRITE TO USB")) {
        ask(QStringLiteral("LCD Firmware Update Update Failed!"),
            QStringLiteral("Update Failed! You may need to try another flash drive.") + CR2 +
                "Please close program and try again..." + CR2 +
                "Right-click [Run As Administrator] when restarting "
                "program" +
                CR,
            TMsgDlgType::mtWarning, mbOKOnly);
    } else {
        // PROTECT.HEX, with its single line F0FF, is tried up to three times; if all fail, the
        // images are skipped and nothing counts as written.
        bool protectOk = false;
        for (int t = 0; t < 3 && !protectOk; ++t)
            protectOk = writeLcdFile(QStringLiteral("PROTECT.HEX"), {QStringLiteral("F0FF")}, mydir_, files);
        if (!protectOk) writeFailed(QStringLiteral("PROTECT.HEX"));
        bool imageOk = false;
        // Each image is downloaded with field "1", and its file name replaces the placeholder. The
        // first image that fails to download or write is reported by name, and the loop stops with
        // imageOk false.
        for (int i = 0; protectOk && i < images.size(); ++i) {
            imageName = images[i].placeholderName;
            FirmwareRequest request{customerID,
                                    ProductSerialField(link_.controllerID, link_.lastControllerID),
                                    images[i].bootLoader, QStringLiteral("1")};
            imageOk = false;
            FirmwareDownload d = DownloadFirmware(service_, request, startupFolder_, 3);
            files.add(d.path);
            if (d.ok) {
                imageName = d.fileName;
                QFile f(d.path);
                QStringList lines;
                // A file that cannot be opened leaves lines empty, and that empty list is passed
                // on as it is.
                if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                    lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
                f.close();
                imageOk = writeLcdFile(imageName, lines, mydir_, files);
            }
            if (!imageOk) {
                writeFailed(imageName);
                break;
            }
        }
        // Graphics are fetched only after every image reached the drive, using the last image's
        // boot loader and field "2"; written is true only when the graphics file was copied too.
        if (imageOk) {
            FirmwareRequest request{customerID,
                                    ProductSerialField(link_.controllerID, link_.lastControllerID),
                                    images.last().bootLoader, QStringLiteral("2")};
            FirmwareDownload d = DownloadFirmware(service_, request, startupFolder_, 3);
            files.add(d.path);
            bool graphicsOk = false;
            if (d.ok) {
                graphicsName = d.fileName;
                QFile f(d.path);
                QStringList lines;
                if (f.open(QIODevice::ReadOnly | QIODevice::Text))
                    lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
                f.close();
                graphicsOk = writeLcdFile(graphicsName, lines, mydir_, files);
            }
            if (!graphicsOk) writeFailed(graphicsName);
            written = graphicsOk;
        }
    }

    if (written) {
        if (link_.closePort) link_.closePort();
        wait(500);
        const QString caption = QStringLiteral("LCD Firmware Update");
        // n numbers the steps in the dialogs. With the pendant connected, the wait is Step 2,
        // power-on Step 3, then 4, and the restore and removal are Steps 5 and 6. When it was not
        // connected, two steps come first, so these become Steps 3, 4, 5, 6 and 7.
        int n = 1;
        if (!link_.lcdConnected) {
            ask(caption,
                QStringLiteral("Step 1: Turn controller off.") + CR2 +
                    "Step 2: Connect LCD to controller (if disconnected)." + CR,
                TMsgDlgType::mtInformation, mbOKOnly);
            n = 3;
        }
        wait(500);
        QString prefix;
        if (n == 1) {
            prefix = QStringLiteral("Step 1: Turn controller off.") + CR2 + "Step 2";
            n = 3;
        } else {
            prefix = QStringLiteral("While controller is off...") + CR2 + "Step 3";
            n = 4;
        }
        ask(caption,
            prefix + ": Wait 30 seconds, or so. When USB activity is complete," +
                " move the flash drive to the LCD USB slot." + CR2 +
                "(Some USB flash drives blink while files are writing to drive)" + CR,
            TMsgDlgType::mtWarning, mbOKOnly);
        wait(500);
        ask(caption,
            QStringLiteral("Step %1: Turn controller on. Firmware update will begin!").arg(n) + CR2 +
                "(2-3 sets of beeps will sound before update is complete)" + CR2 +
                "(This may take up to 5 minutes)" + CR2 +
                "/!\\ DO NOT turn off controller until text is displayed on the LCD, or update will fail!" +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly);
        wait(500);
        ++n;
        ask(caption,
            QStringLiteral(
                "Step %1: When text appears on the LCD, follow LCD instructions to complete the update!")
                    .arg(n) +
                CR2 + "(If the first dot in the top left corner of LCD was missed," +
                QStringLiteral(
                    " then remove the flash drive from the LCD and turn controller power off then on, and "
                    "repeat Step %1.)")
                    .arg(n) +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly);
        wait(500);
        ++n;
        ask(QStringLiteral("Finish LCD Firmware Update."),
            QStringLiteral("Once LCD graphic is visible...") + CR2 +
                QStringLiteral("Step %1: on LCD tap [Apps] [Factory Restore] [OK].").arg(n) + CR2 +
                QStringLiteral(
                    "Step %1: Wait 30 seconds. Remove flash drive. Then turn controller power off then on.")
                    .arg(n + 1) +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly);
        ask(QStringLiteral("Help? Was this successful?"),
            QStringLiteral("if you can see text on the LCD then the process was successful!") + CR2 +
                "If the LCD is blank or has no text then the process failed and should be restarted through "
                "the "
                "menu. " +
                CR,
            TMsgDlgType::mtInformation, mbOKOnly);
    }

    // Reconnect (the operator may try a few times) and clear the pendant's drive.
    for (int tries = 0; tries < 5 && !portOpen(); ++tries) {
        // Connect is tried before each prompt. A successful connect or any answer but OK ends the
        // loop, and there are five rounds at most.
        if (link_.connect && link_.connect()) break;
        if (ask(QStringLiteral("What do you want to do?"),
                QStringLiteral("To start without the controller click [Cancel], Otherwise... ") + CR2 +
                    "Step 1: reboot the Controller. Then disconnect USB cable." + CR2 +
                    "Step 2: Wait 30 seconds. Then connect USB cable." + CR2 + "click [OK] to continue" + CR,
                TMsgDlgType::mtWarning, mbOKCancel) != mrOk)
            break;
    }
    if (portOpen()) {
        // These commands go out in this order before the delete requests, and only while the port
        // is open.
        for (const char* c : {"$BM=3", "#$18", "$BFR", "$BM=1", "#$18"})
            send(QLatin1String(c));
        PendantFiles pendant(link_.pendant);
        // Set from mydir_, which stays empty when no writable flash folder was chosen.
        pendant.flashFolderChosen = !mydir_.isEmpty();
        // Asks to delete the fixed PROTECT.HEX and IMAGE.HEX plus the last image and graphics
        // names, which are still placeholders where downloads did not replace them.
        for (const QString& name :
             {QStringLiteral("PROTECT.HEX"), imageName, graphicsName, QStringLiteral("IMAGE.HEX")})
            pendant.deleteFile(name);
    }
    // Local and downloaded copies are removed only after the pendant requests; copies on the flash
    // drive were never tracked.
    files.clear();
    if (portOpen()) {
        send(QStringLiteral("$BM=3"));
        send(QStringLiteral("#$18"));
    }
    // Reports only that the files reached the flash drive; a failed reconnect or pendant install
    // does not change it.
    return written;
}

} // namespace millora
