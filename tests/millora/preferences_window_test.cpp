// The preferences window inside the control panel, offscreen: the first start
// writes the settings files, the Preferences action opens the window, a unit
// switch converts the lengths and Ok saves them and changes the panel's unit.
// With PREFERENCES_SCREENSHOT set the two windows are saved as pictures.

#include "../common/QStringPrinter.h"
#include "control_panel_window.h"
#include "preferences_window.h"

#include "common/core/ScriptedMessageDialogs.h"
#include "common/ui/GCodeHighlighter.h"
#include "ini/ini_file.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

using namespace millora;
namespace fs = std::filesystem;

namespace {

// QApplication keeps references to argc and argv for as long as it lives, so both sit at namespace
// scope rather than on the test's stack; argv ends with a null pointer.
int argc = 1;
char name[] = "preferences_window_test";
char* argv[] = {name, nullptr};

// Looks through every QLabel below the widget for an exact text match; the test reads the panel's
// unit label this way.
bool ShowsLabel(const QWidget& w, const QString& text) {
    for (const QLabel* l : w.findChildren<QLabel*>())
        if (l->text() == text) return true;
    return false;
}

// Writes nothing unless PREFERENCES_SCREENSHOT names a folder; grab() renders the widget even
// offscreen.
void Screenshot(QWidget* w, const char* file) {
    if (const char* folder = std::getenv("PREFERENCES_SCREENSHOT"))
        w->grab().save(QString::fromLocal8Bit(folder) + "/" + file);
}

TEST(PreferencesWindow, OpensFromThePanelSwitchesUnitsAndSaves) {
    // HOME and the XDG folders point into a temporary folder before QApplication starts, so the
    // first start writes its settings there and never into the real home. Documents must exist
    // because the startup folder is built under it.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    ASSERT_TRUE(QDir(home.path()).mkdir("Documents"));
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", home.path().toLocal8Bit().constData(), 1);
    QApplication app(argc, argv);

    TScriptedMessageDialogs dialogs;
    ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    setup.handOffFolder = home.path();
    TControlPanel window(setup);

    const fs::path startup =
        fs::path(home.path().toStdString()) / "Documents" / "DIZ by Kavrel" / "Millora CP" / "Startup";
    ASSERT_TRUE(fs::exists(startup / "CPPref.ini"));
    // The exact size of the hot key file that the first start writes.
    EXPECT_EQ(fs::file_size(startup / "HotKeys.qzv"), 208u);
    EXPECT_TRUE(ShowsLabel(window, "INCHES"));
    ASSERT_NE(window.gcodeHighlighter(), nullptr);
    EXPECT_EQ(*window.gcodeHighlighter()->AxisAttri.foreground, QColor(0, 0, 255));

    // When more than one action is named Preferences, the last one found is used.
    QAction* action = nullptr;
    for (QAction* a : window.findChildren<QAction*>())
        if (a->text() == "Preferences") action = a;
    ASSERT_NE(action, nullptr);
    EXPECT_TRUE(action->isEnabled());

    TPreferencesForm* form = window.preferencesForm();
    bool checked = false;
    // trigger() returns only after the form is closed, so the checks run from a zero-delay timer
    // inside the event loop that runs while the form is open. The flag proves the timer fired.
    QTimer::singleShot(0, form, [&] {
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(form->windowTitle(), "Preferences");
        EXPECT_TRUE(form->pages()->isTabVisible(2));
        EXPECT_FALSE(form->pages()->isTabVisible(3));
        EXPECT_EQ(form->lengthEdit(LengthEdit::GridLineSpacing)->text(), "1");
        // Switching to millimetres multiplies each length by 25.4: a grid spacing of 1 inch
        // becomes 25.4, and a safe height of 0.375 inch becomes 9.525.
        form->rgDefaultSizeClick(EuMillimeter);
        EXPECT_EQ(form->lengthEdit(LengthEdit::GridLineSpacing)->text(), "25.4");
        EXPECT_EQ(form->lengthEdit(LengthEdit::SafeHeightUp)->text(), "9.525");
        Screenshot(form, "preferences.png");
        form->pages()->setCurrentIndex(1);
        Screenshot(form, "hotkeys.png");
        form->pages()->setCurrentIndex(2);
        Screenshot(form, "virtual.png");
        checked = true;
        // Ok saves and closes the form, which lets trigger() return.
        form->btnOkClick();
    });
    action->trigger();
    ASSERT_TRUE(checked);
    ASSERT_FALSE(dialogs.Shown.isEmpty());
    EXPECT_EQ(dialogs.Shown.last().Caption, "Congrats - Changes Saved!");
    platform::IniFile ini;
    ASSERT_TRUE(ini.load(startup / "CPPref.ini"));
    // After the switch to millimetres the saved unit reads "1".
    EXPECT_EQ(ini.readString("Values", "DefaultUnit", ""), "1");
    EXPECT_EQ(ini.readString("Values", "GridLineSpacing", ""), "25.4");
    EXPECT_TRUE(ShowsLabel(window, "MILLIMETERS"));
    // A short job is loaded so that the panel's picture has content when it is saved.
    QFile job(home.path() + "/job.tap");
    ASSERT_TRUE(job.open(QIODevice::WriteOnly));
    job.write("(outline)\nN10 G21 G90\nG0 Z5 M3 S12000\nG1 X-1.5 Y2 F300\nM30\n");
    job.close();
    window.LoadGCodeFile(job.fileName());
    Screenshot(&window, "panel.png");

    // Closed without a button: the question decides, and No saves nothing.
    dialogs.Shown.clear();
    // The answer is queued before the form opens, because the close question is asked while
    // trigger() is still running.
    dialogs.Answer(mrNo);
    QTimer::singleShot(0, form, [&] {
        // The spacing is changed to 50 and the form is closed without Ok. The No answer must leave
        // 25.4 in the file.
        form->lengthEdit(LengthEdit::GridLineSpacing)->setText("50");
        form->close();
    });
    action->trigger();
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].Caption, "Warning - Close without save!");
    EXPECT_EQ(dialogs.Shown[0].Text, "Would you like to save your changes?");
    ASSERT_TRUE(ini.load(startup / "CPPref.ini"));
    EXPECT_EQ(ini.readString("Values", "GridLineSpacing", ""), "25.4");
}

} // namespace
