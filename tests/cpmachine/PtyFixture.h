#pragma once
// Starts the simulated controller on a pseudo-terminal and points the port
// search at it.

#include "../common/PatientSerialLine.h"
#include "PtySimulator.h"

#include <gtest/gtest.h>

#include <cstdlib>

class PtyFixture : public ::testing::Test {
protected:
    void StartSim(TSimOptions options = {}) {
        sim = std::make_unique<TPtySimulator>(options);
        std::string error;
        ASSERT_TRUE(sim->Start(error)) << error;
        setenv("MILLORA_SERIAL_PORTS", sim->SlavePath().c_str(), 1);
    }
    void TearDown() override {
        if (sim) sim->Stop();
        unsetenv("MILLORA_SERIAL_PORTS");
    }
    // The line a port under test uses to reach the simulator.
    std::unique_ptr<TSerialLine> SimLine() const {
        if (!sim) return MakeTermiosSerialLine();
        return std::make_unique<TPatientSerialLine>(sim->Traffic());
    }
    // Waits on the real clock so that slow (sanitizer) builds still get
    // every reply; the protocol's own pacing stays as it is.
    template <class Port> static void Relax(Port& port) {
        port.ReadInterval = 5;
        port.ReadTimeoutMax = 15;
    }

    std::unique_ptr<TPtySimulator> sim;
};
