#include "print3d/app/tfrm3d_main.h"

#include "common/core/Comport.h"
#include "print3d/app/tfrm_mesh_fix.h"
#include "print3d/startup/serial_link_setup.h"
#include "print3d/startup/style_setting.h"

#include <QApplication>
#include <QPalette>

namespace print3d {

Tfrm3DMain::Tfrm3DMain(DataFolderState state, QWidget* parent)
    : QMainWindow(parent), fState(std::move(state)) {
    setWindowTitle("Kavrel 3D");
    fTableArea = new QWidget(this);
    fTableArea->setObjectName("tableArea");
    fTableArea->setAutoFillBackground(true);
    QPalette palette = fTableArea->palette();
    palette.setColor(QPalette::Window, Qt::black);
    fTableArea->setPalette(palette);
    setCentralWidget(fTableArea);

    fSerialLink = std::make_unique<TComport>();
    SetupSerialLink(*fSerialLink);

    fMeshFix = new TfrmMeshFix(this);
}

Tfrm3DMain::~Tfrm3DMain() = default;

void Tfrm3DMain::ChangeStyle(const QString& styleName) {
    QApplication::setStyle(styleName);
    StoreStyleName(styleName);
}

} // namespace print3d
