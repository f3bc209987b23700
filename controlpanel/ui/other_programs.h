#pragma once
// Starting the suite's other programs and the firmware installer: always
// from an absolute path in the program's own folder, with an argument list,
// never through a shell or the search path.

#include <QString>
#include <QStringList>

#include <memory>

class QProcess;

namespace millora {

// Program names in the program's folder.
inline const QString k3DProgram = QStringLiteral("kv3d");
inline const QString kFrameCaptureProgram = QStringLiteral("trellin");
inline const QString kLaserScanProgram = QStringLiteral("ombrel");
inline const QString kFirmwareInstaller = QStringLiteral("pellor");

class ProgramLauncher {
public:
    virtual ~ProgramLauncher() = default;
    // Starts a program detached; false when it could not be started.
    virtual bool startDetached(const QString& absoluteProgram, const QStringList& arguments) = 0;
};

// The real launcher (QProcess, no shell).
class ProcessLauncher : public ProgramLauncher {
public:
    bool startDetached(const QString& absoluteProgram, const QStringList& arguments) override;
};

// The absolute path of a program in the folder, or empty when the name is
// not a bare name or no executable file of that name is there.
QString ProgramInFolder(const QString& folder, const QString& name);

// Starts a program of the folder when it is there; a missing program is
// silently not started (false).
bool StartProgramInFolder(ProgramLauncher& launcher, const QString& folder, const QString& name,
                          const QStringList& arguments = {});

// The firmware installer, run as a child so that it can be ended by its
// process id later.
class FirmwareInstallerProcess {
public:
    explicit FirmwareInstallerProcess(QString programFolder);
    ~FirmwareInstallerProcess();

    // Starts the installer with the firmware file's full path as its only
    // argument; a running one is ended first.
    bool start(const QString& firmwarePath);
    // Ends the started installer (terminate, then kill), bounded.
    void stop(int graceMs = 2000);
    bool running() const;
    qint64 processId() const;
    QString error() const { return error_; }

private:
    QString folder_;
    std::unique_ptr<QProcess> process_;
    QString error_;
};

} // namespace millora
