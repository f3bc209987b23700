/*
 * Builds the help menus on a main window with scripted dialogs and a recording launcher. It then
 * checks the visible menu captions, the firmware item toggle, and which buttons start programs
 * found in the program folder.
 */
#include "help_menus.h"

#include "common/core/ScriptedMessageDialogs.h"

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QMenuBar>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace millora;

namespace {

struct FakeLauncher : ProgramLauncher {
    explicit FakeLauncher(QStringList& log) : log_(log) {}
    // Records program|arguments instead of starting a process and reports success, so the test can
    // compare what would have run.
    bool startDetached(const QString& program, const QStringList& arguments) override {
        log_ << program + "|" + arguments.join(',');
        return true;
    }
    QStringList& log_;
};

void MakeProgram(const QString& path) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("#!/bin/sh\n");
    f.close();
    // Owner read and execute permissions make the script count as a runnable program.
    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::ExeOwner);
}

TEST(HelpMenus, MenuItemsAndOtherProgramsFromTheProgramFolder) {
    static int argc = 1;
    static char name[] = "help_menus_test";
    static char* argv[] = {name, nullptr};
    // Widgets need a QApplication; argc and argv are static because the application keeps
    // references to them.
    if (!QApplication::instance()) new QApplication(argc, argv);
    QTemporaryDir programs, handOff, data;
    ASSERT_TRUE(programs.isValid() && handOff.isValid() && data.isValid());
    MakeProgram(programs.filePath("kv3d"));
    MakeProgram(programs.filePath("ombrel"));

    QMainWindow window;
    TScriptedMessageDialogs dialogs;
    HelpMenuContext c;
    c.window = &window;
    c.dialogs = &dialogs;
    c.programFolder = programs.path();
    c.handOffFolder = handOff.path();
    c.dataFolder = data.path();
    THelpMenus menus(c, WebServiceSettings{});
    QStringList started;
    menus.setLauncher(std::make_unique<FakeLauncher>(started));
    menus.addMenus(window.menuBar());

    QStringList captions;
    // addMenus puts the help menu last on the menu bar, so its action is taken from the end.
    QMenu* help = window.menuBar()->actions().last()->menu();
    ASSERT_NE(help, nullptr);
    for (QAction* a : help->actions())
        if (!a->isSeparator() && a->isVisible()) captions << a->text();
    EXPECT_EQ(captions,
              (QStringList{"DIZ User Guide (Kavrel)", "DIZ User Guide (RoViv)", "Touchplate User Guide",
                           "Control Panel Help", "Check for Software Updates"}));
    // The firmware item is left out of the captions above until this call, and it sits first in
    // the menu.
    menus.showFirmwareItems(true);
    EXPECT_TRUE(help->actions()[0]->isVisible());
    EXPECT_EQ(help->actions()[0]->text(), "Kavrel Controller Firmware Updates");

    QPushButton viewer, snapshot, scan;
    menus.wireButtons(&viewer, &snapshot, &scan);
    viewer.click();   // no 3D program running: started from the folder
    snapshot.click(); // the frame-capture tool is not installed: nothing
    scan.click();
    // Only the viewer and scan buttons find their programs; empty argument lists leave a trailing
    // bar, and the missing tool shows no dialog.
    EXPECT_EQ(started, (QStringList{programs.filePath("kv3d") + "|", programs.filePath("ombrel") + "|"}));
    EXPECT_TRUE(dialogs.Shown.isEmpty());
}

} // namespace
