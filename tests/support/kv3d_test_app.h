#pragma once

// The one QApplication of a kv3d window test process, with user settings and
// the hand-off endpoint in a temporary folder of its own, and the wait for
// the print control window that the main window creates on its first tick.

#include "../common_datafolders/temp_home.h"
#include "print3d/app/tfrm3d_main.h"

#include <QApplication>
#include <QElapsedTimer>

#include <cstdlib>
#include <filesystem>

namespace testing_support {

inline QApplication& Kv3dTestApp() {
    static TempHome settingsHome;
    static int argc = 1;
    static char name[] = "kv3d_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = [] {
        setenv("XDG_CONFIG_HOME", (settingsHome.root() / "config").c_str(), 1);
        const std::filesystem::path runtime = settingsHome.make("runtime");
        std::filesystem::permissions(runtime, std::filesystem::perms::owner_all,
                                     std::filesystem::perm_options::replace);
        setenv("XDG_RUNTIME_DIR", runtime.c_str(), 1);
        return new QApplication(argc, argv);
    }();
    return *application;
}

// The control window, or null when it did not come within five seconds.
inline print3d::TfrmControl3D* WaitForControlWindow(const print3d::Tfrm3DMain& main) {
    QElapsedTimer waited;
    waited.start();
    while (!main.frmControl3D() && waited.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    return main.frmControl3D();
}

} // namespace testing_support
