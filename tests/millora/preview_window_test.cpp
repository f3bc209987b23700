// The control panel's preview, offscreen: a loaded file is drawn where the
// parser puts its points, and a file's laser facts are its own.

#include "../common/QStringPrinter.h"
#include "control_panel_window.h"
#include "preview_view.h"

#include "common/core/ScriptedMessageDialogs.h"

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;

namespace {

int argc = 1;
char name[] = "preview_window_test";
char* argv[] = {name, nullptr};

QString WriteJob(const QString& folder, const QString& fileName, const QStringList& lines) {
    const QString path = folder + "/" + fileName;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) file.write((lines.join('\n') + '\n').toUtf8());
    return path;
}

} // namespace

TEST(PreviewWindow, DrawsTheParsedPathAndKeepsEachFilesLaserFacts) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("MILLORA_SERIAL_PORTS", "/dev/ttyNOSUCH0", 1);
    QApplication app(argc, argv);
    TScriptedMessageDialogs dialogs;
    ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    setup.handOffFolder = home.path();
    TControlPanel window(setup);
    window.resize(1200, 800);
    window.show();
    QTest::qWait(0);

    const QString laser =
        WriteJob(home.path(), "laser.tap",
                 {"( X=2, Y= 1, Z= 0.1 )", "( XY Origin for Material = Bottom Left Corner )",
                  "($DLProtect your eyes)", "G0 X0 Y0.5", "G1 X2 Y0.5 Q10", "G1 X2 Y1", "M5"});
    window.LoadGCodeFile(laser);
    EXPECT_EQ(window.session().laserDialog, "Protect your eyes");
    EXPECT_EQ(window.materialSizeText(), "X=2 Y=1");
    EXPECT_EQ(window.statusText(kLinePanel), "File size 7 - line 0");
    EXPECT_EQ(window.statusText(kClockPanel), "0:00:00");
    EXPECT_EQ(window.preview().zeroLocation(), 0);

    // The cut along X at Y 0.5 is drawn where the parser puts it.
    const QImage picture = window.previewView()->picture();
    ASSERT_FALSE(picture.isNull());
    const TFilePreview& p = window.preview();
    const int y = int(std::lround(p.pixelY(0.5)));
    // The cut's colour comes from the settings (blue-green-red number).
    const std::uint32_t bgr = window.Preferences().ColorLine;
    const QColor lineColour((bgr & 0xFF), (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF);
    int onPath = 0;
    for (double x = 0.05; x < 0.95; x += 0.05) {
        bool found = false;
        for (int dy = -1; dy <= 1; ++dy) // the pen's row rounds either way
            found = found || picture.pixelColor(int(std::lround(p.pixelX(x))), y + dy) == lineColour;
        onPath += found;
    }
    EXPECT_GE(onPath, 15);
    // Away from the path the picture is blank.
    EXPECT_EQ(picture.pixelColor(int(std::lround(p.pixelX(0.5))), int(std::lround(p.pixelY(0.25)))),
              QColor(Qt::white));

    // The next file has no laser message: no warning left from the last.
    const QString plain = WriteJob(home.path(), "plain.tap", {"G0 X0 Y0", "G1 X1 Y1"});
    window.LoadGCodeFile(plain);
    EXPECT_TRUE(window.session().laserDialog.isEmpty());
    EXPECT_FALSE(window.preview().laserAtRisk());
    EXPECT_EQ(window.materialSizeText(), "X=1 Y=1");

    // Editing: Edit GCode unlocks, a change is saved and the file reloaded.
    window.EditGCodeBtnClick();
    auto* editor = window.findChild<QPlainTextEdit*>("GCodeSynEdit");
    ASSERT_NE(editor, nullptr);
    EXPECT_FALSE(editor->isReadOnly());
    editor->setPlainText("G0 X0 Y0\nG1 X3 Y1");
    window.EditGCodeBtnClick();
    EXPECT_TRUE(editor->isReadOnly());
    QTRY_COMPARE_WITH_TIMEOUT(window.materialSizeText(), QString("X=3 Y=1"), 5000);
    QFile saved(plain);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(saved.readAll()), "G0 X0 Y0\nG1 X3 Y1\n");
    window.close();
}
