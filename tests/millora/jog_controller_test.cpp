// Manual moves: the jog table, and the sequences of the jog functions against
// a recording machine link.

#include "../common/QStringPrinter.h"
#include "jog_collection_machine.h"
#include "jog_controller.h"
#include "jog_table.h"

#include <gtest/gtest.h>

#include <functional>

using namespace millora;

namespace {

TEST(JogTable, FeedsAndDecelerationBySpeed) {
    const struct {
        JogSpeed speed;
        double feed;
        int decel;
        const char* query;
    } cases[] = {{JogSpeed::Slow, 30, 225, "G20 F30"},
                 {JogSpeed::Medium, 90, 450, "G20 F90"},
                 {JogSpeed::Fast, 150, 900, "G20 F150"},
                 {JogSpeed::Scan, 18, 225, "G20 F18"}};
    // For every speed a downward Z jog is held at feed 30, and the query is G20 followed by that
    // speed's feed.
    for (const auto& c : cases) {
        EXPECT_EQ(JogFeed(c.speed, false), c.feed);
        EXPECT_EQ(JogFeed(c.speed, true), 30) << "a downward Z jog is always slow";
        EXPECT_EQ(JogDecelerationMs(c.speed), c.decel);
        EXPECT_EQ(JogSpeedQuery(c.speed), QString::fromLatin1(c.query));
    }
}

TEST(JogTable, ButtonNamesGiveAxesDistancesAndWords) {
    const struct {
        const char* name;
        bool mm, stepping;
        const char* step;
        int mask;
        const char* words;
        double feed;
    } cases[] = {
        {"btnXplus", false, false, "", 1, "X36.0000", 90},
        {"btnXminus", false, false, "", 1, "X-36.0000", 90},
        {"btnYplus", true, false, "", 2, "Y914.4000", 90},
        {"btnZminus", false, false, "", 4, "Z-4.0000", 30},
        {"btnZplus", false, false, "", 4, "Z4.0000", 90},
        {"btnAplus", true, false, "", 8, "A2286.0000", 90},
        {"btnXplusYplus", false, false, "", 3, "X36.0000 Y36.0000", 90},
        {"btnXplusYminus", false, false, "", 3, "X36.0000 Y-36.0000", 90},
        {"btnXminusYplus", false, false, "", 3, "X-36.0000 Y36.0000", 90},
        {"btnXminusYminus", false, false, "", 3, "X-36.0000 Y-36.0000", 90},
        // A step is the typed size, in the unit shown, never scaled.
        {"btnXplus", true, true, "2,5", 1, "X2.5000", 90},
        {"btnYminus", false, true, "", 2, "Y-0.1000", 90},
        {"btnSomething", false, false, "", 0, "", 0},
        {"btnXplus", false, true, "abc", 0, "", 0},
    };
    // All cases run at medium speed. Inch distances are 36 for X and Y and 4 for Z; the millimetre
    // rows are 25.4 times larger, 36 to 914.4, and A's 2286 equals 90 × 25.4. Diagonal names set
    // two mask bits. A step of 2,5 reads as 2.5, an empty inch step as 0.1, and an unknown name or
    // a non-numeric step gives mask 0, no words and feed 0.
    for (const auto& c : cases) {
        const JogMove m = ButtonJog(QString::fromLatin1(c.name), JogSpeed::Medium, c.stepping,
                                    QString::fromLatin1(c.step), c.mm);
        EXPECT_EQ(m.mask, c.mask) << c.name;
        EXPECT_EQ(m.words, QString::fromLatin1(c.words)) << c.name;
        EXPECT_EQ(m.feed, c.feed) << c.name;
        EXPECT_FALSE(m.absolute);
    }
}

TEST(JogTable, StepChangesStayWithinTheirBounds) {
    // With the second argument true, 5 stays 5, 0.1 becomes 1 and 100 becomes 125; with it false,
    // 0.001 stays, 0.1 becomes 0.03 and 1 becomes 0.1.
    EXPECT_EQ(StepText(ChangedStep("5", true, false)), "5");
    EXPECT_EQ(StepText(ChangedStep("0.1", true, false)), "1");
    EXPECT_EQ(StepText(ChangedStep("100", true, true)), "125");
    EXPECT_EQ(StepText(ChangedStep("0.001", false, false)), "0.001");
    EXPECT_EQ(StepText(ChangedStep("0.1", false, true)), "0.03");
    EXPECT_EQ(StepText(ChangedStep("1", false, false)), "0.1");
    EXPECT_EQ(StepText(ChangedStep("", true, false)), "1") << "an empty step counts as 0.1";
    EXPECT_EQ(ChangedStepA("", true), 30);
    EXPECT_EQ(ChangedStepA("15.0", false), 0);
}

TEST(JogTable, ZeroMasksAndProbeAllowances) {
    // One bit per axis, X 1, Y 2, Z 4, A 8; All sets all four bits (15) and an unknown axis gives
    // 0.
    EXPECT_EQ(ZeroMask("X"), 1);
    EXPECT_EQ(ZeroMask("Y"), 2);
    EXPECT_EQ(ZeroMask("Z"), 4);
    EXPECT_EQ(ZeroMask("A"), 8);
    EXPECT_EQ(ZeroMask("All"), 15);
    EXPECT_EQ(ZeroMask("B"), 0);
    // Each flag-set value here equals a flag-clear one times 25.4: -0.002 to -0.0508, 0.25 to
    // 6.35, 0.014 to 0.3556; the last uses a tolerance since that product is not exact in binary
    // floating point.
    EXPECT_DOUBLE_EQ(ProbeAllowance(LinkKind::Serial, "V2015.3", false), -0.002);
    EXPECT_DOUBLE_EQ(ProbeAllowance(LinkKind::Serial, "2014", true), -0.0508);
    EXPECT_DOUBLE_EQ(ProbeAllowance(LinkKind::Serial, "V2019.1", false), 0.25);
    EXPECT_DOUBLE_EQ(ProbeAllowance(LinkKind::Serial, "", true), 6.35);
    EXPECT_DOUBLE_EQ(ProbeAllowance(LinkKind::Usb, "2015", false), 0.014);
    EXPECT_NEAR(ProbeAllowance(LinkKind::Usb, "", true), 0.3556, 1e-12);
    EXPECT_DOUBLE_EQ(ProbeLift(true), 6.35);
}

// Records every call; moves report motion for a set number of passes.
class RecordingLink : public JogMachineLink {
public:
    // Tests set these fields to steer each answer; calls records every command in order as
    // readable text.
    LinkKind linkKind = LinkKind::Serial;
    QString firmwareText = "V2019";
    QStringList calls;
    bool isActive = true, statusOk = true, acknowledge = true, plate = true, probeTouches = true;
    int readyAfter = 0; // readiness rounds before the machine is ready; -1 never
    // How many times moving() answers true after each jog.
    int movingPasses = 2;
    int moving_ = 0;
    TXyza pos{1, 2, 3, 0};
    // Runs inside jog() after motion is set up, so a test can release the button while the command
    // is still being sent.
    std::function<void()> onJog;

