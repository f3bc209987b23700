/*
 * Builds the main window by resolving the installation and shell folders from the environment,
 * preparing the data folder from them and constructing the window. Each start warning the window
 * collected is passed to the reporter.
 */
#include "print3d/app/kv3d_start.h"

#include "common/core/files_unit.h"
#include "print3d/config/config_files.h"

namespace print3d {

std::unique_ptr<Tfrm3DMain> CreateMainWindow(const common::EnvironmentLookup& environment,
                                             const ErrorReporter& reportError) {
    // Only folder and config-file errors are caught here, giving a null result; other exceptions
    // reach the caller, where main catches them.
    try {
        const common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders(environment)),
                                      common::Product::Print3D);
        auto window = std::make_unique<Tfrm3DMain>(PrepareDataFolder(files));
        for (const QString& warning : window->startWarnings())
            reportError(warning);
        return window;
    } catch (const common::DocumentsFolderError& e) {
        reportError(QString::fromStdString(e.what()));
    } catch (const ConfigFileError& e) {
        reportError(QString::fromStdString(e.what()));
    }
    return nullptr;
}

} // namespace print3d
