#include "print3d/app/tfrm3d_main.h"

#include "common/core/Comport.h"
#include "print3d/app/tfrm_mesh_fix.h"
#include "print3d/scene/view/scene_view.h"
#include "print3d/startup/serial_link_setup.h"
#include "print3d/startup/style_setting.h"

#include <QApplication>
#include <QPalette>
#include <QScreen>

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

    // The table of a 500 x 300 x 150 mm machine in millimetres until the
    // control window sets the machine up.
    fScene->fLinearUnits = 1.0;
    fScene->UpdateMachineFootprint(0, 500, 0, 300, 0, 150);
    fScene->camera.cameraTimeSteps = 0;
    fScene->SetCameraDistance();
    if (fSceneView) fSceneView->setCadencerEnabled(true);
}

Tfrm3DMain::~Tfrm3DMain() = default;

void Tfrm3DMain::ChangeStyle(const QString& styleName) {
    QApplication::setStyle(styleName);
    StoreStyleName(styleName);
}

} // namespace print3d
