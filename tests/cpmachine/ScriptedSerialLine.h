/*
 * Implements TSerialLine over a State record that the test owns and inspects. Port listing and
 * probing come from Ports and Probes, each Read takes one scripted chunk from Reads, and
 * successful writes are added to Written. The line holds only a reference, so the State must
 * outlive it.
 */
#pragma once
// A serial line whose reads come from a script and whose writes are kept,
// for exchanges that must be exact (split replies, failing writes).

#include "platform/serial/SerialLine.h"

#include <deque>
#include <map>
#include <string>
#include <vector>

class TScriptedSerialLine : public TSerialLine {
public:
    struct State {
        std::vector<std::string> Ports{"/dev/ttyACM0"};
        std::map<std::string, TPortProbe> Probes;
        std::deque<std::string> Reads; // one per Read call; "!" fails the read
        std::string Written;
        std::vector<std::uint32_t> Rates; // rates configured, in order
        int WriteFailures = 0;            // writes that fail before one succeeds
        bool Open = false;
        bool Gone = false;
    };
    explicit TScriptedSerialLine(State& state) : s(state) {}

    std::vector<std::string> ListPorts() override { return s.Ports; }
    TPortProbe Probe(const std::string& path) override {
        auto it = s.Probes.find(path);
        // Paths without an entry probe as Available.
        return it == s.Probes.end() ? TPortProbe::Available : it->second;
    }
    bool Open(const std::string& path, std::string& error) override {
        // Any probe result other than Available fails the open with the same message.
        if (Probe(path) != TPortProbe::Available) {
            error = "open: busy";
            return false;
        }
        s.Open = true;
        s.Gone = false;
        return true;
    }
    bool Configure(const TSerialLineSettings& settings, std::string&) override {
        s.Rates.push_back(settings.BaudRate);
        return true;
    }
    bool IsOpen() const override { return s.Open; }
    bool Gone() const override { return s.Gone; }
    bool Close() override {
        s.Open = false;
        return true;
    }
    long Write(const std::uint8_t* data, std::size_t size, std::string& error) override {
        if (s.WriteFailures > 0) {
            --s.WriteFailures;
            error = "write: Input/output error";
            // The line reports Gone while more than 100 failures remain: with 1000 queued, the
            // first failure sets it, and with 6 it stays false.
            s.Gone = s.WriteFailures > 100;
            return -1;
        }
        s.Written.append(reinterpret_cast<const char*>(data), size);
        return long(size);
    }
    long Read(std::uint8_t* buffer, std::size_t capacity, std::string& error) override {
        // An empty script reads as silence and returns 0 bytes.
        if (s.Reads.empty()) return 0;
        std::string next = s.Reads.front();
        s.Reads.pop_front();
        if (next == "!") {
            error = "read: device disconnected";
            return -1;
        }
        // A chunk larger than the buffer is split, and the rest goes back to the front to be
        // returned by the next Read.
        if (next.size() > capacity) {
            s.Reads.push_front(next.substr(capacity));
            next.resize(capacity);
        }
        std::copy(next.begin(), next.end(), buffer);
        return long(next.size());
    }

private:
    State& s;
};
