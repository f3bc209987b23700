/*
 * Simulates a serial motion controller line by line. Feed collects bytes, cuts lines at carriage
 * returns and passes each to HandleLine, which returns replies as delay and bytes pairs for the
 * caller to send. TSimOptions inject faults by counted line before the real handling: silence,
 * vanishing, babble, errors and garbage. Dollar commands go to HandleDollar, LCD file commands
 * under it to HandleLcdFile, and G-code words to HandleWords, which keeps units, relative mode,
 * feed state and a four-axis position in inches for status reports.
 */
#include "SimController.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>

namespace {

const double MmPerInch = 25.4;
const std::string Ok = "ok\r\n";
const std::string Unsupported = "error: Unsupported command\r\n";

std::string Trim(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b])))
        ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1])))
        --e;
    return s.substr(b, e - b);
}

std::string Upper(std::string s) {
    for (auto& c : s)
        c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.rfind(prefix, 0) == 0;
}

// Always four decimals, so 1.5 prints as "1.5000".
std::string Fmt(double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.4f", v);
    return buf;
}

} // namespace

TSimController::TSimController(TSimOptions options) : fOpt(std::move(options)) {}

// '\n' is dropped and '\r' ends a line, so CR and CRLF endings both work, while a line ended by LF
// alone waits for a CR. Every byte up to a vanish, line ends included, goes into fReceived; after
// a vanish the rest of the input is discarded.
std::vector<TSimReply> TSimController::Feed(const std::string& bytes) {
    std::vector<TSimReply> out;
    for (char c : bytes) {
        if (fVanished) break;
        fReceived.push_back(c);
        if (c == '\r') {
            const std::string line = fPending;
            fPending.clear();
            HandleLine(line, out);
        } else if (c != '\n') {
            fPending.push_back(c);
        }
    }
    return out;
}

// While fBusy is positive, each report says Run and uses up one count. With BusyPolls 2, the two
// '?' after a move report Run and the third reports Idle. Hold takes precedence and uses up no
// counts.
std::string TSimController::StatusReport() {
    std::string state = "Idle";
    int motion = 0;
    if (fHold) {
        state = "Hold";
    } else if (fBusy > 0) {
        state = "Run";
        motion = 1;
        --fBusy;
    }
    return "<" + state + ",MPos:" + Fmt(fPos[0]) + "," + Fmt(fPos[1]) + "," + Fmt(fPos[2]) + "," +
           Fmt(fPos[3]) + "," + std::to_string(motion) + ">\r\n";
}

