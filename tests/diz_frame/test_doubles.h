// Stand-ins for the parts around the system object: a simulated controller
// driver and recording interpreter, canonical layer and tool library.
#pragma once

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "diz/api/cnc_system.h"
#include "diz/api/system_parts.h"
#include "diz/core/controller_driver.h"

namespace diz::test {

// Simulated controller driver whose public fields choose what Connect and GetStatus return and
// record what the system sent, so a test can both steer it and inspect it afterwards.
class TSimController : public TControllerDriver {
public:
    // Every call is counted, refused ones too. A Connect while the view is already open returns 8
    // and leaves lastConnectId alone. Otherwise the view opens only when connectResult is 0, and
    // that value is returned, so a non-zero connectResult gives a failed connect with IsOpen still
    // false.
    int Connect(int id, int) override {
        ++connects;
        if (view.IsOpen) return 8;
        lastConnectId = id;
        view.IsOpen = connectResult == 0;
        return connectResult;
    }
    void Disconnect() override { view.IsOpen = false; }
    // The poll is counted before the throw check, so statusPolls includes a poll that raised the
    // runtime_error.
    int GetStatus(bool) override {
        ++statusPolls;
        if (throwOnStatus) throw std::runtime_error("USB read failed");
        return statusResult;
    }
    // Only the destination number is kept, in fDestBuffer; the other arguments are ignored and the
    // call always returns 0. CloseBuffer puts it back to 0.
    int ChangeDestBuffer(int dest, int, const std::string&) override {
        fDestBuffer = dest;
        return 0;
    }
    int CloseBuffer() override {
        fDestBuffer = 0;
        return 0;
    }
    void SetID(int k) override { kind = k; }
    int ID() const override { return kind; }
    TControllerStatusView StatusView() const override { return view; }
    // Keeps the nine step counts from the last call in synced, replacing the earlier ones.
    void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>& steps) override {
        synced = steps;
    }
    // Copies all 64 bytes of the last raw command into raw, replacing any command sent before it.
    void SendRawCommandDirect(const uint8_t (&com)[64]) override { raw.assign(com, com + 64); }
    void SetDesc9(std::string d) { fDesc9 = std::move(d); }

    // StatusView returns a copy of this, so tests change IsOpen, IsWaitingFor or Positions here
    // between calls.
    TControllerStatusView view;
    int kind = 0;
    int connectResult = 0;
    int statusResult = 0;
    bool throwOnStatus = false;
    int connects = 0;
    int statusPolls = 0;
    int lastConnectId = 0;
    std::array<int32_t, 9> synced{};
    std::vector<uint8_t> raw;
};

// One recorded SET_BASE_FREQUENCIES call, with its four numbers in call order.
struct TBaseFrequencies {
    int period, frequency, stepInverted, pwmInverted;
    TNMLid id;
};

// Canonical layer that records each call in public fields instead of acting on it.
class TRecordingCanonical : public TCanonicalPort {
public:
    void SetPlanner(TNMLPostProcessor* p) override { planner = p; }
    void Reset() override { ++resets; }
    void ClearExtents() override { extents = {}; }
    TMachineExtents CutExtents() const override { return extents; }
    void SyncWithHardware(const THardwareStatusStructure&) override { ++syncs; }
    TNMLPos GetEndpointWithOffsets() const override { return endpoint; }
    // Lengths are divided by unitFactor, so the default 1.0 passes them through; with 25.4, for
    // example, 50.8 becomes 2.
    double TO_EXT_LEN(double mm) const override { return mm / unitFactor; }
    void SET_WORKING_DIRECTORY(const std::string& dir) override { workingDirectory = dir; }
    void SET_BASE_FREQUENCIES(int a, int b, int c, int d, const TNMLid& id) override {
        baseFrequencies.push_back({a, b, c, d, id});
    }
    void ESTOP(const TNMLid& id) override { estops.push_back(id); }
    void RESET_ESTOP_PIN(const TNMLid& id) override { estopResets.push_back(id); }
    void SetSoftLimitStyle(int style) override { softLimitStyle = style; }
    std::string Error() const override { return error; }
    // For an n outside messages it returns false and leaves text untouched; otherwise it copies
    // messages[n].
    bool ProgramMessage(int n, std::string& text) const override {
        if (n < 0 || n >= static_cast<int>(messages.size())) return false;
        text = messages[static_cast<size_t>(n)];
        return true;
    }
    // axis indexes the nine-entry arrays without a check, so callers must keep it in 0..8.
    int GetCurrentAxisBacklash(int, int axis) const override {
        return currentBacklash[static_cast<size_t>(axis)];
    }
    int GetRunningAxisBacklash(int, int axis) const override {
        return runningBacklash[static_cast<size_t>(axis)];
    }
    TCanonicalStatus InterpStatus() const override { return status; }

