/*
 * Tests how helper programs are started through an injected launcher, and how the firmware
 * installer runs as a child process. FakeLauncher records each startDetached call instead of
 * running anything. That lets the first test check which absolute path and argument list
 * StartProgramInFolder would hand over for each folder and name. MakeProgram writes a shell script
 * with owner-only permissions into a temporary folder. The second test uses such a script: it
 * records its argument count and first argument in a file and then sleeps, so
 * FirmwareInstallerProcess can be started, inspected and stopped.
 */
#include "other_programs.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace millora;

namespace {

// Records every start request and always reports success, so a false result from
// StartProgramInFolder comes from its own checks and not from the launcher.
struct FakeLauncher : ProgramLauncher {
    bool startDetached(const QString& program, const QStringList& arguments) override {
        started.append({program, arguments});
        return true;
    }
    QList<QPair<QString, QStringList>> started;
};

// Returns false when the file cannot be opened or its owner read, write and execute permissions
// cannot be set; the result of the write itself is not checked.
bool MakeProgram(const QString& path, const QByteArray& script = "#!/bin/sh\nexit 0\n") {
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly)) return false;
    f.write(script);
    f.close();
    return f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

TEST(OtherPrograms, StartOnlyFromTheProgramFolderByAbsolutePath) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(MakeProgram(dir.filePath("kv3d")));
    FakeLauncher launcher;

    EXPECT_TRUE(StartProgramInFolder(launcher, dir.path(), k3DProgram));
    ASSERT_EQ(launcher.started.size(), 1);
    // The launcher receives the name resolved against the folder, not the bare name, and an empty
    // argument list when none is given.
    EXPECT_EQ(launcher.started[0].first, QDir(dir.path()).absoluteFilePath("kv3d"));
    EXPECT_TRUE(launcher.started[0].second.isEmpty());

    // Missing tools are silently not started; names never leave the folder.
    EXPECT_FALSE(StartProgramInFolder(launcher, dir.path(), kFrameCaptureProgram));
    EXPECT_FALSE(StartProgramInFolder(launcher, dir.path(), QStringLiteral("../kv3d")));
    EXPECT_FALSE(StartProgramInFolder(launcher, dir.path(), QStringLiteral("kv3d; rm -rf ~")));
    // A relative folder is refused even with a program name that was accepted just above.
    EXPECT_FALSE(StartProgramInFolder(launcher, QStringLiteral("relative/folder"), k3DProgram));
    // A file that is not executable is not a program.
    QFile plain(dir.filePath("ombrel"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    // The empty file created above has no execute bit, so it is refused. The count staying at 1
    // shows the launcher was never called for it.
    EXPECT_FALSE(StartProgramInFolder(launcher, dir.path(), kLaserScanProgram));
    EXPECT_EQ(launcher.started.size(), 1);

    // Arguments go as a list, untouched by any shell.
    ASSERT_TRUE(MakeProgram(dir.filePath("trellin")));
    // The single argument holds a blank and a semicolon; it must arrive as one unchanged list
    // element.
    EXPECT_TRUE(StartProgramInFolder(launcher, dir.path(), kFrameCaptureProgram, {QStringLiteral("a b; c")}));
    EXPECT_EQ(launcher.started.last().second, QStringList{"a b; c"});
}

TEST(OtherPrograms, InstallerGetsTheFileAndIsEndedByItsProcess) {
    int argc = 1;
    char name[] = "t";
    char* argv[] = {name, nullptr};
    std::unique_ptr<QCoreApplication> app;
    // Creates an application only when none exists yet, and the unique_ptr destroys it when this
    // test ends.
    if (!QCoreApplication::instance()) app = std::make_unique<QCoreApplication>(argc, argv);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The stand-in installer records its arguments and waits to be ended.
    const QString record = dir.filePath("args");
    // The script writes args.tmp and then renames it to args, so the wait loop below only sees the
    // file once it is complete. exec sleep 60 keeps the process alive until stop ends it.
    ASSERT_TRUE(MakeProgram(dir.filePath("pellor"),
                            "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > \"$(dirname \"$0\")/args.tmp\"\n"
                            "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\nexec sleep 60\n"));
    FirmwareInstallerProcess installer(dir.path());
    // A relative firmware path is refused before any process starts.
    EXPECT_FALSE(installer.start(QStringLiteral("relative.HEX")));
    // The blank in the file name checks that the path reaches the installer as one argument: the
    // recorded count must be 1.
    const QString firmware = dir.filePath("DV 302.HEX");
    ASSERT_TRUE(installer.start(firmware)) << installer.error().toStdString();
    EXPECT_TRUE(installer.running());
    EXPECT_GT(installer.processId(), 0);
    // Wait (bounded) for the stand-in to record its arguments.
    QDeadlineTimer deadline(10000);
    // Handles events in waits of up to 10 ms until the record appears or 10 seconds pass; if it
    // never appears, the open below fails the test.
    while (!QFile::exists(record) && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    QFile args(record);
    ASSERT_TRUE(args.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(args.readAll()), "1\n" + firmware + "\n");
    // running() must be false after this returns, so the sleeping script has to be ended within
    // the 3000 ms given.
    installer.stop(3000);
    EXPECT_FALSE(installer.running());

    // A folder that does not exist makes start fail and leaves a non-empty error text.
    FirmwareInstallerProcess missing(dir.filePath("nowhere"));
    EXPECT_FALSE(missing.start(firmware));
    EXPECT_FALSE(missing.error().isEmpty());
}

} // namespace
