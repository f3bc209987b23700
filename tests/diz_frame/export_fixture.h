// Puts a system object built from recording parts behind the exports, or
// none at all, and drops it after each test.
#pragma once

#include <gtest/gtest.h>

#include "test_doubles.h"

namespace diz::test {

class ExportTest : public ::testing::Test {
protected:
    void SetUp() override { ReplaceCNCSystemForTests(nullptr); }
    void TearDown() override { ReplaceCNCSystemForTests(nullptr); }

    // Installs the recorded system as the global one (as DIZInit would).
    TCNCSystem& Install() {
        system = rec.system.get();
        ReplaceCNCSystemForTests(std::move(rec.system));
        return *system;
    }

    // Connects a simulated controller of the given kind through the export.
    TSimController& ConnectSim(int kind = 3) {
        EXPECT_EQ(DIZConnectToHardware(kind, 0), 0);
        return *rec.controller;
    }

    TRecordedSystem rec;
    TCNCSystem* system = nullptr;
};

} // namespace diz::test
