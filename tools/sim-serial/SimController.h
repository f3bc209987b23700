#pragma once
// A simulated serial router controller: takes the bytes a host sends and
// gives the text replies of the controller's line protocol. It keeps a
// machine position in inches. Faults can be injected for tests.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

struct TSimOptions {
    int ErrorEvery = 0;     // every Nth command line is answered "error:20"
    std::string ErrorOn;    // command lines holding this text are answered "error:20"
    int GarbageEvery = 0;   // every Nth command line is answered with noise
    int SilentAfter = -1;   // lines after which nothing is answered any more
    int VanishAfter = -1;   // the port disappears when the next line arrives, unanswered
    int VanishBetween = -1; // the port disappears once this line is answered
    int BabbleAfter = -1;   // the next line is answered with BabbleBytes without a line end
    int BabbleBytes = 1 << 20;
    bool ProbeNeverEnds = false;
    bool TouchplateOpen = false;
    bool NoLcd = false;    // no pendant: LCD queries get only "ok"
    bool LcdError = false; // the pendant answers with an error
    int BusyPolls = 0;     // status reports that show motion after a move
    int ProbeDelayMs = 20; // time between the probe's ok and its result
    // The pendant's flash drive.
    bool LcdNoDrive = false;     // file commands answer "ER10"
    int LcdWriteErrorAt = -1;    // this written line (0-based) answers "ER15"
    bool LcdCloseFails = false;  // closing answers "ER12"
    bool LcdDeleteFails = false; // deleting answers "ER11" and keeps the file
    int LcdSilentWrites = 0;     // the first N line writes get no reply
    std::string Identity = "dravik";
};

struct TSimReply {
    int DelayMs = 0; // after the previous reply
    std::string Bytes;
};

class TSimController {
public:
    explicit TSimController(TSimOptions options = {});
    virtual ~TSimController() = default;

    // Bytes in, replies out (in order).
    std::vector<TSimReply> Feed(const std::string& bytes);

    bool Vanished() const { return fVanished; }
    // Set when the port is to disappear once the queued replies are out.
    bool VanishWhenAnswered() const { return fVanishWhenAnswered; }
    // The fault switches; tests change them mid-job (under WithController).
    TSimOptions& Options() { return fOpt; }
    const std::string& Received() const { return fReceived; }
    double Position(int axis) const { return fPos[axis]; }
    void SetPosition(int axis, double inches) { fPos[axis] = inches; }
    int LinesSeen() const { return fLines; }

    virtual std::string StatusReport();

    // Files on the pendant's flash drive (name -> lines); a file opened with
    // a bare "#FN=" is stored as "NEWFILE".
    std::map<std::string, std::vector<std::string>>& LcdFiles() { return fLcdFiles; }
    int LcdDeletes() const { return fLcdDeletes; }

protected:
    virtual void HandleLine(const std::string& line, std::vector<TSimReply>& out);
    void HandleWords(const std::string& line, std::vector<TSimReply>& out, bool& replied);
    bool HandleDollar(const std::string& cmd, std::vector<TSimReply>& out);
    void HandleLcdFile(const std::string& lcd, const std::string& raw, std::vector<TSimReply>& out);

    TSimOptions fOpt;
    std::string fReceived;
    std::string fPending;
    double fPos[4] = {0, 0, 0, 0};
    bool fInches = true;
    bool fRelative = false;
    bool fFeedSet = false;
    bool fHold = false;
    int fBusy = 0;
    int fLines = 0; // command lines (not empty ones)
    bool fVanished = false;
    bool fVanishWhenAnswered = false;
    std::map<std::string, std::vector<std::string>> fLcdFiles;
    std::string fLcdOpen; // name of the open file, empty when none
    int fLcdWrites = 0;
    int fLcdDeletes = 0;
};
