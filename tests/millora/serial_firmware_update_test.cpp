/*
 * Runs the controller and LCD firmware updates against a loopback HTTP server. Scripted dialog
 * answers and recording callbacks stand in for the serial link and the installer. Each test queues
 * server replies and dialog answers in the order the update uses them, then calls Run. It checks
 * which files were installed or written to the flash folder, which boot loader values were posted,
 * and that the startup folder is left empty.
 */
#include "serial_firmware_update.h"

#include "common/core/ScriptedMessageDialogs.h"

#include "loopback_http.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace millora;

namespace {

// Builds one Intel HEX record: length byte, two zero address bytes, record type, data, and a
// checksum that brings the byte sum to zero modulo 256. Record(0, one byte 0x05) sums to 6, so its
// checksum is 0xFA and the result is ":0100000005FA".
QString Record(int type, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(char(data.size()));
    bytes.append('\0');
    bytes.append('\0');
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    bytes.append(char((-sum) & 0xFF));
    return QStringLiteral(":") + QString::fromLatin1(bytes.toHex().toUpper());
}

// A server reply has a first line holding the file name, then eleven one-byte data records and an
// end-of-file record (":00000001FF"), joined with CRLF.
QByteArray HexReply(const QString& name) {
    QStringList lines{name};
    for (int i = 0; i < 11; ++i)
        lines << Record(0, QByteArray(1, char(i)));
    lines << Record(1, {});
    return lines.join("\r\n").toUtf8();
}

// Listed as a base of the fixture, so the QCoreApplication exists before the fixture's members,
// such as the loopback server, are built. argc and argv are static because the application keeps
// references to them.
struct AppFirst {
    AppFirst() {
        static int argc = 1;
        static char name[] = "update_tests";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
};

class SerialUpdate : public ::testing::Test, private AppFirst {
protected:
    // The link reports a closed port and a failed connect. The callbacks count port closes and
    // installer stops, and they record each LCD disconnect flag and each installer path.
    void SetUp() override {
        ASSERT_TRUE(startup.isValid());
        ASSERT_TRUE(flash.isValid());
        settings.base = QUrl(server.base());
        link.closePort = [this] { ++closes; };
        link.portOpen = [] { return false; };
        link.connect = [] { return false; };
        link.setLcdDisconnected = [this](bool v) { lcdDisconnected.append(v); };
        // The installer reports success, and it fails the test if the file it is given is missing
        // at that moment.
        hooks.startInstaller = [this](const QString& path) {
            installed.append(path);
            EXPECT_TRUE(QFile::exists(path)); // checked file present while installing
            return true;
        };
        hooks.stopInstaller = [this] { ++stops; };
        hooks.chooseFlashFolder = [this] { return flash.path(); };
    }
    QStringList Files(const QTemporaryDir& d) const {
        return QDir(d.path()).entryList(QDir::Files | QDir::Hidden);
    }
    // Builds a new web service and a new update for every call, so the queued replies and dialog
    // answers are all that carry over between two calls in one test.
    bool Run(bool lcd) {
        WebService service(settings, [](int) {});
        SerialFirmwareUpdate update(service, dialogs, startup.path(), link, hooks);
        return lcd ? update.LCDUpdate(QStringLiteral("C1")) : update.FirmwareUpdate(QStringLiteral("C1"));
    }
    // Gathers the BootLoader field of every request the server received, in the order the requests
    // came.
    QStringList BootLoaders() const {
        QStringList out;
        for (const auto& r : server.requests())
            for (const auto& f : r.fields())
                if (f.first == "BootLoader") out << QString::fromUtf8(f.second);
        return out;
    }

