// The one worker thread of the threaded block and tool-change exports, and the
// right to use the interpreter that the worker shares with the exports.
#pragma once

#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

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

    // The right to use the interpreter and the program state around it. One
    // thread holds it at a time, a running job from its start to its end; the
    // holder may take it again inside (such a nested use lets nothing go).
    class TUse {
    public:
        TUse() = default;
        TUse(TUse&& other) noexcept { *this = std::move(other); }
        TUse& operator=(TUse&& other) noexcept;
        ~TUse();
        TUse(const TUse&) = delete;
        TUse& operator=(const TUse&) = delete;

        explicit operator bool() const { return fOwns; }
        // For parts without a worker: nothing is shared, so the use is free.
        static TUse Unshared() {
            TUse u;
            u.fOwns = true;
            return u;
        }

    private:
        friend class TInterpreterWorker;
        TInterpreterWorker* fWorker = nullptr; // lets go at the end when set
        bool fOwns = false;
    };

    explicit TInterpreterWorker(TGCodeInterpreterNew& interp) : fInterp(interp) {}
    ~TInterpreterWorker() { Join(); }
    TInterpreterWorker(const TInterpreterWorker&) = delete;
    TInterpreterWorker& operator=(const TInterpreterWorker&) = delete;

    // Waits until no job and no other thread uses the interpreter.
    TUse Use();
    // As Use, but an empty use, at once, while a job runs (and when one
    // starts during the wait): the caller refuses.
    TUse UseUnlessJobRuns();
    // The use when it is free or already this thread's. Otherwise task is left
    // to the holder, which runs it before it lets go, unless a task with the
    // same key is already waiting there; never waits.
    TUse UseOrLeave(const void* key, std::function<void()> task);

    // Runs job on a new thread, which takes use over (use must hold the
    // interpreter, not nested) and lets go when the job ends. The interpreter
    // is busy from before the thread exists until then. view is what readers
    // get while the job runs.
    void Start(TUse& use, std::function<void()> job, TView view);
    // Waits until no job runs.
    void Join();
    // Without a running job: runs read, during which no job starts, and
    // returns true. While a job runs: read is not run (the job owns the
    // shared state), view gets the job's start view, and false is returned.
    // Never waits for a job.
    bool ReadQuiet(const std::function<void()>& read, TView& view);

private:
    // Runs the tasks left by others, then lets the use go.
    void Release(bool job);

    TGCodeInterpreterNew& fInterp;
    std::mutex fThreadLock; // guards fThread
    std::thread fThread;
    // Guards everything below; held only briefly.
    std::mutex fStateLock;
    std::condition_variable fFree;
    bool fHeld = false;
    std::thread::id fHolder; // none while a job is starting
    bool fJobRunning = false;
    TView fView;
    std::vector<std::pair<const void*, std::function<void()>>> fLeft;
};

} // namespace diz