void TSimController::HandleLine(const std::string& raw, std::vector<TSimReply>& out) {
    const bool silent = fOpt.SilentAfter >= 0 && fLines >= fOpt.SilentAfter;
    std::string line = Trim(raw);
    if (line.empty()) {
        if (!silent) out.push_back({0, Ok});
        return;
    }
    // Blank lines never advance fLines, so none of the thresholds below count them.
    ++fLines;
    // With VanishAfter 0, the first non-blank line vanishes the controller; with 3, the fourth
    // does.
    if (fOpt.VanishAfter >= 0 && fLines > fOpt.VanishAfter) {
        fVanished = true;
        return;
    }
    if (fOpt.SilentAfter >= 0 && fLines > fOpt.SilentAfter) return;
    // The line is still answered normally. Only the flag is set, and PtySimulator closes the port
    // once its queue is empty and 200 ms have passed.
    if (fOpt.VanishBetween >= 0 && fLines >= fOpt.VanishBetween) fVanishWhenAnswered = true;
    // This fires exactly once, on line BabbleAfter+1. It sends BabbleBytes 'A's with no line end
    // and no ok in place of the real reply; a negative count sends an empty string.
    if (fOpt.BabbleAfter >= 0 && fLines == fOpt.BabbleAfter + 1) {
        out.push_back({0, std::string(std::size_t(std::max(0, fOpt.BabbleBytes)), 'A')});
        return;
    }
    if ((fOpt.ErrorEvery > 0 && fLines % fOpt.ErrorEvery == 0) ||
        (!fOpt.ErrorOn.empty() && Upper(line).find(Upper(fOpt.ErrorOn)) != std::string::npos)) {
        out.push_back({0, "error:20\r\n"});
        return;
    }
    if (fOpt.GarbageEvery > 0 && fLines % fOpt.GarbageEvery == 0) {
        out.push_back({0, std::string("\x01\x07ZQ#garbl\xfe\xff", 12) + std::string(1, '\0') + "\r\n"});
        return;
    }

    // A ^X anywhere in the line clears hold, the busy count and the feed flag. Units, relative
    // mode and position stay as they were.
    if (line.find('\x18') != std::string::npos) { // reset
        fHold = false;
        fBusy = 0;
        fFeedSet = false;
        out.push_back({0, Ok});
        return;
    }

    bool query = false;
    std::string rest;
    // The realtime characters are removed wherever they appear, so "X1?" both moves and reports
    // status.
    for (char c : line) {
        if (c == '?')
            query = true;
        else if (c == '!')
            fHold = true;
        else if (c == '~')
            fHold = false;
        else
            rest.push_back(c);
    }
    rest = Trim(rest);

    std::vector<TSimReply> later;
    bool failed = false;
    if (!rest.empty()) {
        std::vector<TSimReply> payload;
        const std::string up = Upper(rest);
        if (up[0] == '$') {
            failed = !HandleDollar(rest, payload);
        } else {
            HandleWords(rest, payload, failed);
        }
        // Reply order is immediate payload, then status, then ok, then deferred replies. Deferred
        // means delayed or starting with "[" or "@". A probe line therefore sends ok before its
        // delayed [PRB] and [Pgm End].
        for (auto& r : payload) {
            if (r.DelayMs > 0 || StartsWith(r.Bytes, "[") || StartsWith(r.Bytes, "@"))
                later.push_back(r);
            else
                out.push_back(r);
        }
    }
    if (query) out.push_back({0, StatusReport()});
    // A failed command has already put its own error in the payload, so no ok follows.
    if (!failed) out.push_back({0, Ok});
    for (auto& r : later)
        out.push_back(r);
}

void TSimController::HandleLcdFile(const std::string& lcd, const std::string& raw,
                                   std::vector<TSimReply>& out) {
    auto say = [&](const char* code) { out.push_back({0, std::string(code) + "\r\n"}); };
    // With LcdNoDrive, every file command gets ER10 before any state changes.
    if (fOpt.LcdNoDrive) return say("ER10");
    if (StartsWith(lcd, "#FE=")) {
        say(fLcdFiles.count(lcd.substr(4)) ? "OK24" : "ER11");
    } else if (StartsWith(lcd, "#FD=")) {
        ++fLcdDeletes;
        // Each delete attempt is counted, including ones that fail by option or because no such
        // file exists.
        if (fOpt.LcdDeleteFails || !fLcdFiles.erase(lcd.substr(4)))
            say("ER11");
        else
            say("OK21");
    } else if (StartsWith(lcd, "#FN=")) {
        // Opening with no name uses NEWFILE. Opening an existing name empties it and restarts the
        // write count.
        fLcdOpen = lcd.size() > 4 ? lcd.substr(4) : "NEWFILE";
        fLcdFiles[fLcdOpen].clear();
        fLcdWrites = 0;
        say("OK20");
    } else if (StartsWith(lcd, "#FW=")) {
        if (fLcdOpen.empty()) return say("ER15");
        // The write index advances before the silent and error checks. With LcdSilentWrites 2,
        // writes 0 and 1 get no answer and are not stored, and LcdWriteErrorAt counts those writes
        // too.
        const int index = fLcdWrites++;
        if (index < fOpt.LcdSilentWrites) return;
        if (index == fOpt.LcdWriteErrorAt) return say("ER15");
        // raw keeps the caller's letter case, unlike the uppercased lcd, so stored data is exactly
        // what followed "#FW=".
        fLcdFiles[fLcdOpen].push_back(raw.substr(4));
        say("OK22");
    } else if (lcd == "#FC") {
        if (fLcdOpen.empty() || fOpt.LcdCloseFails) return say("ER12");
        fLcdOpen.clear();
        say("OK23");
    } else {
        say("ER 1");
    }
}

