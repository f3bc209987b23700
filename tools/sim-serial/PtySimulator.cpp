/*
 * Serves a TSimController over a pseudo-terminal. Start opens a raw pty pair and spawns Run, which
 * polls the master, feeds the bytes it reads to the controller under fMutex, queues the timed
 * replies and writes those that are due. Received and WithController take the same mutex, so test
 * code sees the controller only between feeds. Traffic counts are published after each pass for
 * waiters on TSimTraffic. Stop ends the loop normally, while Vanish or the controller's vanish
 * options make Run close both ends itself.
 */
#include "PtySimulator.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <fcntl.h>
#include <optional>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

TPtySimulator::TPtySimulator(TSimOptions options) : fController(std::move(options)) {}

TPtySimulator::~TPtySimulator() {
    Stop();
}

bool TPtySimulator::Start(std::string& error) {
    char name[256] = {};
    termios raw{};
    cfmakeraw(&raw);
    raw.c_cflag |= CLOCAL | CREAD;
    // With cfmakeraw the line discipline neither echoes nor translates bytes, so the controller
    // sees exactly what clients write. CLOCAL makes the port ignore modem control lines.
    if (openpty(&fMaster, &fSlave, name, &raw, nullptr) != 0) {
        error = std::string("openpty: ") + std::strerror(errno);
        return false;
    }
    // Non-blocking, so a full client buffer gives EAGAIN in Run's write loop instead of stalling
    // the thread, which must keep checking fStop and fVanish.
    fcntl(fMaster, F_SETFL, fcntl(fMaster, F_GETFL) | O_NONBLOCK);
    fcntl(fMaster, F_SETFD, FD_CLOEXEC);
    // The slave stays open here so the master never sees a hang-up while
    // clients open and close the device.
    fcntl(fSlave, F_SETFD, FD_CLOEXEC);
    fSlavePath = name;
    fRunning = true;
    // fRunning is set before the thread exists, so Running() is already true when Start returns.
    fThread = std::thread([this] { Run(); });
    return true;
}

void TPtySimulator::Stop() {
    fStop = true;
    // The loop sees fStop within one poll timeout of at most 5 ms. CloseAll runs only after the
    // join, so Run never touches a closed descriptor.
    if (fThread.joinable()) fThread.join();
    CloseAll();
}

void TPtySimulator::Vanish() {
    fVanish = true;
    if (fThread.joinable()) fThread.join();
    CloseAll();
}

void TPtySimulator::CloseAll() {
    // Run may already have closed both ends and set them to -1 on a vanish, so the checks keep
    // Stop, Vanish and the destructor from closing them twice.
    if (fMaster >= 0) ::close(fMaster);
    if (fSlave >= 0) ::close(fSlave);
    fMaster = fSlave = -1;
    fRunning = false;
}

std::string TPtySimulator::Received() {
    std::lock_guard<std::mutex> lock(fMutex);
    return fController.Received();
}

void TPtySimulator::WithController(const std::function<void(TSimController&)>& f) {
    std::lock_guard<std::mutex> lock(fMutex);
    f(fController);
}

void TPtySimulator::Publish(std::uint64_t in, std::uint64_t out, bool ended) {
    // An empty pass returns without locking or notifying, so idle 5 ms poll cycles do not wake
    // waiters.
    if (in == 0 && out == 0 && !ended) return;
    {
        std::lock_guard<std::mutex> lock(fTraffic->Mutex);
        fTraffic->BytesIn += in;
        fTraffic->BytesOut += out;
        fTraffic->Ended = fTraffic->Ended || ended;
    }
    fTraffic->Changed.notify_all();
}

void TPtySimulator::Run() {
    using clock = std::chrono::steady_clock;
    struct Due {
        clock::time_point At;
        std::string Bytes;
    };
    std::deque<Due> queue;
    std::optional<clock::time_point> answeredAt;

    while (!fStop && !fVanish) {
        // The poll waits at most 5 ms, and less when a queued reply falls due sooner. A reply due
        // in 3 ms gives 3, and one already late gives 0.
        int timeout = 5;
        if (!queue.empty()) {
            const auto wait =
                std::chrono::duration_cast<std::chrono::milliseconds>(queue.front().At - clock::now());
            timeout = std::max<int>(0, std::min<int>(timeout, int(wait.count())));
        }
        pollfd p{fMaster, POLLIN, 0};
        const int rc = poll(&p, 1, timeout);
        std::uint64_t taken = 0;
        if (rc > 0 && (p.revents & POLLIN)) {
            char buf[512];
            const ssize_t n = ::read(fMaster, buf, sizeof buf);
            if (n > 0) {
                taken = std::uint64_t(n);
                std::vector<TSimReply> replies;
                bool vanished = false;
                {
                    std::lock_guard<std::mutex> lock(fMutex);
                    replies = fController.Feed(std::string(buf, std::size_t(n)));
                    vanished = fController.Vanished();
                }
                if (vanished) break;
                // Replies are spaced from the later of now and the last queued reply, so delays
                // add up in order. With a reply queued for now+10 ms and new replies of 0 and 1
                // ms, the new ones go out at now+10 and now+11.
                auto at = std::max(clock::now(), queue.empty() ? clock::now() : queue.back().At);
                for (auto& r : replies) {
                    at += std::chrono::milliseconds(r.DelayMs);
                    queue.push_back({at, r.Bytes});
                }
            }
        }
        // Everything due goes out in one write, as a controller's reply
        // lines arrive together.
        std::string bytes;
        while (!queue.empty() && queue.front().At <= clock::now()) {
            bytes += queue.front().Bytes;
            queue.pop_front();
        }
        std::size_t done = 0;
        std::size_t published = 0;
        while (done < bytes.size() && !fStop && !fVanish) {
            const ssize_t w = ::write(fMaster, bytes.data() + done, bytes.size() - done);
            if (w > 0) {
                done += std::size_t(w);
            } else if (w < 0 && errno == EAGAIN) {
                // The client must read before more fits: tell it what is there.
                Publish(taken, done - published, false);
                // Zeroing taken and moving published makes each byte count once across the partial
                // publishes and the final one.
                taken = 0;
                published = done;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            } else {
                break;
            }
        }
        Publish(taken, done - published, false);
        // Gone a moment after the last answer went out, so the client has
        // read it and the next write is the first to fail.
        bool vanishDue = false;
        if (queue.empty()) {
            std::lock_guard<std::mutex> lock(fMutex);
            vanishDue = fController.VanishWhenAnswered();
        }
        // The vanish timer restarts whenever the flag is false or replies are still queued, so the
        // 200 ms only starts once every answer has been written.
        if (!vanishDue) {
            answeredAt.reset();
        } else if (!answeredAt) {
            answeredAt = clock::now();
        } else if (clock::now() - *answeredAt > std::chrono::milliseconds(200)) {
            fVanish = true;
            break;
        }
    }
    // A plain stop leaves the descriptors to CloseAll. A vanish closes them here before Ended is
    // published, so a waiter that sees Ended finds the port already gone.
    if (fVanish || fController.Vanished()) {
        // Closing both ends makes every later read or write of a client fail.
        if (fMaster >= 0) ::close(fMaster);
        if (fSlave >= 0) ::close(fSlave);
        fMaster = fSlave = -1;
    }
    fRunning = false;
    Publish(0, 0, true);
}
