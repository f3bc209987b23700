#pragma once
// Runs a simulated controller on the master side of a pseudo-terminal, in a
// thread of its own. Clients open SlavePath() like any serial device.

#include "SimController.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

// Bytes that crossed the line, published once the simulator has taken a
// piece of input and written the answers due at once, so a test can wait
// for the answer to what it sent instead of guessing how long that takes.
// Kept apart from the simulator so a port that outlives it can still look.
struct TSimTraffic {
    std::mutex Mutex;
    std::condition_variable Changed;
    std::uint64_t BytesIn = 0;  // read from clients
    std::uint64_t BytesOut = 0; // written to clients
    bool Ended = false;         // the simulator thread has stopped
};

class TPtySimulator {
public:
    explicit TPtySimulator(TSimOptions options = {});
    ~TPtySimulator();
    TPtySimulator(const TPtySimulator&) = delete;
    TPtySimulator& operator=(const TPtySimulator&) = delete;

    bool Start(std::string& error);
    void Stop();
    // Makes the port disappear now, as if the device were unplugged.
    void Vanish();
    bool Running() const { return fRunning; }
    const std::string& SlavePath() const { return fSlavePath; }

    // Every byte the controller received so far.
    std::string Received();
    std::shared_ptr<TSimTraffic> Traffic() const { return fTraffic; }
    // Runs f on the controller while the simulator thread waits.
    void WithController(const std::function<void(TSimController&)>& f);

private:
    void Run();
    void CloseAll();

    void Publish(std::uint64_t in, std::uint64_t out, bool ended);

    TSimController fController;
    std::shared_ptr<TSimTraffic> fTraffic = std::make_shared<TSimTraffic>();
    std::mutex fMutex;
    std::thread fThread;
    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStop{false};
    std::atomic<bool> fVanish{false};
    int fMaster = -1;
    int fSlave = -1;
    std::string fSlavePath;
};
