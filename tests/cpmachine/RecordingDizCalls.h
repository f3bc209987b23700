/*
 * Fakes the TDizCalls motion interface for tests. Each override writes its call as text such as
 * "Pause(1)" and adds it to calls through result. It returns a code taken first from that name's
 * queue in results, then from always, and otherwise 0. Status reads copy the public status and
 * interp records out, after onStatus has had a chance to change status, and connect or disconnect
 * calls change status.IsConnected only when they succeed. Pointer arguments are recorded as "*";
 * only the move call keeps its target values, in lastTarget.
 */
#pragma once
// A stand-in for the motion library that records every call with its
// arguments and answers from scripted result codes and a status record.

#include "controlpanel/machine/DizCalls.h"

#include <deque>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace cptest {

class RecordingDizCalls : public TDizCalls {
public:
    // Every recorded call in order, for example "SetSpindleSpeed(1500,0)" or "Init()";
    // LastGCodeErrorString is added too, but without a result lookup.
    std::vector<std::string> calls;
    // Results of the next calls of one name, in order; 0 once used up.
    std::map<std::string, std::deque<int>> results;
    // Result of every call of one name once its queue is empty.
    std::map<std::string, int> always;
    // Returned by every hardware status read; tests set fields here to script what the controller
    // reports.
    THardwareStatusStructure status{};
    // Copied out by GetInterpreterStatus.
    TInterpStatusStructure interp{};
    // Returned unchanged by LastGCodeErrorString.
    std::u16string errorText;
    // The nine doubles of the last linear move target, copied from the caller's array.
    std::vector<double> lastTarget;
    // Runs before each status read, so a test can move the controller on.
    std::function<void(THardwareStatusStructure&)> onStatus;
    // Runs after each call is recorded, with the call's text.
    std::function<void(const std::string&)> onCall;

    // Calls whose name starts with prefix, in order.
    std::vector<std::string> named(const std::string& prefix) const {
        // rfind at position 0 can only match at the start, so this is a prefix test: "Continue"
        // picks both "Continue()" and "ContinueFromWait()", and an empty prefix returns every
        // call.
        std::vector<std::string> out;
        for (const auto& c : calls)
            if (c.rfind(prefix, 0) == 0) out.push_back(c);
        return out;
    }
    std::vector<std::string> without(const std::vector<std::string>& skipped) const {
        // Keeps the calls that start with none of the skipped prefixes; an empty list keeps them
        // all, and skipping {"GetHardwareStatus"} hides the status polling.
        std::vector<std::string> out;
        for (const auto& c : calls) {
            bool skip = false;
            for (const auto& s : skipped)
                skip = skip || c.rfind(s, 0) == 0;
            if (!skip) out.push_back(c);
        }
        return out;
    }

    int32_t Init() override {
        // Every override follows this shape: record builds the text, and result stores it and
        // picks the code.
        const int code = result("Init", {record("Init")});
        return code;
    }

    int32_t SetTrajectoryPlanner(int32_t id, int32_t options) override {
        const int code =
            result("SetTrajectoryPlanner",
                   {record("SetTrajectoryPlanner", std::to_string(id), std::to_string(options))});
        return code;
    }

    int32_t ToolLibrarySetMaxTools(int32_t tools, int32_t spindles) override {
        const int code =
            result("ToolLibrarySetMaxTools",
                   {record("ToolLibrarySetMaxTools", std::to_string(tools), std::to_string(spindles))});
        return code;
    }

    int32_t InitInterpreter() override {
        const int code = result("InitInterpreter", {record("InitInterpreter")});
        return code;
    }

    int32_t GetInterpreterStatus(TInterpStatusStructure* out) override {
        // The out pointer is filled after the call is recorded, whatever code is returned.
        const int code = result("GetInterpreterStatus", {record("GetInterpreterStatus", std::string("*"))});
        *out = interp;
        return code;
    }

    int32_t ApiInit(const TConfigurationStructure* config) override {
        // The configuration is neither read nor stored; only the call is recorded.
        const int code = result("ApiInit", {record("ApiInit", std::string("*"))});
        return code;
    }

    int32_t GetConfiguration(TConfigurationStructure* config) override {
        // Leaves *config untouched, so the caller keeps whatever it held.
        const int code = result("GetConfiguration", {record("GetConfiguration", std::string("*"))});
        return code;
    }

