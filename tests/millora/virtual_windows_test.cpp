// The virtual points window and the virtual job viewer, offscreen: a
// collection driven by a simulated machine fills the points window, the
// viewer saves the virtual job only when it holds lines, and a job loaded
// with virtual zero on becomes the job a run sends.

#include "../common/QStringPrinter.h"
#include "control_panel_window.h"
#include "virtual_windows.h"
#include "virtual_zero_setup.h"

#include "common/core/ScriptedMessageDialogs.h"
#include "common/core/files_unit.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;

namespace {

// QApplication keeps references to argc and argv, so they live at namespace scope.
int argc = 1;
char name[] = "virtual_windows_test";
char* argv[] = {name, nullptr};

// Made on the first call and never deleted; each test calls it before building widgets, which need
// an application to exist.
QApplication& App() {
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// Returns an empty list when the file cannot be opened; skipping empty parts drops the empty entry
// after a trailing newline.
QStringList ReadLines(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return {};
    return QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
}

// The material top is a tilted plane: z = 0.01 x + 0.02 y.
class TiltedMachine : public VirtualCollectionMachine {
public:
    TXyza at;
    int probes = 0;
    double currentZ() override { return at.Z; }
    bool moveToPosition(const TXyza& p) override {
        at = p;
        return true;
    }
    std::optional<double> detectTouchplate(bool) override {
        ++probes;
        return 0.01 * at.X + 0.02 * at.Y;
    }
    bool setZCoordinate(double) override { return true; }
    TXyza readPosition() override { return at; }
};

// Saves a picture of a window when VIRTUAL_WINDOW_SHOTS names a folder.
void Shot(QWidget& w, const char* file) {
    // Nothing is saved unless the variable is set.
    if (const char* folder = std::getenv("VIRTUAL_WINDOW_SHOTS"))
        w.grab().save(QString::fromLocal8Bit(folder) + "/" + file);
}

} // namespace

TEST(VirtualPointsWindow, CollectionFillsTheRowsAndMarksTheCentreAsZero) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const std::filesystem::path folder = dir.path().toStdString();
    TQZV units;
    units.UnitSize = UsInches;
    TScriptedMessageDialogs dialogs;
    // Preferences are kept in the temporary folder, and the points window reads border and area
    // through lambdas when it needs them, not at construction.
    TPreferencesObject prefs({folder / "CPPref.ini", folder / "HotKeys.qzv"}, &units, &dialogs);
    prefs.CollectionArea = 1;
    prefs.setBorderSize(0.5);
    TTriangles surface;
    TVirtualDialogForm dialog(
        surface, units, [&] { return prefs.BorderSize(); }, [&] { return int(prefs.CollectionArea); });
    TVirtualGCodeForm viewer(folder / "vTemp.tap");
    QWidget host;
    QCheckBox virtualck(&host);
    virtualck.show();
    virtualck.setChecked(true);
    TiltedMachine machine;
    const QString readings = dir.path() + "/vtc.qzv";
    VirtualZeroSetup setup(surface, dialogs, prefs, units, virtualck, dialog, viewer, machine, readings);

    QStringList asked;
    // The click is deferred with a zero-delay timer so it is handled from the event loop the
    // question waits in.
    QObject::connect(&dialog, &TVirtualDialogForm::questionShown, &dialog, [&](const QString& q) {
        asked << q;
        QTimer::singleShot(0, dialog.button1(), &QPushButton::click);
    });

    // A job that says neither where its zero is nor how large it is: the
    // first question (front left) is answered Yes, then nothing is planned.
    TFilePreview unknown;
    setup.setVirtualAxes(unknown);
    EXPECT_EQ(dialogs.Shown.value(0).Text, "Is the Zero point in the front left corner?");
    EXPECT_EQ(dialogs.Shown.value(1).Caption, "/!\\ Unable to do Virtual Collection");
    EXPECT_FALSE(setup.VirtualSetupComplete);
    // Nothing is planned, so the points window never asks anything.
    EXPECT_TRUE(asked.isEmpty());
    dialogs.Shown.clear();

    // A 10 x 8 job with its zero in the front left corner.
    TFilePreview preview;
    // A 10 x 8 rectangle cut at Z -0.1, with its zero at the front left.
    const QStringList job = {"( XY Origin for Material = Bottom Left Corner",
                             "G20 G90",
                             "G0 X0 Y0 Z0.1",
                             "G1 Z-0.1 F20",
                             "G1 X10",
                             "Y8",
                             "X0",
                             "Y0",
                             "G0 Z0.1"};
    // The job must parse before ResetVirtualSetup, which plans from the preview.
    ASSERT_TRUE(preview.Parse(job, units, {}));
    setup.ResetVirtualSetup(preview);

