// The main window's Help menu: about, announcements, release notes,
// diagnostics and the debug panel.

#include "control_panel_window.h"
#include "info_windows.h"

#include "common/core/files_unit.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <cstdlib>

namespace millora {

void TControlPanel::buildInfoMenu() {
    QString announcements, releaseNotes;
    // If the folder lookup throws, both file names stay empty and the forms below are still built
    // with them; the failure only reaches the debug list.
    try {
        common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders()),
                                common::Product::ControlPanel);
        announcements = QString::fromStdString(files.GetAnnouncementsFileName(0, true).string());
        releaseNotes = QString::fromStdString(files.GetReleaseNotesFileName(0, true).string());
    } catch (const std::exception& e) {
        addDebug(QStringLiteral("Information files : ") + QString::fromLocal8Bit(e.what()));
    }
    // Each form is created once, owned by the window, and reused every time its item is chosen.
    auto* about = new TAboutForm(this);
    auto* ads = new TAdsForm(announcements, this);
    auto* notes = new TReleaseNotesForm(releaseNotes, this);
    DiagnosticSources sources;
    // These sources are lambdas, so the diagnostic reads the serial link's state at the moment it
    // asks, not when the menu is built.
    sources.connected = [this] { return serialLink_->active(); };
    sources.controllerId = [this] { return serialLink_->identity().controllerId; };
    sources.model = [this] { return serialLink_->identity().model; };
    sources.firmware = [this] { return serialLink_->identity().firmware; };
    sources.version = [] { return QStringLiteral("v3.02 Build 10"); };
    if (!dataFolder_.isEmpty()) sources.resultsFile = dataFolder_ + QStringLiteral("/DiagnosticResults.qzv");
    // The service can be pointed elsewhere, for a test service.
    if (const char* service = std::getenv("MILLORA_SERVICE_URL"))
        sources.service = QUrl(QString::fromUtf8(service));
    auto* diagnostic = new TDiagnosticForm(sources, dialogs_, this);
    auto* debug = new TDebugPanel(*rizodu1_, debugList_, this);

    // One Help menu: the firmware and document items may have made it.
    QMenu* help = nullptr;
    // Looks for an existing submenu whose text is exactly &Help, since other menu builders run
    // before this one.
    for (QAction* a : menuBar()->actions())
        if (a->menu() && a->text() == QStringLiteral("&Help")) help = a->menu();
    if (help)
        help->addSeparator();
    else
        help = menuBar()->addMenu(QStringLiteral("&Help"));
    connect(help->addAction(QStringLiteral("About")), &QAction::triggered, this, [this, about] {
        // The controller details are read each time the dialog opens, so it shows whichever
        // controller is connected at that moment.
        const ControllerIdentity id = serialLink_->identity();
        about->setControllerInfo(id.controllerId, id.model, id.firmware, id.bootloader);
        about->setSoftwareVersion(QStringLiteral("v3.02 Build 10"));
        about->exec();
    });
    // Announcements open modally through exec; the remaining forms use show and stay non-modal.
    connect(help->addAction(QStringLiteral("Kavrel Announcements")), &QAction::triggered, ads,
            &QDialog::exec);
    connect(help->addAction(QStringLiteral("View Release Notes")), &QAction::triggered, notes,
            &QDialog::show);
    connect(help->addAction(QStringLiteral("Diagnostic")), &QAction::triggered, diagnostic, &QDialog::show);
    connect(help->addAction(QStringLiteral("Debug Panel")), &QAction::triggered, debug, &QDialog::show);
}

} // namespace millora
