#include "print3d/app/kv3d_start.h"

#include <QApplication>
#include <QMessageBox>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("kv3d");

    auto window = print3d::CreateMainWindow(common::processEnvironment(), [](const QString& message) {
        QMessageBox::critical(nullptr, "Kavrel 3D", message);
    });
    if (!window) return 1;
    window->showMaximized();
    return app.exec();
}
