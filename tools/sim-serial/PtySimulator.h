#pragma once
// Runs a simulated controller on the master side of a pseudo-terminal, in a
// thread of its own. Clients open SlavePath() like any serial device.

#include "SimController.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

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
    // Runs f on the controller while the simulator thread waits.
    void WithController(const std::function<void(TSimController&)>& f);

private:
    void Run();
    void CloseAll();

    TSimController fController;
    std::mutex fMutex;
    std::thread fThread;
    std::atomic<bool> fRunning{false};
    std::atomic<bool> fStop{false};
    std::atomic<bool> fVanish{false};
    int fMaster = -1;
    int fSlave = -1;
    std::string fSlavePath;
};