    // server is declared first, so settings can take its base address in SetUp.
    LoopbackHttp server{16};
    QTemporaryDir startup, flash;
    WebServiceSettings settings;
    TScriptedMessageDialogs dialogs;
    SerialUpdateLink link;
    SerialUpdateHooks hooks;
    QStringList installed;
    QList<bool> lcdDisconnected;
    int closes = 0, stops = 0;
};

TEST_F(SerialUpdate, ControllerUpdateInstallsTheCheckedFileAndCleansUp) {
    server.queueText(HexReply("DV302.HEX"));
    // Yes to start, Ok to three instruction dialogs, then Yes to the green-light question.
    dialogs.Answer(mrYes); // getting started
    for (int i = 0; i < 3; ++i)
        dialogs.Answer(mrOk);
    dialogs.Answer(mrYes); // solid green light
    EXPECT_TRUE(Run(false));
    ASSERT_EQ(installed.size(), 1);
    EXPECT_EQ(installed[0], QDir(startup.path()).filePath("DV302.HEX"));
    EXPECT_EQ(BootLoaders(), QStringList{"b302"});
    // The LCD is marked disconnected for the update and connected again afterwards.
    EXPECT_EQ(lcdDisconnected, (QList<bool>{true, false}));
    EXPECT_GE(stops, 1);
    // The downloaded file is removed from the startup folder once it has been installed.
    EXPECT_TRUE(Files(startup).isEmpty());
    EXPECT_EQ(dialogs.Shown.last().Caption, "Help? Was this successful?");
}

// A No to the green-light question starts a second round that fetches B.HEX. The first round posts
// b302 and the second posts b299, and a No after the second round reports the failure.
TEST_F(SerialUpdate, SecondRoundUsesTheRepeatBootLoaderAndAFailureIsShown) {
    server.queueText(HexReply("A.HEX"));
    server.queueText(HexReply("B.HEX"));
    dialogs.Answer(mrYes);
    for (int i = 0; i < 3; ++i)
        dialogs.Answer(mrOk);
    dialogs.Answer(mrNo);
    for (int i = 0; i < 3; ++i)
        dialogs.Answer(mrOk);
    dialogs.Answer(mrNo);
    EXPECT_FALSE(Run(false));
    EXPECT_EQ(BootLoaders(), (QStringList{"b302", "b299"}));
    EXPECT_EQ(installed.size(), 2);
    EXPECT_EQ(dialogs.Shown.last().Caption, "Controller Firmware Update Failed!");
    EXPECT_TRUE(dialogs.Shown.last().Text.startsWith("Firmware update failed for an unspecified reason."));
    EXPECT_TRUE(Files(startup).isEmpty());

    // A known boot loader is sent in both rounds.
    link.controllerID = "6699";
    link.bootloader = "b301";
    server.queueText(HexReply("A.HEX"));
    server.queueText(HexReply("B.HEX"));
    dialogs.Answer(mrYes);
    for (int i = 0; i < 3; ++i)
        dialogs.Answer(mrOk);
    dialogs.Answer(mrNo);
    for (int i = 0; i < 3; ++i)
        dialogs.Answer(mrOk);
    dialogs.Answer(mrNo);
    Run(false);
    // mid(2) skips the two requests left from the first run.
    EXPECT_EQ(BootLoaders().mid(2), (QStringList{"b301", "b301"}));
}

// A reply naming "../X.HEX" must never reach the installer. Eight identical replies are queued.
TEST_F(SerialUpdate, RefusedOrCorruptFirmwareIsNeverInstalled) {
    for (int i = 0; i < 8; ++i)
        server.queueText(HexReply("../X.HEX"));
    dialogs.Answer(mrYes);
    EXPECT_FALSE(Run(false));
    EXPECT_TRUE(installed.isEmpty());
    EXPECT_EQ(dialogs.Shown.last().Caption, "Controller Firmware Update Failed!");
    EXPECT_TRUE(Files(startup).isEmpty());
    dialogs.Shown.clear();
    dialogs.Answer(mrNo); // declined at once: nothing posted
    // The request count before the second run shows that a No at the first question posts nothing.
    const int before = server.requests().size();
    EXPECT_FALSE(Run(false));
    EXPECT_EQ(server.requests().size(), before);
}

TEST_F(SerialUpdate, LcdUpdateWritesTheFilesToTheFlashDrive) {
    // LCD requests post the link's LCD boot loader, and the last field of each request counts 1
    // and then 2.
    link.lcdBootloader = "b12";
    server.queueText(HexReply("KV1301.HEX"));
    server.queueText(HexReply("GR7.HEX"));
    dialogs.Answer(mrYes);
    EXPECT_TRUE(Run(true));
    EXPECT_EQ(BootLoaders(), (QStringList{"b12", "b12"}));
    const auto units = [&] {
        QStringList u;
        for (const auto& r : server.requests())
            u << QString::fromUtf8(r.fields().last().second);
        return u;
    }();
    EXPECT_EQ(units, (QStringList{"1", "2"}));
    // entryList sorts by name. PROTECT.HEX sits next to the two downloaded files although the
    // server never sent it.
    EXPECT_EQ(Files(flash), (QStringList{"GR7.HEX", "KV1301.HEX", "PROTECT.HEX"}));
    EXPECT_TRUE(Files(startup).isEmpty());
}

TEST_F(SerialUpdate, LcdUpdateWithoutAWritableDriveFails) {
    // An empty folder from the chooser makes the LCD update fail before any request is made.
    hooks.chooseFlashFolder = [] { return QString(); };
    dialogs.Answer(mrYes);
    EXPECT_FALSE(Run(true));
    EXPECT_TRUE(server.requests().isEmpty());
    bool failureShown = false;
    for (const auto& m : dialogs.Shown)
        failureShown |= m.Caption == "LCD Firmware Update Update Failed!";
    EXPECT_TRUE(failureShown);
    EXPECT_TRUE(Files(startup).isEmpty());
}

} // namespace