    ASSERT_TRUE(setup.VirtualSetupComplete);
    EXPECT_TRUE(dialogs.Shown.isEmpty());
    EXPECT_EQ(asked,
              (QStringList{"Moving to Front Left Collection Point", "Moving to Front Right Collection Point",
                           "Moving to Rear Right Collection Point", "Moving to Rear Left Collection Point",
                           "Moving to Center Collection Point", "Please remove the Touch Plate."}));
    EXPECT_EQ(machine.probes, 5);
    // The corners sit 0.5 (the border) inside the 10 x 8 area, and the centre is (5, 4).
    const double xs[] = {0.5, 9.5, 9.5, 0.5, 5}, ys[] = {0.5, 0.5, 7.5, 7.5, 4};
    for (int i = 0; i < 5; ++i) {
        EXPECT_DOUBLE_EQ(setup.fiveAxes[i].X, xs[i]) << i;
        EXPECT_DOUBLE_EQ(setup.fiveAxes[i].Y, ys[i]) << i;
        // Each row is shown and its lamp is lit; only the centre is the zero.
        const VirtualPointRow& row = dialog.model().rows()[i];
        EXPECT_TRUE(row.ready) << i;
        EXPECT_EQ(row.zero, i == 0) << i; // the point nearest the job's zero
        // Only the zero row's label starts with '*'; the other four carry the colour in their
        // style sheet.
        EXPECT_EQ(dialog.pointLabel(i)->text().startsWith('*'), i == 0) << i;
        EXPECT_EQ(dialog.pointLabel(i)->styleSheet().contains("#800000"), i != 0) << i;
    }
    EXPECT_EQ(dialog.bordersLabel()->text(), "Borders = 0.5");
    // The readings file holds one line per collected point.
    EXPECT_EQ(ReadLines(readings).size(), 5);
    // The plane is 0.13 at the centre and 0.175 at (9.5, 4), so the shift there is 0.045.
    EXPECT_NEAR(setup.zShift(5, 4), 0, 1e-9);
    EXPECT_NEAR(setup.zShift(9.5, 4), 0.045, 1e-9);

    // The picture cycles: stored points, then points without the border.
    dialog.JvLedClick();
    EXPECT_EQ(dialog.model().statusText(), "Collected Points with Adjustment");
    dialog.JvLedClick();
    EXPECT_EQ(dialog.model().statusText(), "Points without Border");
    // Without the border, point 0 moves from X 0.5 to X 0.
    EXPECT_TRUE(dialog.pointLabel(0)->text().contains("X=0.0")) << dialog.pointLabel(0)->text().toStdString();
    dialog.setOkCancel("Please remove the Touch Plate.");
    dialog.show();
    dialog.resize(dialog.sizeHint());
    Shot(dialog, "virtual-points.png");
    dialog.JvLedClick();
    EXPECT_FALSE(dialog.model().statusShown());

    // The next load of a job of that size offers the stored readings.
    asked.clear();
    dialogs.Shown.clear();
    // A second load of the same size offers the stored readings, probes once (six in total) and
    // asks for the touch plate to be removed.
    setup.ResetVirtualSetup(preview);
    EXPECT_TRUE(setup.VirtualSetupComplete);
    EXPECT_EQ(asked, QStringList{"Would you like to use existing File Preferences Virtual settings?"});
    EXPECT_EQ(dialogs.Shown.value(dialogs.Shown.size() - 1).Text, "Please Remove Touchplate!");
    EXPECT_EQ(machine.probes, 6);
}

// Closing the window on a question counts as Cancel; setOk then shows only the first button,
// labelled Ok.
TEST(VirtualPointsWindow, ClosingTheWindowOnAQuestionIsCancel) {
    App();
    TQZV units;
    TTriangles surface;
    TVirtualDialogForm dialog(surface, units, {}, {});
    QObject::connect(&dialog, &TVirtualDialogForm::questionShown, &dialog,
                     [&] { QTimer::singleShot(0, &dialog, &QWidget::close); });
    dialog.setYesNo("Would you like to use existing File Preferences Virtual settings?");
    EXPECT_EQ(dialog.askModal(), mrCancel);
    EXPECT_FALSE(dialog.isVisible());
    dialog.setOk("Done");
    EXPECT_EQ(dialog.button1()->text(), "Ok");
    EXPECT_TRUE(dialog.button2()->isHidden());
}

TEST(VirtualGCodeViewer, WritesTheTemporaryJobOnlyWhenItHoldsLines) {
    App();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.path() + "/vTemp.tap";
    TVirtualGCodeForm viewer(path.toStdString());
    EXPECT_EQ(viewer.windowTitle(), "Virtual GCode Viewer");
    {
        // An old file is left in place first, to show that an empty viewer does not overwrite it.
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("G0 X9\n");
    }
    EXPECT_TRUE(viewer.WriteVirtualFile());
    EXPECT_EQ(ReadLines(path), QStringList{"G0 X9"}); // an empty viewer leaves it

    viewer.AddLine("G00 X1.0000 Y0.0000 Z0.1000", 2);
    viewer.AddLine("G01 X1.0000 Y1.0000 Z-0.0500", 2);
    viewer.AddLine("M30", 2); // the loaded file had two lines
    viewer.showLines();
    // Three lines were added, yet the editor shows two blocks; the file written afterwards matches
    // lines().
    EXPECT_EQ(viewer.editor()->blockCount(), 2);
    EXPECT_TRUE(viewer.WriteVirtualFile());
    EXPECT_EQ(ReadLines(path), viewer.lines());
    viewer.show();
    Shot(viewer, "virtual-gcode.png");

    // Deleting removes the file from disk, and ClearText empties both the line count and the
    // editor.
    viewer.DeleteVirtualFile();
    EXPECT_FALSE(QFile::exists(path));
    viewer.ClearText();
    EXPECT_EQ(viewer.lineCount(), 0);
    EXPECT_TRUE(viewer.editor()->toPlainText().isEmpty());
}

