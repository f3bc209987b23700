#pragma once

#include "panel_actions.h"
#include "panel_view.h"
#include "run_session.h"

#include "controlpanel/machine/Roviv.h"

#include <QObject>
#include <QTimer>

#include <functional>

namespace millora {

// Which file a run on the USB controller sends.
struct UsbRunFiles {
    QString loadedFile;  // the loaded G-code file
    QString virtualFile; // the virtual-zero file written for this load; empty when none was
    bool virtualZeroOn = false;
    bool virtualSetupComplete = false;
};

// The file a run sends: the virtual file only when virtual zero is on, set
// up, and its file was written for the file now loaded.
QString ChooseRunFile(const UsbRunFiles& files);

// Bounds of a run on the USB controller; tests shorten them.
struct UsbRunTimings {
    int callRunDelayMs = 100; // from the Run or Continue click to the run loop
    // Passes in a row without a readable status before the run is given up.
    int statusFailuresAllowed = 25;
    // Passes in a row that find the controller idle before a job that never
    // showed a run in progress counts as ended.
    int idlePassesForEnd = 25;
};

// Starting, pausing, continuing and stopping a job held in the USB
// controller's storage; the window only watches the controller run it.
class UsbRunController : public QObject {
    Q_OBJECT
public:
    UsbRunController(RunSession& session, TRoviv& machine, PanelView& view, PanelActions& panel,
                     QObject* parent = nullptr);

    void setTimings(const UsbRunTimings& timings) { timings_ = timings; }
    // What the run sends, and whether the loaded file drives a laser by Q words.
    void setRunFiles(std::function<UsbRunFiles()> files) { files_ = std::move(files); }
    void setLaserAtRisk(std::function<bool()> atRisk) { laserAtRisk_ = std::move(atRisk); }

    void runFileClicked();
    void pauseClicked();
    void continueClicked();
    void stopClicked();
    void softResetClicked();

    // The run itself, started by the one-shot timer after a click.
    void runFile();
    bool loopActive() const { return loopActive_; }
    bool callRunPending() const { return callRun_.isActive(); }
    const QString& lastRunFile() const { return runFileWithPath_; }

signals:
    void runReturned();

private:
    bool askBeforeJob();
    void runFileOnUsb();
    void watchJob();
    void endStart();

    RunSession& s_;
    TRoviv& machine_;
    PanelView& view_;
    PanelActions& panel_;
    UsbRunTimings timings_;
    std::function<UsbRunFiles()> files_;
    std::function<bool()> laserAtRisk_;
    QString runFileWithPath_;
    QTimer callRun_;
    bool loopActive_ = false;
};

} // namespace millora
