#pragma once

#include <QString>

#include <map>

namespace millora {

// The main window's controls whose enabled or visible state follows the
// connection and run situation.
enum class Control {
    // jog group
    JogXMinus,
    JogXPlus,
    JogYMinus,
    JogYPlus,
    JogZMinus,
    JogZPlus,
    JogXMinusYMinus,
    JogXPlusYMinus,
    JogXPlusYPlus,
    JogXMinusYPlus,
    SpeedSlow,
    SpeedMedium,
    SpeedFast,
    SpeedRapid,
    Step,
    StepMinus,
    StepPlus,
    DetectTouchplate,
    MoveToX0Y0,
    ZeroX,
    ZeroY,
    ZeroZ,
    ZeroA,
    ZeroAll,
    SetPosition,
    // start group
    LoadFile,
    Preferences,
    GCodeForRun,
    CheckSoftwareUpdates,
    CheckBetaSoftware,
    Viewer3D,
    RunFile,
    EditGCode,
    // com group
    Send,
    Stop,
    SoftReset,
    Connect,
    ConnectRoViv,
    // run group
    Pause,
};

// What a set of rules changes: only the controls named here change.
struct ControlChanges {
    std::map<Control, bool> enabled;
    std::map<Control, bool> visible;
};

// The situation the rules look at.
struct ControlSituation {
    bool serialActive = false;
    bool usbActive = false;
    bool runModeOn = false;
    int runState = 0;
    bool jobHasLines = false;
    bool pauseVisible = false;
    bool serialPositionAllZero = true;
    bool usbPositionAllZero = true;
};

// A run may start: a link is active, a job is loaded and no run is on.
bool RunAllowed(const ControlSituation& s);

// Switches on the groups that the set name ("Start", "Jog", "Com",
// "FileLoaded", "Run", "All") selects; never switches anything off except
// where a group sets a control to a computed value.
ControlChanges EnableButtons(const QString& setName, const ControlSituation& s);

// Switches off every machine and run control; "Pause" stays enabled only
// while it is visible and a run is in some state.
ControlChanges DisableAllButtons(const ControlSituation& s);

} // namespace millora