bool TSimController::HandleDollar(const std::string& cmd, std::vector<TSimReply>& out) {
    // Returning false tells HandleLine that an error is in out and no ok should follow; true lets
    // ok follow any payload.
    const std::string up = Upper(Trim(cmd));
    if (up == "$BPNV") {
        out.push_back({0, "#vv=2.1 " + fOpt.Identity + "\r\n"});
    } else if (up == "$BPNS") {
        out.push_back({0, "#sn=1A2B\r\n"});
    } else if (up == "$BPNM") {
        out.push_back({0, "#mn=3\r\n"});
    } else if (up == "$BPNB") {
        out.push_back({0, "#bv=12E\r\n"});
    } else if (StartsWith(up, "$BM=")) {
    } else if (StartsWith(up, "$BT{")) {
        // With NoLcd, every $BT{ command gets only ok.
        if (fOpt.NoLcd) return true;
        if (fOpt.LcdError) {
            out.push_back({0, "ER 5\r\n"});
            return true;
        }
        const std::string lcd = up.substr(4);
        if (StartsWith(lcd, "#F")) {
            HandleLcdFile(lcd, Trim(cmd).substr(4), out);
            return true;
        }
        if (lcd == "#LBV")
            out.push_back({0, "V=1.05\r\n"});
        else if (lcd == "#LSN")
            out.push_back({0, "LSN=4711\r\n"});
        else if (lcd == "#LAV")
            out.push_back({0, "V=2.10\r\n"});
        else if (lcd == "#LGV")
            out.push_back({0, "V=3.00\r\n"});
        else
            out.push_back({0, "ER 1\r\n"});
    } else if (up == "$BVV" || up == "$BAF") {
    } else if (StartsWith(up, "$BVV") && up.find('=') != std::string::npos) {
        // Raster header values: taken without a reply of their own.
    } else if (up == "$BAN") {
    } else if (up == "$B[Q") {
        fBusy = 0;
    } else if (StartsWith(up, "$BC") && up.size() > 5 && up[4] == '=') {
        const char axis = up[3];
        const int index = axis == 'X' ? 0 : axis == 'Y' ? 1 : axis == 'Z' ? 2 : axis == 'W' ? 3 : -1;
        char* end = nullptr;
        const std::string value = up.substr(5);
        const double v = std::strtod(value.c_str(), &end);
        if (index < 0 || end == value.c_str()) {
            out.push_back({0, "error:2\r\n"});
            return false;
        }
        fPos[index] = v;
    } else if (up == "$BZA") {
        for (auto& p : fPos)
            p = 0;
    } else if (up == "$BPT") {
        out.push_back({0, std::string("tp=") + (fOpt.TouchplateOpen ? "1" : "0") + "\r\n"});
    } else if (StartsWith(up, "$B[P")) {
        fPos[2] -= 0.25; // the plate is a quarter inch below
        if (!fOpt.ProbeNeverEnds) {
            // The probe result waits ProbeDelayMs and [Pgm End] one more ms, so both arrive after
            // ok.
            out.push_back({fOpt.ProbeDelayMs,
                           "[PRB:" + Fmt(fPos[0]) + "," + Fmt(fPos[1]) + "," + Fmt(fPos[2]) + ":1]\r\n"});
            out.push_back({1, "[Pgm End]\r\n"});
        }
    } else if (StartsWith(up, "$BH0") || StartsWith(up, "$BH1")) {
        // Character 3 tells "$BH0" from "$BH1".
        out.push_back({0, up[3] == '0' ? "@LD:03\r\n" : "@LD:04\r\n"});
    } else {
        out.push_back({0, Unsupported});
        return false;
    }
    return true;
}