    int32_t WorkingDirectory(const std::u16string& path) override {
        // Text narrows each UTF-16 unit to one char, so the path is recorded as plain bytes.
        const int code = result("WorkingDirectory", {record("WorkingDirectory", Text(path))});
        return code;
    }

    int32_t SetAxisCoordinatesMM(double x, double y, double z, double a, double b, double c, uint8_t mask,
                                 int32_t options) override {
        // Num writes each coordinate with default stream formatting, so 0.5 shows as "0.5" and 12
        // as "12".
        const int code = result("SetAxisCoordinatesMM",
                                {record("SetAxisCoordinatesMM", Num(x), Num(y), Num(z), Num(a), Num(b),
                                        Num(c), std::to_string(mask), std::to_string(options))});
        return code;
    }

    int32_t SetAxisCoordinatesUVW(double u, double v, double w, int32_t mask, int32_t options) override {
        const int code =
            result("SetAxisCoordinatesUVW", {record("SetAxisCoordinatesUVW", Num(u), Num(v), Num(w),
                                                    std::to_string(mask), std::to_string(options))});
        return code;
    }

    int32_t ConnectToHardware(int32_t kind, int32_t options) override {
        const int code = result("ConnectToHardware",
                                {record("ConnectToHardware", std::to_string(kind), std::to_string(options))});
        // Only a zero code marks the controller as connected, so a scripted failure leaves
        // IsConnected as it was.
        if (code == 0) status.IsConnected = 1;
        return code;
    }

    int32_t DisconnectFromHardware() override {
        const int code = result("DisconnectFromHardware", {record("DisconnectFromHardware")});
        // The same holds here: the flag is cleared only on success.
        if (code == 0) status.IsConnected = 0;
        return code;
    }

    int32_t SetBaseFrequencies(int32_t period, int32_t pwm, int32_t stepInvert, int32_t pwmInvert) override {
        const int code = result("SetBaseFrequencies",
                                {record("SetBaseFrequencies", std::to_string(period), std::to_string(pwm),
                                        std::to_string(stepInvert), std::to_string(pwmInvert))});
        return code;
    }

    int32_t SetSpindleSpeed(double speed, int32_t options) override {
        const int code =
            result("SetSpindleSpeed", {record("SetSpindleSpeed", Num(speed), std::to_string(options))});
        return code;
    }

    int32_t GetHardwareStatus(THardwareStatusStructure* out) override {
        const int code = result("GetHardwareStatus", {record("GetHardwareStatus", std::string("*"))});
        // onStatus works on the stored record before the copy, so its changes last and show up in
        // this read and every later one.
        if (onStatus) onStatus(this->status);
        *out = this->status;
        return code;
    }

    int32_t GetSpecificHardwareStatus(THardwareStatusStructure* out) override {
        const int code =
            result("GetSpecificHardwareStatus", {record("GetSpecificHardwareStatus", std::string("*"))});
        if (onStatus) onStatus(this->status);
        *out = this->status;
        return code;
    }

    int32_t ReadProbedPosition(THardwareStatusStructure* out) override {
        const int code = result("ReadProbedPosition", {record("ReadProbedPosition", std::string("*"))});
        if (onStatus) onStatus(this->status);
        *out = this->status;
        return code;
    }

    int32_t StopMotion() override {
        const int code = result("StopMotion", {record("StopMotion")});
        return code;
    }

    int32_t Pause(int32_t options) override {
        const int code = result("Pause", {record("Pause", std::to_string(options))});
        return code;
    }

    int32_t Continue() override {
        const int code = result("Continue", {record("Continue")});
        return code;
    }

    int32_t ContinueFromWait() override {
        const int code = result("ContinueFromWait", {record("ContinueFromWait")});
        return code;
    }

    int32_t Estop() override {
        const int code = result("Estop", {record("Estop")});
        return code;
    }

    int32_t ResetEstopPin(int32_t options) override {
        const int code = result("ResetEstopPin", {record("ResetEstopPin", std::to_string(options))});
        return code;
    }

    int32_t SetAuxOutputBit(int32_t pin, int32_t options) override {
        const int code = result("SetAuxOutputBit",
                                {record("SetAuxOutputBit", std::to_string(pin), std::to_string(options))});
        return code;
    }

