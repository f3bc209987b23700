#pragma once

#include "panel_actions.h"
#include "panel_view.h"
#include "run_session.h"
#include "serial_controller_link.h"

#include <QObject>
#include <QTimer>

namespace millora {

// Waits and bounds of a serial run; tests shorten them.
struct StreamTimings {
    unsigned spindleRunUpMs = 3000; // after a spindle start line
    unsigned laserStartMs = 100;    // after a laser start line
    int silenceMs = 500;            // quiet line before the controller is nudged
    // Longest wait for any readable reply to a sent line; dwells add their
    // time, probing lines wait as long as a probe may travel.
    int replyTimeoutMs = 5000;
    int probeReplyTimeoutMs = 120000;
    // Longest wait for the machine to report standstill after a pause.
    int pauseSettleTimeoutMs = 15000;
    // Longest reply line kept; the rest of a longer one is dropped.
    int maxReplyLineChars = 4096;
    int rasterHandOverTimeoutMs = 60000;
    int programEndTimeoutMs = 10000; // "[Pgm End]" after the end line was acknowledged
    int callRunDelayMs = 100;        // from the Run or Continue click to the run loop
};

// Starting, pausing, continuing and stopping a job on the serial controller,
// and the loop that streams its lines, one at a time, counting the replies.
class SerialRunController : public QObject {
    Q_OBJECT
public:
    SerialRunController(RunSession& session, SerialControllerLink& link, PanelView& view, PanelActions& panel,
                        QObject* parent = nullptr);

    void setTimings(const StreamTimings& timings) { timings_ = timings; }
    const StreamTimings& timings() const { return timings_; }

    // Buttons "Run File", "Pause", "Continue", Stop and "Soft Reset".
    void runFileClicked();
    void pauseClicked();
    void continueClicked();
    void stopClicked();
    void softResetClicked();

    // The run itself, started by the one-shot timer after a click.
    void runFile();
    bool loopActive() const { return loopActive_; }

signals:
    // The run loop returned: the job ended, was paused or was stopped.
    void runReturned();

private:
    struct Pass; // locals of one call of the loop

    void streamJob();
    void moveTo(Pass& p, int next);
    bool statePaused(Pass& p);
    bool stateTakeLine(Pass& p);
    bool stateSend(Pass& p);
    bool stateWaitReplies(Pass& p);
    bool stateRasterHandOver(Pass& p);
    bool sendCurrent(Pass& p);
    void resendModalWordsIfDue();
    void addStatusQuery(Pass& p);
    void nudgeQuietController(Pass& p);
    void takeStatusFrom(Pass& p);
    bool readReplies(Pass& p);
    void takeReplyText(Pass& p, const QString& text);
    void handleRefusal(Pass& p);
    void lineUnanswered(Pass& p);
    void portLostDuringRun(Pass& p);
    void holdRun();
    void showJobDone();
    void showCounters();
    int sentLineNumber() const;
    void logLine(const QString& line, bool toPanel);
    void restoreCoordinates(const std::array<double, 4>& kept);
    QString resumePrefix();

    RunSession& s_;
    SerialControllerLink& link_;
    PanelView& view_;
    PanelActions& panel_;
    StreamTimings timings_;
    QTimer callRun_;
    bool loopActive_ = false;
};

} // namespace millora