    LinkKind kind() const override { return linkKind; }
    bool active() const override { return isActive; }
    QString firmware() const override { return firmwareText; }
    bool prepareJog() override {
        calls << "status";
        return statusOk;
    }
    bool jog(const JogMove& m, JogSpeed) override {
        calls << QStringLiteral("jog %1 %2 F%3 mask%4")
                     .arg(m.absolute ? "abs" : "rel", m.words)
                     .arg(m.feed)
                     .arg(m.mask);
        moving_ = movingPasses;
        if (onJog) onJog();
        // Masked axes move to the target on absolute jogs and by 0.5 on relative ones, so position
        // changes can be traced.
        for (int i = 0; i < 4; ++i)
            if (m.mask & (1 << i)) pos[i] = m.absolute ? m.offset[i] : pos[i] + 0.5;
        return acknowledge;
    }
    void beginFollow(JogSpeed) override {}
    void stopReleasedJog(int pass) override {
        calls << QStringLiteral("hold %1").arg(pass);
        moving_ = 0;
    }
    void pollStatus() override {}
    // Post-decrement: with moving_ at 2 this answers true, true, then false.
    bool moving() override { return moving_ > 0 && moving_--; }
    TXyza position() override { return pos; }
    void stopAfterJog() override { calls << "stop"; }
    void stopAfterZero() override { calls << "stop"; }
    void stopAfterProbe() override { calls << "stop"; }
    bool zero(const QString& axis) override {
        calls << "zero " + axis;
        return acknowledge;
    }
    bool setCoordinates(const TXyza& v, int mask) override {
        calls << QStringLiteral("set %1 mask%2").arg(JogWords(v, mask)).arg(mask);
        return acknowledge;
    }
    bool liftZ(double up) override {
        calls << QStringLiteral("lift %1").arg(up);
        return true;
    }
    void speedChosen(JogSpeed s) override { calls << JogSpeedQuery(s); }
    bool touchplateCircuitComplete(bool) override { return true; }
    bool plateConnected() override {
        calls << "plate?";
        return plate;
    }
    // 0 means ready at once; a positive count answers false that many times and then true; -1
    // answers false forever.
    bool readyToProbe() override {
        calls << "ready?";
        if (readyAfter == 0) return true;
        if (readyAfter > 0) --readyAfter;
        return false;
    }
    bool probeDown() override {
        calls << "probe";
        // A touch leaves Z at -0.5, the value the probe tests build on.
        if (probeTouches) pos.Z = -0.5;
        return probeTouches;
    }
};

class RecordingView : public JogView {
public:
    JogChoices c;
    TouchplateAnswer answer = TouchplateAnswer::Plate;
    QStringList messages;
    // Sum of all requested delay times; onDelay lets a test act during a wait.
    unsigned waited = 0;
    std::function<void()> onDelay;
    JogChoices choices() const override { return c; }
    void delay(unsigned ms) override {
        waited += ms;
        if (onDelay) onDelay();
    }
    void refreshPosition() override {}
    // Every yes/no question is answered no.
    bool askYesNo(const QString&, const QString&) override { return false; }
    void message(const QString&, const QString& text) override { messages << text; }
    TouchplateAnswer askTouchplate() override { return answer; }
};

class Jog : public ::testing::Test {
protected:
    RecordingLink link;
    RecordingView view;
    // Declared after link and view, so both exist when the controller is built.
    JogController jog{view};
    void SetUp() override {
        jog.setLink(&link);
        // A 0.5 plate thickness and a 0.375 safeHeightUp feed the expected Z values below.
        view.c.touchplateThickness = 0.5;
        view.c.safeHeightUp = 0.375;
    }
};

TEST_F(Jog, ContinuousJogStopsWhenReleasedDuringTheFollowingWait) {
    // Motion never ends by itself, so only the release inside a wait ends the jog: the link is
    // told to hold at pass 0 and finally to stop.
    link.movingPasses = 1000000;
    view.onDelay = [this] {
        if (view.waited > 40) jog.buttonUp();
    };
    jog.buttonDown("btnXplus");
    EXPECT_EQ(link.calls.mid(0, 3), (QStringList{"status", "jog rel X36.0000 F90 mask1", "hold 0"}));
    EXPECT_EQ(link.calls.last(), "stop");
    EXPECT_FALSE(jog.jogging());
}

TEST_F(Jog, ReleaseWhileTheJogCommandIsSentStillStopsIt) {
    link.movingPasses = 1000000;
    // Releasing during the jog call itself, before any wait, still yields the hold and the stop.
    link.onJog = [this] { jog.buttonUp(); };
    jog.buttonDown("btnXminusYplus");
    EXPECT_TRUE(link.calls.contains("hold 0"));
    EXPECT_EQ(link.calls.last(), "stop");
}

TEST_F(Jog, StepJogIsNotCutShortByTheRelease) {
    view.c.stepping = true;
    view.c.stepText = "0.25";
    link.movingPasses = 20;
    // The release in each wait is ignored for a step; the move runs its 20 passes and ends with
    // stop and no hold, going 0.25 down in Z at feed 30.
    view.onDelay = [this] { jog.buttonUp(); };
    jog.buttonDown("btnZminus");
    EXPECT_EQ(link.calls, (QStringList{"status", "jog rel Z-0.2500 F30 mask4", "stop"}));
}

TEST_F(Jog, FailedStatusSkipsTheMoveButStops) {
    link.statusOk = false;
    // A failed status check skips the jog but still sends the stop.
    jog.buttonDown("btnXplus");
    EXPECT_EQ(link.calls, (QStringList{"status", "stop"}));
}

TEST_F(Jog, ZeroAllAndRefusedZeroIsShown) {
    jog.zero("All");
    // Zeroing sends the axis text as given, All included, then stop; a refused zero shows one
    // message.
    EXPECT_EQ(link.calls, (QStringList{"zero All", "stop"}));
    link.acknowledge = false;
    jog.zero("X");
    EXPECT_EQ(view.messages.size(), 1);
}

TEST_F(Jog, MoveToStartPointLiftsThenTravelsOrLowersToZero) {
    jog.moveToStartPoint();
    // Lifts to the 0.375 safeHeightUp, then travels to X0 Y0; when already at X0 Y0 with Z at 2,
    // it only lowers Z to 0 at feed 30.
    EXPECT_EQ(link.calls, (QStringList{"lift 0.375", "jog abs X0.0000 Y0.0000 F90 mask3"}));
    link.calls.clear();
    link.pos = TXyza{0, 0, 2, 0};
    jog.moveToStartPoint();
    EXPECT_EQ(link.calls, (QStringList{"jog abs Z0.0000 F30 mask4"}));
}

TEST_F(Jog, MoveToPositionGoesUpOverAndDown) {
    link.pos = TXyza{1, 2, 0, 0};
    // Up to 0.375 at F120, across at F90, then down to the target's 0.1 at F30.
    ASSERT_TRUE(jog.moveToPosition(TXyza{4, 5, 0.1, 0}, true));
    EXPECT_EQ(link.calls, (QStringList{"jog abs Z0.3750 F120 mask4", "jog abs X4.0000 Y5.0000 F90 mask3",
                                       "jog abs Z0.1000 F30 mask4"}));
}

TEST_F(Jog, ProbeSetsZToThicknessPlusTheFirmwareAllowance) {
    const struct {
        LinkKind kind;
        const char* firmware;
        TouchplateAnswer answer;
        const char* set;
    } cases[] = {
        {LinkKind::Serial, "V2015", TouchplateAnswer::Plate, "set Z0.4980 mask4"},
        {LinkKind::Serial, "V2019", TouchplateAnswer::Plate, "set Z0.7500 mask4"},
        {LinkKind::Serial, "V2019", TouchplateAnswer::NoPlate, "set Z0.2500 mask4"},
        {LinkKind::Usb, "", TouchplateAnswer::Plate, "set Z0.5140 mask4"},
    };
    // Expected Z is the 0.5 thickness plus the allowance from the table test: 0.5 - 0.002 = 0.498
    // for V2015, 0.5 + 0.25 = 0.75 for V2019, 0.5 + 0.014 = 0.514 over USB; with NoPlate only 0.25
    // is set. Each case lifts 0.25 and ends with stop.
    for (const auto& c : cases) {
        link.calls.clear();
        link.linkKind = c.kind;
        link.firmwareText = c.firmware;
        view.answer = c.answer;
        link.pos.Z = 3;
        const auto offset = jog.detectTouchplate(true, true);
        ASSERT_TRUE(offset.has_value());
        EXPECT_TRUE(link.calls.contains(c.set)) << link.calls.join("|").toStdString();
        EXPECT_EQ(link.calls.last(), "stop");
        EXPECT_TRUE(link.calls.contains("lift 0.25"));
    }
}

TEST_F(Jog, NoPlateOrNeverReadyNeverMovesDown) {
    link.plate = false;
    // Without a plate only the plate check runs, and the no-plate text is shown.
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    EXPECT_EQ(link.calls, (QStringList{"plate?"}));
    EXPECT_EQ(view.messages, QStringList{JogController::noPlateText()});

    link.plate = true;
    // Never ready: no probe and no jog, the waits stay within ProbeReadyWaitMs plus 200 ms, stop
    // is sent and a second message is added.
    link.readyAfter = -1;
    link.calls.clear();
    view.waited = 0;
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    EXPECT_FALSE(link.calls.contains("probe"));
    EXPECT_FALSE(link.calls.join("|").contains("jog"));
    EXPECT_EQ(link.calls.last(), "stop");
    EXPECT_LE(view.waited, JogController::ProbeReadyWaitMs + 200);
    EXPECT_EQ(view.messages.size(), 2);

    // Three not-ready answers and then ready give four readiness checks before probing.
    link.readyAfter = 3;
    link.calls.clear();
    EXPECT_TRUE(jog.detectTouchplate(false, true));
    EXPECT_EQ(link.calls.count("ready?"), 4);
}

TEST_F(Jog, ProbeThatNeverTouchesSetsNothing) {
    link.probeTouches = false;
    // A probe that never touches sets no coordinate and shows one message.
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    EXPECT_FALSE(link.calls.join("|").contains("set "));
    EXPECT_EQ(view.messages.size(), 1);
}

TEST_F(Jog, CancelledTouchplateWindowOnlyStops) {
    view.answer = TouchplateAnswer::Cancel;
    // Cancelling at the plate question sends only stop after the plate check.
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    EXPECT_EQ(link.calls, (QStringList{"plate?", "stop"}));
}

TEST_F(Jog, CollectionMachineProbesWithoutSettingZ) {
    JogCollectionMachine machine(jog);
    link.pos.Z = 3;
    // Expects the touched Z of -0.5 less 0.75, which is the 0.5 thickness plus the 0.25 serial
    // V2019 allowance; Z is not set here, and setZCoordinate later sets it with mask 4.
    const auto top = machine.detectTouchplate(false);
    ASSERT_TRUE(top.has_value());
    EXPECT_DOUBLE_EQ(*top, -0.5 - 0.75);
    EXPECT_FALSE(link.calls.join("|").contains("set "));
    EXPECT_TRUE(machine.setZCoordinate(0.125));
    EXPECT_EQ(link.calls.last(), "set Z0.1250 mask4");
}

TEST_F(Jog, NothingWithoutAnActiveLink) {
    // An inactive link gets no call at all from any of the four entry points.
    link.isActive = false;
    jog.buttonDown("btnXplus");
    jog.zero("X");
    jog.moveToStartPoint();
    EXPECT_FALSE(jog.detectTouchplate(true, true));
    EXPECT_TRUE(link.calls.isEmpty());
}

} // namespace
