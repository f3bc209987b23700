/*
 * Resolves programs to absolute executable paths inside one folder and starts them with argument
 * lists. ProgramInFolder is the check that both StartProgramInFolder and
 * FirmwareInstallerProcess::start go through. ProgramLauncher lets callers swap the detached
 * start, and FirmwareInstallerProcess owns at most one child QProcess, which is stopped before
 * each new start and on destruction.
 */
#include "other_programs.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

namespace millora {

bool ProcessLauncher::startDetached(const QString& absoluteProgram, const QStringList& arguments) {
    // A relative path is refused here, so QProcess never resolves the program through the search
    // path.
    if (!QFileInfo(absoluteProgram).isAbsolute()) return false;
    return QProcess::startDetached(absoluteProgram, arguments);
}

QString ProgramInFolder(const QString& folder, const QString& name) {
    // The name must start with a letter, digit or underscore and hold only those, "." and "-", so
    // "pellor" passes while "../x", "-x" or a path with "/" fails.
    static const QRegularExpression bare(QStringLiteral("^[A-Za-z0-9_][A-Za-z0-9_.-]*$"));
    if (folder.isEmpty() || !bare.match(name).hasMatch()) return QString();
    const QFileInfo dir(folder);
    // The folder must be an absolute path to an existing directory.
    if (!dir.isAbsolute() || !dir.isDir()) return QString();
    const QFileInfo program(QDir(dir.absoluteFilePath()).filePath(name));
    // The name must be a regular file the current user may execute.
    if (!program.isFile() || !program.isExecutable()) return QString();
    return program.absoluteFilePath();
}

bool StartProgramInFolder(ProgramLauncher& launcher, const QString& folder, const QString& name,
                          const QStringList& arguments) {
    const QString program = ProgramInFolder(folder, name);
    if (program.isEmpty()) return false;
    return launcher.startDetached(program, arguments);
}

FirmwareInstallerProcess::FirmwareInstallerProcess(QString programFolder)
    : folder_(std::move(programFolder)) {}

FirmwareInstallerProcess::~FirmwareInstallerProcess() {
    stop();
}

bool FirmwareInstallerProcess::start(const QString& firmwarePath) {
    // Stopping first keeps a single child; clearing error_ makes error() refer to this attempt
    // only.
    stop();
    error_.clear();
    const QString program = ProgramInFolder(folder_, kFirmwareInstaller);
    if (program.isEmpty()) {
        error_ = QStringLiteral("Firmware installer not found in ") + folder_;
        return false;
    }
    if (!QFileInfo(firmwarePath).isAbsolute()) {
        error_ = QStringLiteral("Firmware file path is not absolute");
        return false;
    }
    process_ = std::make_unique<QProcess>();
    process_->setProgram(program);
    process_->setArguments({firmwarePath});
    // The child's output goes straight to this process's own standard output and error.
    process_->setProcessChannelMode(QProcess::ForwardedChannels);
    process_->start();
    // Waits at most 5 seconds; on failure the process object is dropped, so running() is false and
    // processId() is 0.
    if (!process_->waitForStarted(5000)) {
        error_ = process_->errorString();
        process_.reset();
        return false;
    }
    return true;
}

void FirmwareInstallerProcess::stop(int graceMs) {
    if (!process_) return;
    if (process_->state() != QProcess::NotRunning) {
        process_->terminate();
        // Terminate, then kill if it has not finished, each with a wait of graceMs, so stopping
        // takes at most about twice graceMs.
        if (!process_->waitForFinished(graceMs)) {
            process_->kill();
            process_->waitForFinished(graceMs);
        }
    }
    process_.reset();
}

bool FirmwareInstallerProcess::running() const {
    return process_ && process_->state() == QProcess::Running;
}

qint64 FirmwareInstallerProcess::processId() const {
    // 0 when no installer was started or it failed to start.
    return process_ ? process_->processId() : 0;
}

} // namespace millora
