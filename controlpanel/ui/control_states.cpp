/*
 * Pure rules that turn a named control set and a snapshot of the connection and run state into
 * enabled and visible changes for the window. Nothing is stored. Each call returns only the
 * controls it decided, and the caller applies them on top of what the window already shows.
 */
#include "control_states.h"

namespace millora {

namespace {

// Switched as one group by the jog rule and by DisableAllButtons; MoveToX0Y0 is left out because
// its state is computed.
constexpr Control kJogGroup[] = {
    Control::JogXMinus,       Control::JogXPlus,       Control::JogYMinus,
    Control::JogYPlus,        Control::JogZMinus,      Control::JogZPlus,
    Control::JogXMinusYMinus, Control::JogXPlusYMinus, Control::JogXPlusYPlus,
    Control::JogXMinusYPlus,  Control::SpeedSlow,      Control::SpeedMedium,
    Control::SpeedFast,       Control::SpeedRapid,     Control::Step,
    Control::StepMinus,       Control::StepPlus,       Control::DetectTouchplate,
    Control::ZeroX,           Control::ZeroY,          Control::ZeroZ,
    Control::ZeroA,           Control::ZeroAll,        Control::SetPosition,
};

// Set names match without regard to case, so "start" and "Start" select the same group.
bool Is(const QString& setName, const char* name) {
    return setName.compare(QLatin1String(name), Qt::CaseInsensitive) == 0;
}

} // namespace

bool RunAllowed(const ControlSituation& s) {
    return (s.serialActive || s.usbActive) && s.jobHasLines && !s.runModeOn;
}

ControlChanges EnableButtons(const QString& setName, const ControlSituation& s) {
    ControlChanges changes;
    auto& enabled = changes.enabled;
    auto& visible = changes.visible;
    const bool all = Is(setName, "All");

    if (Is(setName, "Start") || all) {
        for (Control c : {Control::LoadFile, Control::Preferences, Control::GCodeForRun,
                          Control::CheckSoftwareUpdates, Control::CheckBetaSoftware, Control::Viewer3D})
            enabled[c] = true;
        // RunFile is computed again under Com and FileLoaded; under "All" the last write wins, but
        // every write gives the same value.
        enabled[Control::RunFile] = RunAllowed(s);
        enabled[Control::EditGCode] = !s.runModeOn && s.runState == 0;
    }
    // The jog group turns on for an active serial link whatever the set name, but for USB only
    // under "Jog" or "All".
    if (s.serialActive || (s.usbActive && (Is(setName, "Jog") || all))) {
        for (Control c : kJogGroup)
            enabled[c] = true;
        // E.g. serial active, run mode off and position (0,0,0,0) with no USB machine: both halves
        // are false, so MoveToX0Y0 is disabled.
        enabled[Control::MoveToX0Y0] =
            (!s.runModeOn && !s.serialPositionAllZero) || (s.usbActive && !s.usbPositionAllZero);
    }
    if (Is(setName, "Com") || all) {
        enabled[Control::Send] = true;
        enabled[Control::Stop] = true;
        enabled[Control::SoftReset] = s.serialActive;
        const bool noLink = !s.serialActive && !s.usbActive;
        visible[Control::Connect] = noLink;
        enabled[Control::Connect] = noLink;
        visible[Control::ConnectRoViv] = !s.usbActive;
        enabled[Control::ConnectRoViv] = !s.usbActive;
        enabled[Control::RunFile] = RunAllowed(s);
    }
    if (Is(setName, "FileLoaded") || all) enabled[Control::RunFile] = RunAllowed(s);
    // "Run" is not part of "All", so Pause is shown only by an explicit Run set.
    if (Is(setName, "Run")) {
        visible[Control::Pause] = true;
        enabled[Control::Pause] = true;
    }
    return changes;
}

ControlChanges DisableAllButtons(const ControlSituation& s) {
    ControlChanges changes;
    for (Control c : kJogGroup)
        changes.enabled[c] = false;
    for (Control c :
         {Control::MoveToX0Y0, Control::LoadFile, Control::Preferences, Control::GCodeForRun,
          Control::CheckSoftwareUpdates, Control::CheckBetaSoftware, Control::RunFile, Control::EditGCode})
        changes.enabled[c] = false;
    // Pause is the only control whose disabled state depends on the situation.
    changes.enabled[Control::Pause] = s.pauseVisible && s.runState != 0;
    return changes;
}

} // namespace millora
