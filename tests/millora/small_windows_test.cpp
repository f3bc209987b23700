// The set-coordinates, touch-plate and about windows, offscreen.

#include "../common/QStringPrinter.h"
#include "info_windows.h"
#include "jog_controller.h"
#include "set_coordinates_window.h"
#include "touch_plate_test_window.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

using namespace millora;

namespace {

int argc = 1;
char name[] = "small_windows_test";
char* argv[] = {name, nullptr};

// The application is built on first call and never deleted. Each test calls App before making
// widgets, which need a QApplication.
QApplication& App() {
    static QApplication* app = new QApplication(argc, argv);
    return *app;
}

// A link stub that records jog and setCoordinates calls as text in calls, and otherwise reports
// success or does nothing. linkKind lets a test switch between serial and USB behaviour.
class Link : public JogMachineLink {
public:
    LinkKind linkKind = LinkKind::Serial;
    QStringList calls;
    LinkKind kind() const override { return linkKind; }
    bool active() const override { return true; }
    QString firmware() const override { return {}; }
    bool prepareJog() override { return true; }
    bool jog(const JogMove& m, JogSpeed) override {
        // For example, an absolute move over X, Y, Z and A records "abs X1.5000 Y-2.0000 Z0.2500
        // A90.0000 mask15".
        calls << QStringLiteral("%1 %2 mask%3").arg(m.absolute ? "abs" : "rel", m.words).arg(m.mask);
        return true;
    }
    void beginFollow(JogSpeed) override {}
    void stopReleasedJog(int) override {}
    void pollStatus() override {}
    bool moving() override { return false; }
    TXyza position() override { return {}; }
    void stopAfterJog() override {}
    void stopAfterZero() override {}
    void stopAfterProbe() override {}
    bool zero(const QString&) override { return true; }
    bool setCoordinates(const TXyza& v, int mask) override {
        calls << QStringLiteral("set %1").arg(JogWords(v, mask));
        return true;
    }
    bool liftZ(double) override { return true; }
    void speedChosen(JogSpeed) override {}
    bool touchplateCircuitComplete(bool) override { return true; }
    bool plateConnected() override { return true; }
    bool readyToProbe() override { return true; }
    bool probeDown() override { return true; }
};

// A view stub that answers no to questions and Cancel to the touch-plate question.
class View : public JogView {
public:
    JogChoices choices() const override { return {}; }
    void delay(unsigned) override {}
    void refreshPosition() override {}
    bool askYesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString&) override {}
    TouchplateAnswer askTouchplate() override { return TouchplateAnswer::Cancel; }
};

// findChild returns null when no push button has that object name.
QPushButton* Button(QWidget& w, const char* objectName) {
    return w.findChild<QPushButton*>(QLatin1String(objectName));
}

TEST(SmallWindows, SetCoordinatesSetsAndMovesWithTheAxesShown) {
    App();
    View view;
    Link link;
    JogController jog(view);
    jog.setLink(&link);
    TSetCoordinatesForm form(jog);
    // "1,5" with a comma must read as 1.5, as the expected "X1.5000" shows.
    form.Xedit->setText("1,5");
    form.YEdit->setText("-2");
    form.ZEdit->setText("0.25");
    form.AEdit->setText("90");
    // The first argument puts the unit labels in mm. The second decides whether A takes part:
    // moves carry A with mask 15 when true, and only X, Y, Z with mask 7 when false.
    form.SetUnits(true, true);
    EXPECT_EQ(form.units[0]->text(), "mm");
    Button(form, "SetAll")->click();
    // Even with A shown, Set on a serial link leaves A out. The same Set over USB, checked at the
    // end, includes it.
    EXPECT_EQ(link.calls.last(), "set X1.5000 Y-2.0000 Z0.2500") << "A is not set on the serial controller";
    Button(form, "MoveAll")->click();
    EXPECT_EQ(link.calls.last(), "abs X1.5000 Y-2.0000 Z0.2500 A90.0000 mask15");
    form.SetUnits(false, false);
    Button(form, "MoveAll")->click();
    EXPECT_EQ(link.calls.last(), "abs X1.5000 Y-2.0000 Z0.2500 mask7");
    Button(form, "SetZ")->click();
    EXPECT_EQ(link.calls.last(), "set Z0.2500");
    link.linkKind = LinkKind::Usb;
    form.SetUnits(false, true);
    Button(form, "SetAll")->click();
    EXPECT_EQ(link.calls.last(), "set X1.5000 Y-2.0000 Z0.2500 A90.0000");
}

// For each button, the poll timer first sees the circuit open (ready label shown, success label
// hidden) and closes it. Once the success label shows, it clicks that case's button, and ask()
// must return the matching answer with the window's timer stopped.
TEST(SmallWindows, TouchPlateWindowShowsTheCircuitAndGivesTheAnswer) {
    App();
    bool closed = false;
    TfrmTouchPlateTest::Actions actions;
    actions.circuitComplete = [&] { return closed; };
    TfrmTouchPlateTest window(actions);
    const struct {
        QPushButton* TfrmTouchPlateTest::*button;
        TouchplateAnswer answer;
    } cases[] = {{&TfrmTouchPlateTest::btnOk, TouchplateAnswer::Plate},
                 {&TfrmTouchPlateTest::btnNo, TouchplateAnswer::NoPlate},
                 {&TfrmTouchPlateTest::btnCancel, TouchplateAnswer::Cancel}};
    for (const auto& c : cases) {
        bool sawOpen = false, sawClosed = false;
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, &window, [&] {
            // Polls that fire before ask() has shown the window are ignored.
            if (!window.isVisible()) return;
            if (!closed) {
                sawOpen = window.lblReady->isVisible() && !window.lblTouchPlateSuccess->isVisible();
                closed = true;
            } else if (window.lblTouchPlateSuccess->isVisible()) {
                sawClosed = true;
                (window.*c.button)->click();
            }
        });
        // The circuit is reopened before each case so every pass sees both states.
        closed = false;
        poll.start(20);
        EXPECT_EQ(window.ask(), c.answer);
        EXPECT_TRUE(sawOpen);
        EXPECT_TRUE(sawClosed);
        EXPECT_FALSE(window.Timer1->isActive());
    }
}

TEST(SmallWindows, AboutFillsMissingControllerTexts) {
    App();
    TAboutForm about;
    // The empty controller id becomes "Not Found" and the empty bootloader becomes "Unknown",
    // while the given model and firmware show as passed.
    about.setControllerInfo("", "4002", "controller v5", "");
    EXPECT_EQ(about.lablController->text(), "Controller ID: Not Found  Model: 4002  Bootloader: Unknown");
    EXPECT_EQ(about.LablFirmware->text(), "controller v5");
}

} // namespace
