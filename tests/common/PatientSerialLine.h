#pragma once
// A serial line to the pseudo-terminal simulator that hands the port every
// answer the simulator gave at once to what was sent, however long a busy
// machine keeps the simulator thread from running. The port's own timeouts
// stay as they are; only the simulator's scheduling is taken out of the
// picture. Reads with nothing owed (draining, silent or delayed answers)
// behave exactly as on the real line.

#include "PtySimulator.h"
#include "platform/serial/SerialLine.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class TPatientSerialLine : public TSerialLine {
public:
    static constexpr std::chrono::seconds Patience{10};

    TPatientSerialLine(std::shared_ptr<TSimTraffic> traffic,
                       std::unique_ptr<TSerialLine> line = MakeTermiosSerialLine())
        : fLine(std::move(line)), fTraffic(std::move(traffic)) {}

    std::vector<std::string> ListPorts() override { return fLine->ListPorts(); }
    TPortProbe Probe(const std::string& path) override { return fLine->Probe(path); }
    bool Open(const std::string& path, std::string& error) override {
        const bool ok = fLine->Open(path, error);
        // Whatever was answered before belongs to an earlier opening.
        std::lock_guard<std::mutex> lock(fTraffic->Mutex);
        fTaken = fTraffic->BytesOut;
        fSent = fTraffic->BytesIn;
        return ok;
    }
    bool Configure(const TSerialLineSettings& settings, std::string& error) override {
        return fLine->Configure(settings, error);
    }
    bool IsOpen() const override { return fLine->IsOpen(); }
    bool Gone() const override { return fLine->Gone(); }
    bool Close() override { return fLine->Close(); }

    long Write(const std::uint8_t* data, std::size_t size, std::string& error) override {
        const long n = fLine->Write(data, size, error);
        if (n > 0) fSent += std::uint64_t(n);
        return n;
    }

    long Read(std::uint8_t* buffer, std::size_t capacity, std::string& error) override {
        const auto deadline = std::chrono::steady_clock::now() + Patience;
        std::uint64_t owed = fTaken;
        {
            std::unique_lock<std::mutex> lock(fTraffic->Mutex);
            fTraffic->Changed.wait_until(lock, deadline,
                                         [&] { return fTraffic->Ended || fTraffic->BytesIn >= fSent; });
            owed = fTraffic->BytesOut;
        }
        long got = 0;
        do {
            const long n = fLine->Read(buffer + got, capacity - std::size_t(got), error);
            if (n < 0) {
                if (got > 0) break;
                return n;
            }
            got += n;
        } while (fTaken + std::uint64_t(got) < owed && std::size_t(got) < capacity &&
                 std::chrono::steady_clock::now() < deadline);
        fTaken += std::uint64_t(got);
        return got;
    }

private:
    std::unique_ptr<TSerialLine> fLine;
    std::shared_ptr<TSimTraffic> fTraffic;
    std::uint64_t fSent = 0;
    std::uint64_t fTaken = 0;
};
