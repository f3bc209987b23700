/*
 * Resumes a paused run in the session and updates the view's controls.
 */
#include "run_session.h"

#include "panel_view.h"

namespace millora {

bool ResumePausedRun(RunSession& s, PanelView& view) {
    // Continue is hidden even when no run was paused.
    view.setContinueShown(false);
    if (!s.runPaused && s.runState != kRunPaused) return false;
    s.runPaused = false;
    s.runModeOn = true;
    s.runState = kRunRunning;
    s.pauseJog = false;
    // The start moves forward by the pause length; for example, a pause at 10000 ms resumed at
    // 13000 ms adds 3000.
    s.runStartMs += s.clock.now() - s.pauseStartMs;
    view.applyControls({{{Control::Pause, true}}, {{Control::Pause, true}}});
    view.delay(4);
    return true;
}

} // namespace millora