    int32_t ClearAuxOutputBit(int32_t pin, int32_t options) override {
        const int code = result("ClearAuxOutputBit",
                                {record("ClearAuxOutputBit", std::to_string(pin), std::to_string(options))});
        return code;
    }

    int32_t FeedRateOverride(int32_t percent, int32_t options) override {
        const int code =
            result("FeedRateOverride",
                   {record("FeedRateOverride", std::to_string(percent), std::to_string(options))});
        return code;
    }

    int32_t SetProbe(int32_t state, int32_t options) override {
        const int code =
            result("SetProbe", {record("SetProbe", std::to_string(state), std::to_string(options))});
        return code;
    }

    int32_t SetStopModeNone(int32_t options) override {
        const int code = result("SetStopModeNone", {record("SetStopModeNone", std::to_string(options))});
        return code;
    }

    int32_t SetStopMode(const int32_t* masks, int32_t hard, int32_t options) override {
        const int code =
            result("SetStopMode",
                   {record("SetStopMode", std::string("*"), std::to_string(hard), std::to_string(options))});
        return code;
    }

    int32_t StartLinearMaskedMoveAbsMM(double feed, const double* target, int32_t mask, int32_t relative,
                                       int32_t options) override {
        const int code =
            result("StartLinearMaskedMoveAbsMM",
                   {record("StartLinearMaskedMoveAbsMM", Num(feed), std::string("*"), std::to_string(mask),
                           std::to_string(relative), std::to_string(options))});
        // Reads exactly nine values, so target must point at nine doubles; the copy happens
        // whatever code is returned.
        lastTarget.assign(target, target + 9);
        return code;
    }

    int32_t ProcessGCodeFile(const std::u16string& file, int32_t dest) override {
        const int code =
            result("ProcessGCodeFile", {record("ProcessGCodeFile", Text(file), std::to_string(dest))});
        return code;
    }

    std::u16string LastGCodeErrorString() override {
        // Bypasses result, so no queue is used up and onCall does not run for this call.
        calls.push_back(record("LastGCodeErrorString"));
        return errorText;
    }

    int32_t OpenHardwareBuffer(int32_t dest, int32_t start, const std::u16string& name) override {
        const int code =
            result("OpenHardwareBuffer",
                   {record("OpenHardwareBuffer", std::to_string(dest), std::to_string(start), Text(name))});
        return code;
    }

    int32_t CloseHardwareBuffer() override {
        const int code = result("CloseHardwareBuffer", {record("CloseHardwareBuffer")});
        return code;
    }

    int32_t ProcessBlock(const std::u16string& block, int32_t options, int32_t line) override {
        const int code =
            result("ProcessBlock",
                   {record("ProcessBlock", Text(block), std::to_string(options), std::to_string(line))});
        return code;
    }

    int32_t RunJobFromSDStorage(int32_t index) override {
        const int code =
            result("RunJobFromSDStorage", {record("RunJobFromSDStorage", std::to_string(index))});
        return code;
    }

private:
    static std::string Text(const std::u16string& s) { return std::string(s.begin(), s.end()); }
    // Default ostream formatting keeps six significant digits, so 1234567.0 becomes "1.23457e+06".
    static std::string Num(double v) {
        std::ostringstream o;
        o << v;
        return o.str();
    }
    // Joins the arguments with commas inside parentheses through a fold over the comma operator:
    // record("Pause", "1") gives "Pause(1)" and record("Init") gives "Init()".
    template <typename... T> static std::string record(const char* name, const T&... args) {
        std::string text = std::string(name) + "(";
        bool first = true;
        ((text += (first ? "" : ","), text += args, first = false), ...);
        return text + ")";
    }
    // Records the call and runs onCall before looking up the code, so onCall may queue a result
    // that this same call then returns.
    int result(const std::string& name, const std::string& call) {
        calls.push_back(call);
        if (onCall) onCall(call);
        // operator[] creates an empty queue for names that were never scripted, and those fall
        // through to always.
        auto& q = results[name];
        if (!q.empty()) {
            const int r = q.front();
            q.pop_front();
            return r;
        }
        auto a = always.find(name);
        // With neither a queued code nor an always code, the call succeeds with 0.
        return a == always.end() ? 0 : a->second;
    }
};

} // namespace cptest