void TSimController::HandleWords(const std::string& line, std::vector<TSimReply>& out, bool& failed) {
    const std::string up = Upper(line);
    bool motion = false, probe = false, end = false, hasFeed = false;
    // Work on copies, so a line rejected later leaves units and relative mode untouched. They are
    // committed only after the feed check passes.
    bool inches = fInches, relative = fRelative;
    double target[4] = {0, 0, 0, 0};
    bool given[4] = {false, false, false, false};

    std::size_t i = 0;
    while (i < up.size()) {
        const char letter = up[i];
        if (std::isspace(static_cast<unsigned char>(letter))) {
            ++i;
            continue;
        }
        if (letter == '(') { // comment
            const auto close = up.find(')', i);
            i = close == std::string::npos ? up.size() : close + 1;
            continue;
        }
        if (!std::isalpha(static_cast<unsigned char>(letter))) {
            out.push_back({0, Unsupported});
            failed = true;
            return;
        }
        ++i;
        const char* start = up.c_str() + i;
        char* stop = nullptr;
        // The number is parsed right after the letter, so "G38.2" gives 38.2, which the range test
        // below accepts. A letter with no number gives error:2.
        const double v = std::strtod(start, &stop);
        if (stop == start) {
            out.push_back({0, "error:2\r\n"});
            failed = true;
            return;
        }
        i += std::size_t(stop - start);
        switch (letter) {
        case 'G':
            if (v == 20)
                inches = true;
            else if (v == 21)
                inches = false;
            else if (v == 90)
                relative = false;
            else if (v == 91)
                relative = true;
            else if (v == 0)
                motion = false;
            else if (v == 1 || v == 2 || v == 3)
                motion = true;
            else if (v > 38.15 && v < 38.25)
                probe = true;
            break;
        case 'M':
            if (v == 2 || v == 30) end = true;
            break;
        case 'F':
            // F0 counts as no feed.
            hasFeed = v > 0;
            break;
        case 'X':
            target[0] = v, given[0] = true;
            break;
        case 'Y':
            target[1] = v, given[1] = true;
            break;
        case 'Z':
            target[2] = v, given[2] = true;
            break;
        case 'A':
            target[3] = v, given[3] = true;
            break;
        case 'S':
        case 'T':
        case 'N':
        case 'P':
        case 'I':
        case 'J':
        case 'K':
        case 'R':
        case 'Q':
            break;
        default:
            out.push_back({0, Unsupported});
            failed = true;
            return;
        }
    }
    // motion starts false on every line, so a bare "X5" moves without a feed check, and a G0 after
    // G1 on the same line also skips it.
    if ((motion || probe) && !hasFeed && !fFeedSet) {
        out.push_back({0, "error: Undefined feed rate\r\n"});
        failed = true;
        return;
    }
    fInches = inches;
    fRelative = relative;
    if (hasFeed) fFeedSet = true;
    bool moved = false;
    for (int a = 0; a < 4; ++a) {
        if (!given[a]) continue;
        // fInches already reflects any G20 or G21 on this line, and positions are kept in inches,
        // so under G21 "X25.4" becomes 1.0. A is never converted.
        const double v = (a < 3 && !fInches) ? target[a] / MmPerInch : target[a];
        // Z given on a probe line is ignored; the probe instead lowers Z by 0.25 below.
        if (probe && a == 2) continue;
        fPos[a] = fRelative ? fPos[a] + v : v;
        moved = true;
    }
    // Any axis change restarts the busy count, so the next BusyPolls status reports say Run.
    if (moved) fBusy = fOpt.BusyPolls;
    if (probe) {
        fPos[2] -= 0.25;
        if (!fOpt.ProbeNeverEnds) {
            out.push_back({fOpt.ProbeDelayMs,
                           "[PRB:" + Fmt(fPos[0]) + "," + Fmt(fPos[1]) + "," + Fmt(fPos[2]) + ":1]\r\n"});
            out.push_back({1, "[Pgm End]\r\n"});
        }
        return;
    }
    // [Pgm End] starts with "[", so it goes out after ok. A probe line returns earlier, so M2 on
    // it adds no second [Pgm End].
    if (end) out.push_back({0, "[Pgm End]\r\n"});
}