TEST(VirtualZeroInTheMainWindow, LoadedJobWithVirtualOnBecomesTheJobARunSends) {
    App();
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    // Qt expects the runtime folder to be owner-only, so its permissions are set before it is
    // used.
    QDir(home.path()).mkdir("run");
    QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // The home and XDG folders are pointed into the temporary home before the window and FilesUnit
    // are built, so the paths they make stay there.
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_DATA_HOME", (home.path() + "/.local/share").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit().constData(), 1);

    TScriptedMessageDialogs dialogs;
    ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    TiltedMachine machine;
    setup.virtualMachine = &machine;
    setup.handOffFolder = home.path() + "/run";
    TControlPanel window(setup);

    // Stored readings of a 2 x 1 area, rising by 0.1 to the right.
    common::FilesUnit files(common::InstallationFolderUnit(common::readShellFolders()),
                            common::Product::ControlPanel);
    // The window reads its stored readings from the same path index 0, and the folder may not
    // exist yet.
    const std::filesystem::path readings = files.GetVirtualReadingsFileName(0);
    std::filesystem::create_directories(readings.parent_path());
    TQZV inches;
    inches.UnitSize = UsInches;
    // The corners at X 0 are -0.1 and those at X 2 are +0.1, with 0 at the centre (1, 0.5).
    const TVirtualAxes points{TXyza{0, 0, -0.1, 0}, TXyza{2, 0, 0.1, 0}, TXyza{2, 1, 0.1, 0},
                              TXyza{0, 1, -0.1, 0}, TXyza{1, 0.5, 0, 0}};
    ASSERT_TRUE(WriteVirtualReadings(QString::fromStdString(readings.string()), points, inches));

    QStringList asked;
    QObject::connect(window.virtualDialog(), &TVirtualDialogForm::questionShown, window.virtualDialog(),
                     [&](const QString& q) {
                         asked << q;
                         QTimer::singleShot(0, window.virtualDialog()->button1(), &QPushButton::click);
                     });
    window.Preferences().CollectionArea = 1; // the material of the header
    window.virtualCheckBox()->show();
    window.virtualCheckBox()->setChecked(true);
    EXPECT_EQ(window.virtualCheckBox()->text(), "Virtual On");

    // The header comment gives the 2 x 1 size that CollectionArea 1 takes the material from.
    const QString job = home.path() + "/job.tap";
    {
        QFile file(job);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text));
        // "Y1 Z-0.05" leaves its G1 to the line before.
        file.write(
            "( X=2, Y= 1, Z= 0.5 )\nG20 G90\nG0 X0 Y0 Z0.2\nG1 Z-0.05 F20\nG1 X2 Z-0.05\nY1 Z-0.05\nG1 X0\n"
            "G2 X1 Y0.5 I0.5 J-0.25\nM30\n");
    }
    window.LoadGCodeFile(job);

    // Stored readings are reused, so there is only one probe and the touch-plate message is the
    // only dialog.
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].Text, "Please Remove Touchplate!");
    EXPECT_EQ(machine.probes, 1);
    EXPECT_EQ(asked, QStringList{"Would you like to use existing File Preferences Virtual settings?"});
    ASSERT_TRUE(window.virtualSetup().VirtualSetupComplete);
    // The surface rises by 0.1 per inch to the right of the centre (X 1).
    const QStringList expected = {"( X=2, Y= 1, Z= 0.5 )",
                                  "G20 G90",
                                  "G00 Z0.1000",
                                  "G01 X0.0000 Y0.0000 Z-0.1500",
                                  "G01 X2.0000 Y0.0000 Z0.0500",
                                  "G01 X2.0000 Y1.0000 Z0.0500",
                                  "G01 X0.0000 Y1.0000 Z-0.1500",
                                  "G02 X1.0000 Y0.5000 I0.5000 J-0.2500",
                                  "M30"};
    EXPECT_EQ(window.session().virtualJobLines, expected);
    EXPECT_EQ(window.virtualViewer()->lines(), expected);
    // The session, the viewer and the temporary job file on disk all hold the same virtual job.
    EXPECT_EQ(ReadLines(QString::fromStdString(files.GetTempGCodeFileName(0).string())), expected);

    // Off again: the loaded lines are what a run sends.
    window.virtualCheckBox()->setChecked(false);
    EXPECT_TRUE(window.session().virtualJobLines.isEmpty());
}