    TNMLPostProcessor* planner = nullptr;
    int resets = 0;
    int syncs = 0;
    TMachineExtents extents;
    TNMLPos endpoint;
    double unitFactor = 1.0;
    std::string workingDirectory;
    std::vector<TBaseFrequencies> baseFrequencies;
    std::vector<TNMLid> estops, estopResets;
    int softLimitStyle = 0;
    std::string error;
    std::vector<std::string> messages;
    std::array<int, 9> currentBacklash{}, runningBacklash{};
    TCanonicalStatus status;
};

// Interpreter port that counts init and sync calls and keeps the coordinate flags and e-stop state
// it was given.
class TRecordingInterpreter : public TInterpreterPort {
public:
    int rs274ngc_init() override { return ++inits, 0; }
    void Sync() override { ++syncs; }
    int rs274ngc_Set_Coordinates(int flags, const TNMLPos&) override { return coordinateFlags = flags, 0; }
    bool IsBusy() const override { return busy; }
    void SetIsInEStop(bool on) override { estop = on; }
    // Any tool number yields a used tool of diameter 6 whose comment starts with 'x' and whose ID
    // echoes the number asked for.
    TCNCTool rs274ngc_GetTool(int num) override {
        TCNCTool t{};
        t.ID = num;
        t.Used = 1;
        t.Diameter = 6;
        t.Comment[0] = u'x';
        return t;
    }
    // The path is ignored; the result is whatever toolTableResult holds.
    int rs274ngc_read_tool_table(const std::string&) override { return toolTableResult; }
    int rs274ngc_SetMaxTooling(int, int) override { return 0; }

    int inits = 0, syncs = 0, coordinateFlags = 0;
    bool busy = false, estop = false;
    int toolTableResult = 0;
};

// ToolInSlot goes through at, so a slot outside tools throws std::out_of_range.
class TFakeToolLibrary : public TToolLibraryPort {
public:
    int ToolCount() const override { return static_cast<int>(tools.size()); }
    TCNCTool ToolInSlot(int slot) const override { return tools.at(static_cast<size_t>(slot)); }
    TSpindleLimits CurrentSpindleLimits() const override { return spindle; }
    int SaveToFile(const std::string&) override { return 0; }

    std::vector<TCNCTool> tools;
    TSpindleLimits spindle;
};

// A system object built from the recording parts, with handles on them.
struct TRecordedSystem {
    // Non-owning pointers into parts that system owns once built; they stay valid only while
    // system lives.
    TRecordingCanonical* canonical = nullptr;
    TRecordingInterpreter* interpreter = nullptr;
    TFakeToolLibrary* tools = nullptr;
    // Overwritten by the factory each time the system makes a controller, so it points at the
    // newest one.
    TSimController* controller = nullptr; // set once connected
    std::unique_ptr<TCNCSystem> system;

    // The raw pointers are taken before the unique_ptrs move into parts, because after the move
    // those unique_ptrs are empty.
    TRecordedSystem() {
        TSystemParts parts;
        auto c = std::make_unique<TRecordingCanonical>();
        auto i = std::make_unique<TRecordingInterpreter>();
        auto t = std::make_unique<TFakeToolLibrary>();
        canonical = c.get();
        interpreter = i.get();
        tools = t.get();
        parts.Canonical = std::move(c);
        parts.Interpreter = std::move(i);
        parts.ToolLibrary = std::move(t);
        system = std::make_unique<TCNCSystem>(std::move(parts));
        // The factory captures this, so the TRecordedSystem must stay at its address for as long
        // as system may call it.
        system->SetControllerFactory([this](int) {
            auto sim = std::make_unique<TSimController>();
            controller = sim.get();
            return sim;
        });
    }
};

} // namespace diz::test
