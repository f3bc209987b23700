#include "diz/api/interpreter_worker.h"

#include "diz/interp/gcode_interpreter.h"

namespace diz {

void TInterpreterWorker::Start(std::function<void()> job, TView view) {
    std::lock_guard<std::mutex> guard(fLock);
    if (fThread.joinable()) fThread.join();
    {
        std::lock_guard<std::mutex> state(fStateLock);
        fJobRunning = true;
        fView = std::move(view);
    }
    // Busy before the thread exists, so a caller polling the flag never sees
    // a gap between the call and the worker's start.
    fInterp.EnterBusy();
    auto finished = [this] {
        {
            std::lock_guard<std::mutex> state(fStateLock);
            fJobRunning = false;
        }
        fInterp.LeaveBusy();
    };
    try {
        fThread = std::thread([job = std::move(job), finished] {
            try {
                job();
            } catch (...) {
                // A worker's result is dropped; so is its failure.
            }
            finished();
        });
    } catch (...) {
        finished();
        throw;
    }
}

void TInterpreterWorker::Join() {
    std::lock_guard<std::mutex> guard(fLock);
    if (fThread.joinable()) fThread.join();
}

bool TInterpreterWorker::ReadQuiet(const std::function<void()>& read, TView& view) {
    std::lock_guard<std::mutex> state(fStateLock);
    if (fJobRunning) {
        view = fView;
        return false;
    }
    read();
    return true;
}

} // namespace diz
