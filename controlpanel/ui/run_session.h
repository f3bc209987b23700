#pragma once

#include "stream_line_rules.h"

#include "common/core/Delay.h"

#include <QString>
#include <QStringList>

namespace millora {

// Run states; the serial streaming adds its three stages.
enum RunStateValue : int {
    kRunIdle = 0,
    kRunRequested = 1,
    kRunPaused = 2,
    kRunRunning = 3,
    kRunSendLine = 5,
    kRunWaitReplies = 6,
    kRunWaitRasterHandOver = 7,
};

// Monotonic milliseconds for the run clocks, read from the same clock the
// waits use, so tests that drive that clock drive the run's times too.
class RunClock {
public:
    explicit RunClock(TDelayClock& clock = SystemDelayClock()) : clock_(&clock), last_(clock.TickCount()) {}
    qint64 now() const {
        // The tick counter wraps; only its forward steps are added up.
        const std::uint32_t tick = clock_->TickCount();
        elapsed_ += static_cast<std::uint32_t>(tick - last_);
        last_ = tick;
        return elapsed_;
    }
    TDelayClock& source() const { return *clock_; }

private:
    TDelayClock* clock_;
    mutable std::uint32_t last_;
    mutable qint64 elapsed_ = 0;
};

// The run fields of the main window that the run paths and the buttons share.
struct RunSession {
    int runState = kRunIdle;
    bool runModeOn = false;
    bool runPaused = false;
    bool laserOn = false;
    bool pauseJog = false;
    bool sendWithDelay = false;
    // The controller sits in a feed hold the panel asked for, so the panel
    // may lift it; a hold of the operator or the controller is left alone.
    bool holdRequestedByPanel = false;
    // The port was lost during the run: a controller found again may have
    // been reset, so the modal words go out again before the next line.
    bool modalResendDue = false;

    QStringList jobLines;        // lines of the loaded file
    QStringList linesForRun;     // lines a run counts and sends
    QStringList virtualJobLines; // the job rewritten for the virtual surface, when set up
    QString laserDialog;         // laser warning of the loaded file or the run

    int runCount = 0; // index of the next line to take
    int okCount = 0;
    int errorCount = 0;
    int skipCount = 0;
    RunModalWords modal;

    qint64 runStartMs = 0;
    qint64 pauseStartMs = 0;
    qint64 lastRefreshAttemptMs = 0;
    int refreshIntervalMs = 80;
    int refreshDelayMs = 3;

    // The one clock the times above are read from.
    RunClock clock;
};

// "h:mm:ss" of a duration.
QString ClockText(qint64 milliseconds);

class PanelView;
// Continue pressed on a paused run: the session runs again, the pause
// excluded from the run time, and Pause is offered. False when the run was
// not paused (nothing changes then).
bool ResumePausedRun(RunSession& s, PanelView& view);

} // namespace millora
