#include "print3d/app/tfrm3d_main.h"

#include "common/ui/GCodeHighlighter.h"

#include <QPlainTextEdit>

#include "common/core/Comport.h"
#include "print3d/app/tfrm_machine_setup.h"
#include "print3d/app/tfrm_mesh_fix.h"
#include "print3d/app/tfrm_release_notes.h"
#include "print3d/control/tfrm_control3d.h"
#include "print3d/control/tfrm_setup_print.h"
#include "print3d/scene/view/scene_view.h"
#include "print3d/startup/serial_link_setup.h"
#include "print3d/startup/style_setting.h"

#include <QApplication>
#include <QCloseEvent>
#include <QPalette>
#include <QScreen>
#include <QTimer>

#include <algorithm>

namespace print3d {

Tfrm3DMain::Tfrm3DMain(DataFolderState state, QWidget* parent)
    : QMainWindow(parent), fState(std::move(state)) {
    setWindowTitle("Kavrel 3D");
    // Where no window manager maximises it the window still fills the
    // screen; with one, this is the size it is restored to.
    if (const QScreen* s = screen()) resize(s->availableGeometry().size());
    fScene = std::make_unique<TScene>();
    fSceneInput = std::make_unique<TSceneInput>(*fScene);
    if (TSceneView::OpenGLAvailable()) {
        fSceneView = new TSceneView(*fScene, *fSceneInput, this);
        fTableArea = fSceneView;
    } else {
        qWarning("OpenGL is not available: the print table cannot be drawn.");
        fTableArea = new QWidget(this);
        fTableArea->setAutoFillBackground(true);
        QPalette palette = fTableArea->palette();
        palette.setColor(QPalette::Window, Qt::black);
        fTableArea->setPalette(palette);
    }
    fTableArea->setObjectName("tableArea");
    setCentralWidget(fTableArea);

    fSerialLink = std::make_unique<TComport>();
    SetupSerialLink(*fSerialLink);

    fMeshFix = new TfrmMeshFix(this);
    fSetupPrint = new TfrmSetupPrint(fState.configIni, this);
    fMachineSetup = new TfrmMachineSetup(fState.MyDocsFolder, this);
    // The machine script is G-code: coloured like the control panel's editor.
    new TSynGCodeSyn(fMachineSetup->txtInitGCode->document());
    fReleaseNotes = new TReleaseNotesForm(fState.releaseNotes, this);

    // The table of a 500 x 300 x 150 mm machine in millimetres until the
    // control window sets the machine up.
    fScene->fLinearUnits = 1.0;
    fScene->UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
    fScene->camera.cameraTimeSteps = 0;
    fScene->SetCameraDistance();
    if (fSceneView) fSceneView->setCadencerEnabled(true);

    fTimer = new QTimer(this);
    fTimer->setInterval(1000);
    connect(fTimer, &QTimer::timeout, this, &Tfrm3DMain::Timer1Timer);
    fTimer->start();
}

void Tfrm3DMain::Timer1Timer() {
    if (!fControl3D) {
        fControl3D = new TfrmControl3D(*this, this);
        setSceneEvents(fControl3D);
    }
    fTimer->stop();
    fControl3D->show();
    // Beside the table, inside its right edge.
    const QRect area = geometry();
    fControl3D->move(std::max(area.left(), area.right() - fControl3D->frameGeometry().width() - 20),
                     area.top() + 60);
}

QStringList Tfrm3DMain::startWarnings() const {
    QStringList out;
    for (const std::string& w : fState.startWarnings)
        out << QString::fromStdString(w);
    if (!fSetupPrint->readError().empty()) out << QString::fromStdString(fSetupPrint->readError());
    return out;
}

void Tfrm3DMain::closeEvent(QCloseEvent* event) {
    // A running print reads the models and pumps events: it is cancelled
    // first, and the window closes when the user asks again afterwards.
    if (fControl3D && fControl3D->printing()) {
        fControl3D->cancelPrint();
        event->ignore();
        return;
    }
    if (fControl3D) fControl3D->close();
    QMainWindow::closeEvent(event);
}

Tfrm3DMain::~Tfrm3DMain() {
    setSceneEvents(nullptr);
    // The control window refers to the scene; it goes before the scene does.
    delete fControl3D;
}

void Tfrm3DMain::ChangeStyle(const QString& styleName) {
    QApplication::setStyle(styleName);
    StoreStyleName(styleName);
}

} // namespace print3d
