// Program start of the control panel: a second start hands its command line
// to the running instance and ends; otherwise the main window opens.

#include "command_line.h"
#include "control_panel_window.h"
#include "text_hand_off.h"

#include "common/core/Delay.h"
#include "common/ui/MessageForms.h"

#include <QApplication>
#include <QDir>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    const QString text = millora::HandOffCommandLine(arguments, QDir::currentPath());
    if (!text.isEmpty()) {
        millora::HandOffOptions options;
        options.delay = [](unsigned ms) { Delay(ms); };
        // No running instance is the ordinary first start: nothing is shown.
        if (millora::OfferTextToWindow(millora::kControlPanelFormClass, millora::kOpenFileTextMessage, text,
                                       options) ||
            millora::OfferTextToWindow(millora::kControlPanelClass, millora::kOpenFileTextMessage, text,
                                       options))
            return 0;
    }

    TWidgetMessageDialogs dialogs;
    millora::ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    setup.commandLine = arguments;
    millora::TControlPanel window(setup);
    window.show();
    return app.exec();
}
