// The one worker thread of the threaded block and tool-change exports.
#pragma once

#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "diz.h"

namespace diz {

class TGCodeInterpreterNew;

class TInterpreterWorker {
public:
    // What the status and error-text exports show while a job runs: the
    // interpreter status and last error text as they were when it started.
    struct TView {
        TInterpStatusStructure Status{};
        std::string Error;
    };

    explicit TInterpreterWorker(TGCodeInterpreterNew& interp) : fInterp(interp) {}
    ~TInterpreterWorker() { Join(); }
    TInterpreterWorker(const TInterpreterWorker&) = delete;
    TInterpreterWorker& operator=(const TInterpreterWorker&) = delete;

    // Waits for a job still running, marks the interpreter busy and runs job
    // on a new thread; the interpreter is busy until the job returns. view is
    // what readers get while the job runs.
    void Start(std::function<void()> job, TView view);
    // Waits until no job runs.
    void Join();
    // Without a running job: runs read, during which no job starts, and
    // returns true. While a job runs: read is not run (the job owns the
    // shared state), view gets the job's start view, and false is returned.
    // Never waits for a job.
    bool ReadQuiet(const std::function<void()>& read, TView& view);

private:
    TGCodeInterpreterNew& fInterp;
    std::mutex fLock;
    std::thread fThread;
    std::mutex fStateLock; // guards fJobRunning and fView; held only briefly
    bool fJobRunning = false;
    TView fView;
};

} // namespace diz
