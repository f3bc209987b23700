// The whole control panel, offscreen: it finds the simulated controller on a
// pseudo-terminal, loads a job, runs it to the end, and takes a file handed
// over by a second start.

#include "../common/QStringPrinter.h"
#include "control_panel_window.h"
#include "text_hand_off.h"

#include "PtySimulator.h"
#include "common/core/ScriptedMessageDialogs.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;

namespace {

int argc = 1;
char name[] = "millora_window_test";
char* argv[] = {name, nullptr};

QString WriteJob(const QString& folder, const QString& fileName, const QStringList& lines) {
    const QString path = folder + "/" + fileName;
    QFile file(path);
    if (file.open(QIODevice::WriteOnly | QIODevice::Text)) file.write((lines.join('\n') + '\n').toUtf8());
    return path;
}

} // namespace

TEST(MilloraWindow, ConnectsToTheSimulatorLoadsAJobAndRunsItToTheEnd) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkdir("run");
    QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit().constData(), 1);

    TPtySimulator sim;
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    setenv("MILLORA_SERIAL_PORTS", ("/dev/ttyNOSUCH0:" + sim.SlavePath()).c_str(), 1);

    QApplication app(argc, argv);
    TScriptedMessageDialogs dialogs;
    // No load is set up on a virtual surface.
    for (int load = 0; load < 3; ++load)
        dialogs.Answer(mrNo);
    ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    // A first start names a file whose path has a blank, split by the shell.
    const QString first = WriteJob(home.path(), "first job.tap", {"G20", "G1 X0.5 F30"});
    setup.commandLine = QStringList({home.path() + "/first", "job.tap"});
    setup.timings.spindleRunUpMs = 20;
    setup.timings.callRunDelayMs = 10;
    TControlPanel window(setup);
    window.show();

    QTRY_VERIFY_WITH_TIMEOUT(window.serialConnected(), 20000);
    QTRY_COMPARE_WITH_TIMEOUT(window.statusText(kConnectionPanel), QString("Kavrel Controller Connected"),
                              5000);
    EXPECT_EQ(window.coordinateText(0), "0.000");
    EXPECT_TRUE(window.windowTitle().startsWith("Kavrel DIZ Control Panel"));
    bool mediumChecked = false;
    for (const QRadioButton* speed : window.findChildren<QRadioButton*>())
        mediumChecked = mediumChecked || (speed->text() == "Medium" && speed->isChecked());
    EXPECT_TRUE(mediumChecked); // jog speed of a serial controller
    QTRY_COMPARE_WITH_TIMEOUT(window.session().jobLines, QStringList({"G20", "G1 X0.5 F30"}), 5000);

    const QString job = WriteJob(home.path(), "square.tap",
                                 {"(square)", "G20 G90", "G0 Z0.1", "M3 S10000", "G1 Z-0.05 F20", "G1 X1 F60",
                                  "G1 Y1", "G1 X0", "G1 Y0", "G0 Z0.1", "G0 X1.5 Y0.5", "M5", "M30"});
    window.LoadGCodeFile(job);
    ASSERT_EQ(window.session().jobLines.size(), 13);
    window.crosshairMovesAction()->setChecked(true); // live position during the run

    QSignalSpy returned(&window, &TControlPanel::runReturned);
    window.btnRunFileClick();
    QTRY_VERIFY_WITH_TIMEOUT(returned.count() > 0, 30000);

    const RunSession& s = window.session();
    EXPECT_EQ(s.runState, kRunIdle);
    EXPECT_FALSE(s.runModeOn);
    EXPECT_EQ(s.runCount, 13);
    EXPECT_EQ(s.okCount, 12); // M30 included: the end mark acknowledged it
    EXPECT_EQ(s.errorCount, 0);
    EXPECT_EQ(s.skipCount, 1);
    EXPECT_EQ(window.highlightedLine(), 12);
    QTRY_COMPARE_WITH_TIMEOUT(window.coordinateText(0), QString("1.500"), 3000);
    EXPECT_EQ(window.coordinateText(1), "0.500");
    EXPECT_TRUE(window.statusText(kCountersPanel).startsWith("OKs: "));
    // Every status panel shows its whole text, the counters included.
    for (const QLabel* panel : window.statusBar()->findChildren<QLabel*>())
        EXPECT_GE(panel->contentsRect().width(), panel->fontMetrics().horizontalAdvance(panel->text()))
            << panel->text().toStdString();
    for (const auto& shown : dialogs.Shown)
        if (shown.Text != "Do you want to setup this file using virtual zero?")
            ADD_FAILURE() << "unexpected dialog: " << shown.Text.toStdString();

#ifdef MILLORA_PROGRAM
    // A second start with a file name hands it over and ends at once.
    const QString second = WriteJob(home.path(), "second job.tap", {"G1 X0 F10"});
    QProcess process;
    process.start(QStringLiteral(MILLORA_PROGRAM), {home.path() + "/second", "job.tap"});
    ASSERT_TRUE(process.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(process.state() == QProcess::NotRunning, 10000);
    EXPECT_EQ(process.exitCode(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(window.session().jobLines, QStringList({"G1 X0 F10"}), 3000);
#endif

    window.close();
    sim.Stop();
    unsetenv("MILLORA_SERIAL_PORTS");
}
