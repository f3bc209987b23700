// The main window's jog buttons and keys, offscreen, against the simulated
// serial controller.

#include "../common/QStringPrinter.h"
#include "control_panel_window.h"
#include "jog_panel.h"
#include "touch_plate_test_window.h"

#include "PtySimulator.h"
#include "common/core/ScriptedMessageDialogs.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;

namespace {

// Runs the whole control panel window offscreen against the simulated serial controller in one
// test: a held mouse button, a held key, zero all with a short step, the step field's upper bound
// and a touch-plate probe, in that order, each on the state the step before left. HOME and the XDG
// directories point into a temporary directory before QApplication exists, so settings stay inside
// it. Button presses and clicks do not return until the controller has finished following the
// move, so releases and dialog answers are scheduled on timers before the press.
int argc = 1;
char name[] = "jog_window_test";
char* argv[] = {name, nullptr};

} // namespace

TEST(JogWindow, ButtonsAndKeysJogStepZeroAndProbeOnTheSerialController) {
    // A fresh home keeps the window's settings files out of the real user's config.
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QDir(home.path()).mkdir("run");
    // The runtime directory is owner-only (0700), which the XDG rules and Qt expect of it.
    QFile::setPermissions(home.path() + "/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    setenv("HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("XDG_CONFIG_HOME", (home.path() + "/.config").toLocal8Bit().constData(), 1);
    setenv("XDG_RUNTIME_DIR", (home.path() + "/run").toLocal8Bit().constData(), 1);

    TSimOptions options;
    options.BusyPolls = 1000000; // a jog moves until it is stopped
    TPtySimulator sim(options);
    std::string error;
    ASSERT_TRUE(sim.Start(error)) << error;
    setenv("MILLORA_SERIAL_PORTS", sim.SlavePath().c_str(), 1);

    // Made after the environment is set, so the application reads the temporary home and the
    // simulator's port.
    QApplication app(argc, argv);
    TScriptedMessageDialogs dialogs;
    ControlPanelSetup setup;
    setup.dialogs = &dialogs;
    TControlPanel window(setup);
    window.show();
    // Connecting over the pseudo-terminal may take a while; up to 20 s is allowed.
    QTRY_VERIFY_WITH_TIMEOUT(window.serialConnected(), 20000);
    // Reads the simulator's record again on every call, so each check sees all text sent so far.
    auto sent = [&] { return QString::fromStdString(sim.Received()); };

    // Held button: the release comes while the jog is followed.
    auto* xPlus = window.findChild<QPushButton*>("btnXplus");
    ASSERT_TRUE(xPlus);
    QTRY_VERIFY_WITH_TIMEOUT(xPlus->isEnabled(), 5000);
    // The release is queued first because mousePress does not return until the jog it starts has
    // ended; the timer fires inside that wait.
    QTimer::singleShot(300, xPlus, [xPlus] { QTest::mouseRelease(xPlus, Qt::LeftButton); });
    QTest::mousePress(xPlus, Qt::LeftButton);
    EXPECT_FALSE(window.jogPanel()->controller().jogging());
    EXPECT_TRUE(sent().contains("G01 X36.0000")) << sent().toStdString();
    EXPECT_TRUE(sent().contains("! ?")) << "feed hold on release";

    // Held key, released during the following wait.
    auto* yPlus = window.findChild<QPushButton*>("btnYplus");
    // Key events only reach the focused widget of the active window, so both are made true before
    // the press.
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    yPlus->setFocus();
    // The count of feed holds so far lets the check below prove that the key jog added its own.
    const int holds = sent().count("! ?");
    QTimer::singleShot(300, yPlus, [yPlus] { QTest::keyRelease(yPlus, Qt::Key_Up); });
    QTest::keyPress(yPlus, Qt::Key_Up);
    QTRY_VERIFY_WITH_TIMEOUT(!window.jogPanel()->controller().jogging(), 5000);
    EXPECT_TRUE(sent().contains("G01 Y36.0000")) << sent().toStdString();
    EXPECT_GT(sent().count("! ?"), holds);

    // Zero all, then a step that runs to its end although let go at once.
    window.findChild<QPushButton*>("btnXminusYminus"); // drawn and named
    // Moves now finish after three busy polls, so a step runs to its end quickly.
    sim.WithController([](TSimController& c) { c.Options().BusyPolls = 3; });
    QTest::mouseClick(window.findChild<QPushButton*>("ckStep"), Qt::LeftButton);
    window.jogPanel()->stepEdit()->setText("0.5");
    // Any push button as a fallback, replaced by the one labelled "Zero All" in the loop below.
    auto* zeroAll = window.findChild<QPushButton*>();
    for (auto* b : window.findChildren<QPushButton*>())
        if (b->text() == "Zero All") zeroAll = b;
    QTest::mouseClick(zeroAll, Qt::LeftButton);
    QTest::mouseClick(yPlus, Qt::LeftButton);
    // After zeroing, a 0.5 step on plus Y shows 0.500 on Y while X stays 0.000.
    QTRY_COMPARE_WITH_TIMEOUT(window.coordinateText(1), QString("0.500"), 5000);
    EXPECT_EQ(window.coordinateText(0), "0.000");

    // Step "+" stops at 5 inches.
    window.jogPanel()->stepEdit()->setText("5");
    // Every "+" button is clicked; the step text must still read "5", its upper bound.
    for (auto* b : window.findChildren<QPushButton*>())
        if (b->text() == "+") QTest::mouseClick(b, Qt::LeftButton);
    EXPECT_EQ(window.jogPanel()->stepEdit()->text(), "5");

    // Probe: answer "Yes" in the plate window; Z is set above the plate.
    QTimer answer;
    // Every 50 ms a visible plate window is answered with OK, because the probe click below blocks
    // until the probe ends.
    QObject::connect(&answer, &QTimer::timeout, &window, [&window] {
        for (auto* w : window.findChildren<TfrmTouchPlateTest*>())
            if (w->isVisible()) w->btnOk->click();
    });
    answer.start(50);
    for (auto* b : window.findChildren<QPushButton*>())
        if (b->text() == "Detect Touchplate") QTest::mouseClick(b, Qt::LeftButton);
    answer.stop();
    EXPECT_TRUE(sent().contains("$B[P10=3")) << sent().toStdString();
    EXPECT_TRUE(sent().contains("$BCZ=")) << sent().toStdString();
    // The scripted dialogs record anything shown; any entry here fails the test.
    for (const auto& shown : dialogs.Shown)
        ADD_FAILURE() << "unexpected dialog: " << shown.Text.toStdString();

    window.close();
    sim.Stop();
    unsetenv("MILLORA_SERIAL_PORTS");
}
