// The one worker thread of the threaded block and tool-change exports.
#pragma once

#include <functional>
#include <mutex>
#include <thread>

namespace diz {

class TGCodeInterpreterNew;

class TInterpreterWorker {
public:
    explicit TInterpreterWorker(TGCodeInterpreterNew& interp) : fInterp(interp) {}
    ~TInterpreterWorker() { Join(); }
    TInterpreterWorker(const TInterpreterWorker&) = delete;
    TInterpreterWorker& operator=(const TInterpreterWorker&) = delete;

    // Waits for a job still running, marks the interpreter busy and runs job
    // on a new thread; the interpreter is busy until the job returns.
    void Start(std::function<void()> job);
    // Waits until no job runs.
    void Join();

private:
    TGCodeInterpreterNew& fInterp;
    std::mutex fLock;
    std::thread fThread;
};

} // namespace diz
