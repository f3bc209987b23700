// Jog and probe over the real serial link code, against the simulated
// controller on a pseudo-terminal.

#include "../common/QStringPrinter.h"
#include "jog_controller.h"
#include "serial_jog_link.h"

#include "PtySimulator.h"
#include "common/core/ScriptedMessageDialogs.h"
#include "common/core/StringUtilities.h"
#include "controlpanel/machine/QZV.h"
#include "controlpanel/machine/Rizodu.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

using namespace millora;

namespace {

// Drives a JogController through a SerialJogLink and Trizodu connected to the pseudo-terminal of a
// TPtySimulator, then checks the text the simulator received and the positions it holds. SimView
// stands in for the window: it hands out the scripted JogChoices in c, records messages, and
// counts each delay, calling onDelay from inside it, which is how a test releases a held button
// while the controller is still following a jog. Start must run first in every test: it starts the
// simulator, points MILLORA_SERIAL_PORTS at its slave path, connects Trizodu and only then hands
// the link to jog.
int argc = 1;
char name[] = "jog_sim_test";
char* argv[] = {name, nullptr};

class SimView : public JogView {
public:
    // Returned unchanged by choices(), so tests set jog options by writing these fields before
    // acting.
    JogChoices c;
    QStringList messages;
    int delays = 0;
    std::function<void()> onDelay;
    JogChoices choices() const override { return c; }
    // The count goes up before onDelay runs, so the hook sees 1 on the first delay.
    void delay(unsigned) override {
        ++delays;
        if (onDelay) onDelay();
    }
    void refreshPosition() override {}
    // Every yes/no question is declined.
    bool askYesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString& text) override { messages << text; }
    TouchplateAnswer askTouchplate() override { return TouchplateAnswer::Plate; }
};

class JogSim : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Qt allows one QCoreApplication per process; it is made once for the suite and kept, and
        // argc and argv live at namespace scope because Qt keeps them for its lifetime.
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void Start(TSimOptions options = {}) {
        sim = std::make_unique<TPtySimulator>(options);
        std::string error;
        // An ASSERT in a helper only returns from Start; the test body still runs after a failure
        // here.
        ASSERT_TRUE(sim->Start(error)) << error;
        // Set before Trizodu connects, so comportConnect is pointed at the simulator's slave path.
        setenv("MILLORA_SERIAL_PORTS", sim->SlavePath().c_str(), 1);
        rizodu = std::make_unique<Trizodu>(qzv, dialogs);
        ASSERT_TRUE(rizodu->comportConnect());
        link = std::make_unique<SerialJogLink>(*rizodu);
        jog.setLink(link.get());
    }
    void TearDown() override {
        // The link goes before the Trizodu it was built from, and the simulator stops last.
        link.reset();
        rizodu.reset();
        if (sim) sim->Stop();
        unsetenv("MILLORA_SERIAL_PORTS");
    }
    double SimPosition(int axis) {
        double v = 0;
        // The position is read inside WithController, and the lambda copies it out into v.
        sim->WithController([&](TSimController& c) { v = c.Position(axis); });
        return v;
    }

    TQZV qzv;
    TScriptedMessageDialogs dialogs;
    std::unique_ptr<TPtySimulator> sim;
    std::unique_ptr<Trizodu> rizodu;
    std::unique_ptr<SerialJogLink> link;
    SimView view;
    // Declared after view so that view is constructed before the controller that takes it.
    JogController jog{view};
};

TEST_F(JogSim, HeldButtonJogsAndStopsWithFeedHoldOnRelease) {
    TSimOptions o;
    o.BusyPolls = 1000000; // moves until stopped
    Start(o);
    // On the fifth delay the button is released, so buttonDown returns only after the jog has
    // ended and jogging() is already false.
    view.onDelay = [this] {
        if (view.delays == 5) jog.buttonUp();
    };
    jog.buttonDown("btnXplus");
    EXPECT_FALSE(jog.jogging());
    const QString sent = QString::fromStdString(sim->Received());
    EXPECT_TRUE(sent.contains("G91 G20 F90")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("G01 X36.0000")) << sent.toStdString();
    const int hold = sent.indexOf("! ?");
    ASSERT_GE(hold, 0) << sent.toStdString();
    // The "$B[Q" text must appear after the feed hold, not merely somewhere in the output.
    EXPECT_GT(sent.indexOf("$B[Q", hold), hold) << "soft stop after the feed hold";
}

TEST_F(JogSim, StepJogInMillimetresAndZeroAll) {
    Start();
    qzv.UnitSize = EuMillimeter;
    view.c.millimetre = true;
    view.c.stepping = true;
    view.c.stepText = "2.54";
    jog.buttonDown("btnYminus");
    // A 2.54 mm step is 0.1 inch; the simulator holds inches, so minus Y lands at -0.1.
    EXPECT_NEAR(SimPosition(1), -0.1, 1e-6);
    jog.zero("All");
    EXPECT_NEAR(SimPosition(1), 0, 1e-9);
}

TEST_F(JogSim, ProbeSetsZAboveThePlateAndLifts) {
    Start();
    view.c.touchplateThickness = 0.5;
    const auto top = jog.detectTouchplate(true, true);
    ASSERT_TRUE(top.has_value()) << view.messages.join("|").toStdString();
    const QString sent = QString::fromStdString(sim->Received());
    EXPECT_TRUE(sent.contains("$B[P10=3")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("$BCZ=0.75")) << sent.toStdString();
    // With a 0.5 plate the expected end height is 0.75 + 0.25 + 0.05 = 1.05.
    EXPECT_NEAR(SimPosition(2), 0.75 + 0.25 + 0.05, 1e-6) << "lifted off the plate";
}

TEST_F(JogSim, ProbeThatNeverEndsIsStoppedAndSetsNothing) {
    TSimOptions o;
    o.ProbeNeverEnds = true;
    Start(o);
    // Shortened so the never-ending probe gives up after 300 ms.
    rizodu->ProbeTimeoutMs = 300;
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    const QString sent = QString::fromStdString(sim->Received());
    EXPECT_FALSE(sent.contains("$BCZ")) << sent.toStdString();
    EXPECT_FALSE(view.messages.isEmpty());
}

TEST_F(JogSim, CommandsCarryADotWhateverTheDesktopNumberFormat) {
    Start();
    SetLocaleDecimalSeparator(u',');
    view.c.stepping = true;
    // Typed with a comma, as the comma locale would show it; it must still mean 2.5.
    view.c.stepText = "2,5";
    jog.buttonDown("btnXplus");
    jog.setCoordinates(TXyza{0, 1.25, 0, 0}, 2);
    jog.moveToPosition(TXyza{0.5, 0.75, 0, 0}, false);
    // The separator is restored before any expectation, so a failed check does not leave later
    // tests in the comma locale.
    SetLocaleDecimalSeparator(u'.');
    const QString sent = QString::fromStdString(sim->Received());
    EXPECT_TRUE(sent.contains("G01 X2.5000")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("$BCY=1.25")) << sent.toStdString();
    EXPECT_TRUE(sent.contains("X0.5000 Y0.7500")) << sent.toStdString();
    // Splits on CR or LF alone, so both line endings give one entry per command.
    for (const QString& line : sent.split(QRegularExpression("[\\r\\n]")))
        if (line.contains("G01") || line.startsWith("$BC") || line.contains(" F"))
            EXPECT_FALSE(line.contains(u',')) << line.toStdString();
    // The absolute move leaves Y at 0.75 whatever was set before it.
    EXPECT_NEAR(SimPosition(1), 0.75, 1e-9);
}

} // namespace
