/*
 * Checks the pure rule functions EnableButtons and DisableAllButtons. Each maps a named control
 * set and a ControlSituation to the enabled and visible changes to apply. The table gives, for
 * each set and situation, the expected state of one control. Situations are built from a serial
 * base or a USB base, each with a loaded job, then adjusted field by field.
 */
#include "control_states.h"

#include <gtest/gtest.h>

using namespace millora;

namespace {

// Turns a missing map entry into nullopt, so "not changed" can be told apart from false.
std::optional<bool> EnabledOf(const ControlChanges& c, Control control) {
    auto it = c.enabled.find(control);
    if (it == c.enabled.end()) return std::nullopt;
    return it->second;
}

// Same lookup as EnabledOf, for the visible map.
std::optional<bool> VisibleOf(const ControlChanges& c, Control control) {
    auto it = c.visible.find(control);
    if (it == c.visible.end()) return std::nullopt;
    return it->second;
}

// A serial link with a job loaded; every other field keeps its ControlSituation default.
ControlSituation Serial() {
    ControlSituation s;
    s.serialActive = true;
    s.jobHasLines = true;
    return s;
}

ControlSituation Usb() {
    ControlSituation s;
    s.usbActive = true;
    s.jobHasLines = true;
    return s;
}

// One table case. name labels the failure message, and set is the control-set name passed to
// EnableButtons.
struct Row {
    const char* name;
    const char* set;
    ControlSituation situation;
    Control control;
    std::optional<bool> enabled; // nullopt: the set leaves it alone
    std::optional<bool> visible;
};

} // namespace

TEST(ControlStates, EnableButtonsTable) {
    // A default situation serves as the no-link, no-job case.
    ControlSituation none;
    ControlSituation serialRunning = Serial();
    // Run mode on is expected to make RunFile and EditGCode unavailable in the rows that use this
    // situation.
    serialRunning.runModeOn = true;
    serialRunning.runState = 3;
    ControlSituation serialNoJob = Serial();
    serialNoJob.jobHasLines = false;
    ControlSituation serialAtOrigin = Serial();
    // Position all zero decides MoveToX0Y0. It is disabled at the origin and enabled away from it.
    // During a serial run it is disabled again.
    serialAtOrigin.serialPositionAllZero = true;
    ControlSituation serialAway = Serial();
    serialAway.serialPositionAllZero = false;
    ControlSituation serialAwayRunning = serialAway;
    serialAwayRunning.runModeOn = true;
    ControlSituation usbAway = Usb();
    usbAway.usbPositionAllZero = false;
    // Unlike the serial case, the USB case keeps MoveToX0Y0 enabled with run mode on.
    usbAway.runModeOn = true;

    const Row rows[] = {
        {"start group without link", "Start", none, Control::LoadFile, true, std::nullopt},
        {"no link: run not allowed", "Start", none, Control::RunFile, false, std::nullopt},
        {"serial with job: run allowed", "Start", Serial(), Control::RunFile, true, std::nullopt},
        {"no job: run not allowed", "FileLoaded", serialNoJob, Control::RunFile, false, std::nullopt},
        {"run on: run not allowed", "All", serialRunning, Control::RunFile, false, std::nullopt},
        {"run on: no editing", "Start", serialRunning, Control::EditGCode, false, std::nullopt},
        {"start set leaves com alone", "Start", Serial(), Control::Stop, std::nullopt, std::nullopt},
        {"serial link: jog on whatever the set", "Start", Serial(), Control::JogXPlus, true, std::nullopt},
        {"usb: jog only for Jog", "Start", Usb(), Control::JogXPlus, std::nullopt, std::nullopt},
        {"usb: Jog set", "Jog", Usb(), Control::ZeroAll, true, std::nullopt},
        {"no link: no jog even for All", "All", none, Control::JogXPlus, std::nullopt, std::nullopt},
        {"move to origin at origin", "Jog", serialAtOrigin, Control::MoveToX0Y0, false, std::nullopt},
        {"move to origin away", "Jog", serialAway, Control::MoveToX0Y0, true, std::nullopt},
        {"move to origin during run", "Jog", serialAwayRunning, Control::MoveToX0Y0, false, std::nullopt},
        {"usb away during run", "Jog", usbAway, Control::MoveToX0Y0, true, std::nullopt},
        {"com: soft reset for serial", "Com", Serial(), Control::SoftReset, true, std::nullopt},
        {"com: soft reset not for usb", "Com", Usb(), Control::SoftReset, false, std::nullopt},
        {"com: connect hidden with a link", "Com", Serial(), Control::Connect, false, false},
        {"com: connect shown without link", "Com", none, Control::Connect, true, true},
        {"com: legacy shown unless usb", "Com", Serial(), Control::ConnectRoViv, true, true},
        {"com: legacy hidden with usb", "Com", Usb(), Control::ConnectRoViv, false, false},
        {"run: pause shown", "Run", Serial(), Control::Pause, true, true},
        {"all is not run", "All", Serial(), Control::Pause, std::nullopt, std::nullopt},
    };
    // Each row is checked against both maps. The row name goes into the failure message to show
    // which case broke.
    for (const Row& row : rows) {
        const ControlChanges c = EnableButtons(QString::fromLatin1(row.set), row.situation);
        EXPECT_EQ(EnabledOf(c, row.control), row.enabled) << row.name;
        EXPECT_EQ(VisibleOf(c, row.control), row.visible) << row.name;
    }
}

TEST(ControlStates, DisableAllKeepsPauseOnlyWhileARunShowsIt) {
    // Pause stays enabled only when it is visible and runState is 2; being visible alone is not
    // enough.
    ControlSituation s = Serial();
    EXPECT_EQ(EnabledOf(DisableAllButtons(s), Control::Pause), false);
    s.pauseVisible = true;
    EXPECT_EQ(EnabledOf(DisableAllButtons(s), Control::Pause), false);
    s.runState = 2;
    const ControlChanges c = DisableAllButtons(s);
    EXPECT_EQ(EnabledOf(c, Control::Pause), true);
    EXPECT_EQ(EnabledOf(c, Control::RunFile), false);
    EXPECT_EQ(EnabledOf(c, Control::JogZMinus), false);
    // Stop has no entry at all in the changes, so DisableAllButtons leaves it as it was.
    EXPECT_EQ(EnabledOf(c, Control::Stop), std::nullopt); // Stop stays usable
}
