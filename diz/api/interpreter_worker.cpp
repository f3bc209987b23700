#include "diz/api/interpreter_worker.h"

#include "diz/interp/gcode_interpreter.h"

namespace diz {

void TInterpreterWorker::Start(std::function<void()> job) {
    std::lock_guard<std::mutex> guard(fLock);
    if (fThread.joinable()) fThread.join();
    // Busy before the thread exists, so a caller polling the flag never sees
    // a gap between the call and the worker's start.
    fInterp.EnterBusy();
    try {
        fThread = std::thread([this, job = std::move(job)] {
            try {
                job();
            } catch (...) {
                // A worker's result is dropped; so is its failure.
            }
            fInterp.LeaveBusy();
        });
    } catch (...) {
        fInterp.LeaveBusy();
        throw;
    }
}

void TInterpreterWorker::Join() {
    std::lock_guard<std::mutex> guard(fLock);
    if (fThread.joinable()) fThread.join();
}

} // namespace diz
