/*
 * Starts the application with a notify override that shows exceptions instead of letting them
 * leave the event loop. It then creates the main window and runs the loop, exiting with 1 when no
 * window could be made.
 */
#include "print3d/app/kv3d_start.h"

#include <QApplication>
#include <QMessageBox>

#include <exception>

namespace {

// An exception must not unwind through the event loop: it is shown and the
// program goes on.
class Kv3dApplication : public QApplication {
public:
    using QApplication::QApplication;
    // After a caught exception, returning false tells Qt the event was not handled.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& e) {
            qWarning("kv3d: %s", e.what());
            QMessageBox::warning(nullptr, "Kavrel 3D", QString::fromLocal8Bit(e.what()));
        } catch (...) {
            qWarning("kv3d: unknown error");
            QMessageBox::warning(nullptr, "Kavrel 3D", "An unknown error occurred.");
        }
        return false;
    }
};

} // namespace

int main(int argc, char* argv[]) {
    Kv3dApplication app(argc, argv);
    QApplication::setApplicationName("kv3d");

    std::unique_ptr<print3d::Tfrm3DMain> window;
    try {
        // Problems the start code reports are shown as warnings, and the window may still be
        // created.
        window = print3d::CreateMainWindow(common::processEnvironment(), [](const QString& message) {
            QMessageBox::warning(nullptr, "Kavrel 3D", message);
        });
    } catch (const std::exception& e) {
        QMessageBox::critical(nullptr, "Kavrel 3D", QString::fromLocal8Bit(e.what()));
    }
    if (!window) return 1;
    window->showMaximized();
    return app.exec();
}
