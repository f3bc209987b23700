#include "diz/api/interpreter_worker.h"

#include <algorithm>
#include <stdexcept>

#include "diz/interp/gcode_interpreter.h"

namespace diz {

TInterpreterWorker::TUse& TInterpreterWorker::TUse::operator=(TUse&& other) noexcept {
    if (this != &other) {
        if (fWorker) fWorker->Release(false);
        fWorker = other.fWorker;
        fOwns = other.fOwns;
        other.fWorker = nullptr;
        other.fOwns = false;
    }
    return *this;
}

TInterpreterWorker::TUse::~TUse() {
    if (fWorker) fWorker->Release(false);
}

TInterpreterWorker::TUse TInterpreterWorker::Use() {
    std::unique_lock<std::mutex> state(fStateLock);
    TUse use;
    use.fOwns = true;
    if (fHeld && fHolder == std::this_thread::get_id()) return use;
    fFree.wait(state, [this] { return !fHeld; });
    fHeld = true;
    fHolder = std::this_thread::get_id();
    use.fWorker = this;
    return use;
}

TInterpreterWorker::TUse TInterpreterWorker::UseUnlessJobRuns() {
    std::unique_lock<std::mutex> state(fStateLock);
    TUse use;
    if (fHeld && fHolder == std::this_thread::get_id()) {
        use.fOwns = true;
        return use;
    }
    fFree.wait(state, [this] { return !fHeld || fJobRunning; });
    if (fJobRunning) return use;
    fHeld = true;
    fHolder = std::this_thread::get_id();
    use.fOwns = true;
    use.fWorker = this;
    return use;
}

TInterpreterWorker::TUse TInterpreterWorker::UseOrLeave(const void* key, std::function<void()> task) {
    std::lock_guard<std::mutex> state(fStateLock);
    TUse use;
    if (fHeld && fHolder == std::this_thread::get_id()) {
        use.fOwns = true;
        return use;
    }
    if (fHeld) {
        const bool waiting =
            std::any_of(fLeft.begin(), fLeft.end(), [key](const auto& left) { return left.first == key; });
        if (!waiting) fLeft.emplace_back(key, std::move(task));
        return use;
    }
    fHeld = true;
    fHolder = std::this_thread::get_id();
    use.fOwns = true;
    use.fWorker = this;
    return use;
}

void TInterpreterWorker::Release(bool job) {
    for (;;) {
        std::vector<std::pair<const void*, std::function<void()>>> tasks;
        {
            std::lock_guard<std::mutex> state(fStateLock);
            if (fLeft.empty()) {
                fHeld = false;
                fHolder = std::thread::id();
                if (job) {
                    fJobRunning = false;
                    // Not busy before the next user can take the interpreter.
                    fInterp.LeaveBusy();
                }
                fFree.notify_all();
                return;
            }
            tasks.swap(fLeft);
        }
        for (auto& task : tasks) {
            try {
                task.second();
            } catch (...) {
                // Left work has no caller to report to.
            }
        }
    }
}

void TInterpreterWorker::Start(TUse& use, std::function<void()> job, TView view) {
    if (use.fWorker != this) throw std::logic_error("a job needs the interpreter to itself");
    std::lock_guard<std::mutex> guard(fThreadLock);
    // The previous job has let go (use holds the interpreter), so this is quick.
    if (fThread.joinable()) fThread.join();
    {
        std::lock_guard<std::mutex> state(fStateLock);
        fJobRunning = true;
        fView = std::move(view);
        // Neither the starting thread nor any other may take it as its own.
        fHolder = std::thread::id();
        // Callers waiting to move the machine refuse now.
        fFree.notify_all();
    }
    // Busy before the thread exists, so a caller polling the flag never sees
    // a gap between the call and the worker's start.
    fInterp.EnterBusy();
    use.fWorker = nullptr;
    use.fOwns = false;
    try {
        fThread = std::thread([this, job = std::move(job)] {
            {
                std::lock_guard<std::mutex> state(fStateLock);
                fHolder = std::this_thread::get_id();
            }
            try {
                job();
            } catch (...) {
                // A worker's result is dropped; so is its failure.
            }
            Release(true);
        });
    } catch (...) {
        Release(true);
        throw;
    }
}

void TInterpreterWorker::Join() {
    {
        std::unique_lock<std::mutex> state(fStateLock);
        fFree.wait(state, [this] { return !fJobRunning; });
    }
    std::lock_guard<std::mutex> guard(fThreadLock);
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
