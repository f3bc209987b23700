// The interpreter exports through the C interface: result codes, error
// texts, file runs and the worker thread.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>

#include <sys/stat.h>

#include "../diz_frame/temp_dir.h"
#include "diz.h"
#include "diz/api/cnc_system.h"
#include "diz/api/storage_operations.h"
#include "diz/core/controller_driver.h"
#include "diz/core/nml_interface.h"

namespace {

// Copies each char of s into one char16_t with no UTF-8 decoding. This turns the test's narrow
// paths into the UTF-16 text the exports take. The returned string owns its buffer, so its c_str()
// stays valid for the whole call it is passed to.
std::u16string U(const std::string& s) {
    return std::u16string(s.begin(), s.end());
}

// Reads the interpreter's last error text and narrows each UTF-16 unit to a char by plain
// truncation, which is enough for the ASCII messages compared here. The t check before each
// dereference makes a null pointer give an empty string instead of a crash.
std::string LastError() {
    const char16_t* t = DIZLastGCodeErrorString();
    std::string out;
    for (; t && *t; ++t)
        out.push_back(static_cast<char>(*t));
    return out;
}

// Reads numbered parameter n and records a test failure unless the export returns 0. v starts at
// -1, so a read that leaves it unwritten shows as -1 rather than a plausible 0.
double Parameter(int n) {
    double v = -1;
    EXPECT_EQ(DIZGetParameter(n, &v), 0);
    return v;
}

// Each test gets a freshly initialised system. SetUp first drops any system a previous test left,
// then requires DIZInit to succeed. TearDown drops the system again, so no interpreter state,
// worker or controller carries over to the next test.
class InterpExports : public ::testing::Test {
protected:
    void SetUp() override {
        diz::ReplaceCNCSystemForTests(nullptr);
        ASSERT_EQ(DIZInit(), 0);
    }
    void TearDown() override { diz::ReplaceCNCSystemForTests(nullptr); }

    // Writes text into the gtest temp directory in binary mode, so "\r\n", NUL and high bytes
    // reach the file unchanged. The unnamed ofstream is flushed and closed at the end of its
    // statement, before the path is returned. The caller removes the file.
    std::string WriteFile(const std::string& name, const std::string& text) {
        const std::string path = testing::TempDir() + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
};

// With the system dropped and DIZInit not called again, each of these four exports returns 1. v is
// only an out argument and is never read.
TEST_F(InterpExports, BeforeInitEveryInterpreterExportSaysNotInited) {
    diz::ReplaceCNCSystemForTests(nullptr);
    EXPECT_EQ(DIZProcessBlock(u"G0 X1", 1, 1), 1);
    EXPECT_EQ(DIZProcessGCodeFile(u"x.tap", 0), 1);
    double v;
    EXPECT_EQ(DIZGetParameter(1, &v), 1);
    EXPECT_EQ(DIZInitInterpreter(), 1);
}

TEST_F(InterpExports, ProcessBlockResultsAndErrorTexts) {
    // The third argument is the line number that each error text ends with. A passing block
    // returns 0.
    EXPECT_EQ(DIZProcessBlock(u"G1 X10 F100", 1, 1), 0);
    EXPECT_EQ(DIZProcessBlock(u"M2", 1, 2), 0);
    EXPECT_EQ(DIZProcessBlock(u"G1 X1 Y", 1, 7), 133);
    EXPECT_EQ(LastError(), "Interp Read Error: No characters found in reading real value at Line No: 7");
    // G76 gets past reading and fails at execution with 36, as the prefix of its text shows.
    EXPECT_EQ(DIZProcessBlock(u"G76 X1", 1, 9), 36);
    EXPECT_EQ(LastError(), "Interp Execution Error: Bug unknown motion code at Line No: 9");
    // A block-delete line is refused with 2, and its text has an empty message between the prefix
    // and the line number.
    EXPECT_EQ(DIZProcessBlock(u"/G0 X5", 1, 3), 2);
    EXPECT_EQ(LastError(), "Interp Read Error:  at Line No: 3");
    // A null block gets its own code, 83; no error text is checked for it.
    EXPECT_EQ(DIZProcessBlock(nullptr, 1, 4), 83);
}

TEST_F(InterpExports, StatusCarriesTheActiveCodes) {
    // One block sets five modal values at once. The status keeps G codes as ten times their number
    // (G19 as 190, G91 as 910), and M3 sits in the M-code list.
    EXPECT_EQ(DIZProcessBlock(u"G91 G19 M3 F250 S1000", 1, 12), 0);
    TInterpStatusStructure st{};
    ASSERT_EQ(DIZGetInterpreterStatus(&st), 0);
    EXPECT_EQ(st.ActiveGCodes[0], 1); // lines read since the reset
    EXPECT_EQ(st.ActiveGCodes[3], 190);
    EXPECT_EQ(st.ActiveGCodes[6], 910);
    EXPECT_EQ(st.ActiveMCodes[2], 3);
    // A plain block leaves no work running once it returns, so the status is not busy.
    EXPECT_EQ(st.IsBusy, 0);
}

TEST_F(InterpExports, ParametersThroughTheInterface) {
    // A numbered and a named assignment on one line both take effect. The named one is read back
    // below by its bare name, without # or angle brackets.
    EXPECT_EQ(DIZProcessBlock(u"#12=3.5 #<feed>=250", 1, 1), 0);
    EXPECT_EQ(Parameter(12), 3.5);
    EXPECT_EQ(Parameter(5220), 1);
    double v = -1;
    EXPECT_EQ(DIZGetUserParameter(u"feed", &v), 0);
    EXPECT_EQ(v, 250);
    // A null output pointer is refused with 6 and is not written through.
    EXPECT_EQ(DIZGetParameter(1, nullptr), 6);
    // Re-initialising the interpreter clears numbered parameters, so #12 reads 0 again afterwards.
    EXPECT_EQ(DIZInitInterpreter(), 0);
    EXPECT_EQ(Parameter(12), 0);
}

TEST_F(InterpExports, EstopBlocksBlocksUntilReset) {
    // Once e-stopped, the plain block, threaded block and tool change exports all return 10 at
    // once. Only DIZResetEstopPin(1) lets blocks through again.
    EXPECT_EQ(DIZEstop(), 0);
    EXPECT_EQ(DIZProcessBlock(u"G0 X1", 1, 1), 10);
    EXPECT_EQ(DIZProcessBlockThreaded(u"G0 X1", 1, 1), 10);
    EXPECT_EQ(DIZChangeTool(1, 1), 10);
    EXPECT_EQ(DIZResetEstopPin(1), 0);
    EXPECT_EQ(DIZProcessBlock(u"G0 X1", 1, 1), 0);
}

// A segment the planner refuses fails its block with the code and a text,
// and the machine is taken to be where it was before that block.
TEST_F(InterpExports, RefusedSegmentFailsTheBlock) {
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    ASSERT_EQ(DIZProcessBlock(u"G0 X10", 1, 1), 0);
    EXPECT_EQ(DIZProcessBlock(u"G2 X20 Y0 I5 J0 F100", 1, 2), 6);
    EXPECT_EQ(LastError(), "Interp Execution Error: Out of Range at Line No: 2");
    // After the refused arc, the layer's endpoint is still X10 from the G0, so the following G1
    // X12 plans from there.
    diz::TNMLPos end;
    diz::CNCSystem()->NML().Layer()->GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 10);
    EXPECT_EQ(DIZProcessBlock(u"G1 X12", 1, 3), 0);
}

TEST_F(InterpExports, FileRunStopsAtTheFailingLine) {
    // An empty path and a null path are both refused with 9.
    EXPECT_EQ(DIZProcessGCodeFile(u"", 0), 9);
    EXPECT_EQ(DIZProcessGCodeFile(nullptr, 0), 9);
    const std::string path = WriteFile("three.tap", "#1=1\r\n#2=2\r\nG1 X1\r\n#3=3\r\n");
    EXPECT_EQ(DIZProcessGCodeFile(U(path).c_str(), 0), 41);
    EXPECT_EQ(LastError(), "Interp Execution Error: Cannot do g1 with zero feed rate at Line No: 3");
    // Lines before the failing one have run, so #2 holds 2.
    EXPECT_EQ(Parameter(2), 2);
    EXPECT_EQ(Parameter(3), 0); // line 4 never read
    std::remove(path.c_str());
}

TEST_F(InterpExports, FileRunPassesAndEndsAtBlockDelete) {
    const std::string ok = WriteFile("ok.tap", "G1 X1 F100\nM30\n#4=4\n");
    EXPECT_EQ(DIZProcessGCodeFile(U(ok).c_str(), 0), 0);
    EXPECT_EQ(Parameter(4), 4); // M30 does not stop reading
    // A line holding only "/" ends the run with 2, the code a block-delete block gets, and the
    // lines after it are never read.
    const std::string cut = WriteFile("cut.tap", "#5=5\n/\n#6=6\n");
    EXPECT_EQ(DIZProcessGCodeFile(U(cut).c_str(), 0), 2);
    EXPECT_EQ(Parameter(5), 5);
    EXPECT_EQ(Parameter(6), 0);
    std::remove(ok.c_str());
    std::remove(cut.c_str());
}

TEST_F(InterpExports, FileRunReadsWindows1252AndUtf8) {
    // (é) as UTF-8 and as a single Windows-1252 byte both reach the comment.
    const std::string utf8 = WriteFile("u8.tap", "(\xC3\xA9)\n#1=1\n");
    // The second file's bytes are not valid UTF-8, so it is read as Windows-1252. Each run's #1
    // assignment shows the comment line did not stop the file.
    const std::string ansi = WriteFile("ansi.tap", "(\xE9\x80)\n#1=2\n");
    EXPECT_EQ(DIZProcessGCodeFile(U(utf8).c_str(), 0), 0);
    EXPECT_EQ(Parameter(1), 1);
    EXPECT_EQ(DIZProcessGCodeFile(U(ansi).c_str(), 0), 0);
    EXPECT_EQ(Parameter(1), 2);
    std::remove(utf8.c_str());
    std::remove(ansi.c_str());
}

TEST_F(InterpExports, MissingFileIsFileNotFound) {
    // A path whose directory does not exist gives 7.
    EXPECT_EQ(DIZProcessGCodeFile(u"/nonexistent/dir/file.tap", 0), 7);
    // A folder opens but cannot be read; an empty file is an empty program.
    EXPECT_EQ(DIZProcessGCodeFile(U(testing::TempDir()).c_str(), 0), 7);
    const std::string empty = WriteFile("empty.tap", "");
    // An empty file runs no lines and returns 0.
    EXPECT_EQ(DIZProcessGCodeFile(U(empty).c_str(), 0), 0);
    std::remove(empty.c_str());
    // The destination was closed again: a second run can open it.
    const std::string ok = WriteFile("again.tap", "#1=7\n");
    EXPECT_EQ(DIZProcessGCodeFile(U(ok).c_str(), 0), 0);
    EXPECT_EQ(Parameter(1), 7);
    std::remove(ok.c_str());
}

// Only regular files are read: a FIFO would wait for a writer for ever and a
// device may never end.
TEST_F(InterpExports, FileRunRefusesWhatIsNotARegularFile) {
    diz::test::TempDir dir;
    const std::string fifo = (dir.path() / "job.fifo").string();
    // The FIFO must exist for the check to mean anything, hence the ASSERT. The run then returns 7
    // at once instead of waiting on the FIFO.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(DIZProcessGCodeFile(U(fifo).c_str(), 0), 7);
    // /dev/zero is a character device and is refused with 7 rather than read without end.
    EXPECT_EQ(DIZProcessGCodeFile(u"/dev/zero", 0), 7);
    // The destination was closed again each time.
    const std::string ok = dir.file("ok.tap", "#1=3\n").string();
    EXPECT_EQ(DIZProcessGCodeFile(U(ok).c_str(), 0), 0);
    EXPECT_EQ(Parameter(1), 3);
}

// A NUL byte would cut its line short unseen; text that is not 8-bit (UTF-16
// without a byte-order mark) is full of them.
TEST_F(InterpExports, FileRunFailsAtANulByte) {
    diz::test::TempDir dir;
    // The literal holds a NUL inside its second line. sizeof raw - 1 drops only the terminating
    // NUL, and the (pointer, length) constructor keeps the bytes after the inner one.
    const char raw[] = "#1=1\n#2=2\0 G0 X5\n#3=3\n";
    const std::string nul = dir.file("nul.tap", std::string(raw, sizeof raw - 1)).string();
    // The NUL fails the whole second line with 12. #1 from the first line is set, #2 on the
    // failing line is not, and the third line is never read.
    EXPECT_EQ(DIZProcessGCodeFile(U(nul).c_str(), 0), 12);
    EXPECT_EQ(LastError(), "Interp Read Error: Bad character used at Line No: 2");
    EXPECT_EQ(Parameter(1), 1);
    EXPECT_EQ(Parameter(2), 0);
    EXPECT_EQ(Parameter(3), 0);

    std::string utf16;
    // Builds little-endian UTF-16 without a byte-order mark by following each ASCII byte with a
    // zero. The very first line therefore already holds a NUL, and nothing runs.
    for (char c : std::string("#4=4\nG0 X1\n")) {
        utf16.push_back(c);
        utf16.push_back('\0');
    }
    const std::string wide = dir.file("wide.tap", utf16).string();
    EXPECT_EQ(DIZProcessGCodeFile(U(wide).c_str(), 0), 12);
    EXPECT_EQ(Parameter(4), 0);
}

// Lines are read one at a time: a line too long for a block fails as a block
// would, with the lines before it run and none after it read.
TEST_F(InterpExports, FileRunReadsLineByLine) {
    diz::test::TempDir dir;
    // The middle line is a 3,000,000-character comment. It fails with 66, while #1 from before it
    // is set and #2 after it is not.
    const std::string text = "#1=1\r\n(" + std::string(3000000, 'x') + ")\n#2=2\n";
    const std::string path = dir.file("long.tap", text).string();
    EXPECT_EQ(DIZProcessGCodeFile(U(path).c_str(), 0), 66);
    EXPECT_EQ(Parameter(1), 1);
    EXPECT_EQ(Parameter(2), 0);
    // This file starts with a UTF-8 byte-order mark, has an empty second line and ends without a
    // newline. All three are accepted, and both assignments run.
    const std::string last = dir.file("last.tap", "\xEF\xBB\xBF#5=5\n\n#6=6").string();
    EXPECT_EQ(DIZProcessGCodeFile(U(last).c_str(), 0), 0);
    EXPECT_EQ(Parameter(5), 5);
    EXPECT_EQ(Parameter(6), 6) << "a last line without a line end";
}

// A controller whose job storage records what happens to the open job.
class TJobStorageSim : public diz::TControllerDriver, public diz::TStorageOperations {
public:
    // The status view reports the controller as open from the start.
    TJobStorageSim() { view.IsOpen = true; }
    int Connect(int, int) override { return 0; }
    int GetStatus(bool) override { return 0; }
    // Records the destination and counts each open; the other two arguments are ignored.
    int ChangeDestBuffer(int dest, int, const std::string&) override {
        fDestBuffer = dest;
        ++opens;
        return 0;
    }
    // Clears the destination, counts the close and returns whatever closeResult a test has set, so
    // a failing close can be simulated.
    int CloseBuffer() override {
        fDestBuffer = 0;
        ++closes;
        return closeResult;
    }
    void SetID(int k) override { kind = k; }
    int ID() const override { return kind; }
    diz::TControllerStatusView StatusView() const override { return view; }
    void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>&) override {}
    void SendRawCommandDirect(const uint8_t (&)[64]) override {}
    int WriteSDCard(int, const uint8_t (&)[512]) override { return 0; }
    int ReadSdCard(int, uint8_t (&)[512]) override { return 0; }
    int ReadMemory(int, uint8_t (&)[512]) override { return 0; }
    int ReadMemoryII(int, uint8_t (&)[2048]) override { return 0; }
    int ReadMemoryIII(int, int, uint8_t (&)[8192]) override { return 0; }
    int WriteMemory(int, const uint8_t (&)[512]) override { return 0; }
    int WriteMemoryII(int, const uint8_t (&)[2048]) override { return 0; }
    int WriteMemoryIII(int, int, const uint8_t (&)[8192]) override { return 0; }
    void ConvertBufferFile(const std::string&, const std::string&) override {}
    // Returns com + data, so a test can tell that a call really reached this driver, as DIZTest(2,
    // 3) == 5 does.
    int Test(int com, int data) override { return com + data; }
    int RunBoundingBox(int, int, int, int, int, int) override { return 0; }
    // Clears the destination like CloseBuffer but keeps its own count, so a test can tell a
    // dropped job from a finished one.
    void DiscardBuffer() override {
        fDestBuffer = 0;
        ++discards;
    }

    diz::TControllerStatusView view;
    // The counters start at zero, and closeResult stays 0, a passing close, unless a test sets it.
    int kind = 0, opens = 0, closes = 0, discards = 0, closeResult = 0;
};

class InterpFileJobs : public InterpExports {
protected:
    void SetUp() override {
        InterpExports::SetUp();
        // The factory keeps a raw pointer to the driver it builds and hands ownership to the
        // system. storage is valid only while the system keeps that driver, and the system is
        // dropped only in TearDown.
        diz::CNCSystem()->SetControllerFactory([this](int) {
            auto sim = std::make_unique<TJobStorageSim>();
            storage = sim.get();
            return std::unique_ptr<diz::TControllerDriver>(std::move(sim));
        });
        // Connecting must call the factory, which the non-null storage check confirms.
        ASSERT_EQ(DIZConnectToHardware(2, 0), 0);
        ASSERT_NE(storage, nullptr);
    }
    TJobStorageSim* storage = nullptr;
};

TEST_F(InterpFileJobs, FailingLineLeavesNoJobReadyToRun) {
    const std::string path = WriteFile("fails.tap", "G0 X1\nG1 X2\n");
    // With destination 3 the run opens the simulated storage. The second line, a G1 with no feed
    // rate, fails with 41. The job is then discarded rather than closed, and the system's
    // destination is back at 0.
    EXPECT_EQ(DIZProcessGCodeFile(U(path).c_str(), 3), 41);
    EXPECT_EQ(storage->discards, 1);
    EXPECT_EQ(storage->closes, 0);
    EXPECT_EQ(diz::CNCSystem()->Hardware().DestBuffer(), 0);
    std::remove(path.c_str());
}

TEST_F(InterpFileJobs, PassingFileReturnsTheResultOfClosing) {
    const std::string path = WriteFile("passes.tap", "G0 X1\n");
    storage->closeResult = 5; // the job header could not be written
    // The file itself passes, so the run returns what CloseBuffer gave: 5 here, 0 on the second
    // run. Both runs closed the job, and none discarded it.
    EXPECT_EQ(DIZProcessGCodeFile(U(path).c_str(), 3), 5);
    storage->closeResult = 0;
    EXPECT_EQ(DIZProcessGCodeFile(U(path).c_str(), 3), 0);
    EXPECT_EQ(storage->closes, 2);
    EXPECT_EQ(storage->discards, 0);
    std::remove(path.c_str());
}

TEST_F(InterpFileJobs, UnreadableFileClosesTheDestination) {
    // The destination is opened before the file is tried, and closed again once the file cannot be
    // read.
    EXPECT_EQ(DIZProcessGCodeFile(u"/nonexistent/dir/file.tap", 3), 7);
    EXPECT_EQ(storage->opens, 1);
    EXPECT_EQ(storage->closes, 1);
    EXPECT_EQ(DIZTest(2, 3), 5); // the storage operations reach the driver
}

TEST_F(InterpExports, ThreadedBlockReadsAtOnceAndRunsOnAWorker) {
    EXPECT_EQ(DIZProcessBlockThreaded(u"G1 X1 Y", 1, 5), 133);
    EXPECT_EQ(LastError(), "Interp Read Error: No characters found in reading real value at Line No: 5");
    std::u16string block = u"#9=9";
    // Returns 0 once the block is read; the block then executes on the worker.
    EXPECT_EQ(DIZProcessBlockThreaded(block.c_str(), 1, 6), 0);
    block = u"#9=1"; // the worker has its own copy
    // A following block waits for the worker instead of racing it.
    EXPECT_EQ(DIZProcessBlock(u"#8=8", 1, 7), 0);
    EXPECT_EQ(Parameter(9), 9);
    TInterpStatusStructure st{};
    EXPECT_EQ(DIZGetInterpreterStatus(&st), 0);
    EXPECT_EQ(st.IsBusy, 0);
}

TEST_F(InterpExports, ChangeToolRunsOnAWorker) {
    // Returns 0 once the change is handed to a worker, and the following block waits for that
    // worker.
    EXPECT_EQ(DIZChangeTool(3, 1), 0);
    EXPECT_EQ(DIZProcessBlock(u"#1=1", 1, 1), 0); // waits for the change
    TInterpStatusStructure st{};
    EXPECT_EQ(DIZGetInterpreterStatus(&st), 0);
    EXPECT_EQ(st.IsBusy, 0);
}

TEST_F(InterpExports, StatusAndErrorTextWhileAWorkerRuns) {
    // Neither read waits for the worker or reads what it is writing: while it
    // runs they show the state it started from, afterwards its own.
    EXPECT_EQ(DIZProcessBlock(u"G1 X1 Y", 1, 1), 133);
    // This known error text lets the loop below tell the worker's new text apart.
    const std::string before = LastError();
    ASSERT_EQ(DIZProcessBlock(u"#2=0", 1, 2), 0);
    ASSERT_EQ(DIZProcessBlock(u"O1 repeat [3000]", 1, 3), 0);
    ASSERT_EQ(DIZProcessBlock(u"#2=[#2+1]", 1, 4), 0);
    ASSERT_EQ(DIZProcessBlock(u"G91 G0 X[1/[3000-#2]]", 1, 5), 0);
    ASSERT_EQ(DIZProcessBlockThreaded(u"O1 endrepeat", 1, 6), 0);
    TInterpStatusStructure st{};
    int polls = 0;
    do {
        // The text is read before the status. So whenever the status still says busy, the text was
        // read while the worker ran, and it must be either the old text or the worker's.
        const std::string text = LastError();
        ASSERT_EQ(DIZGetInterpreterStatus(&st), 0);
        if (st.IsBusy) {
            EXPECT_TRUE(text == before || text.find("Line No: 6") != std::string::npos) << text;
        }
        ++polls;
    } while (st.IsBusy);
    EXPECT_GT(polls, 0);
    EXPECT_NE(LastError(), before);
    EXPECT_NE(LastError().find("at Line No: 6"), std::string::npos) << LastError();
    EXPECT_EQ(Parameter(2), 3000);
}

TEST_F(InterpExports, ParameterReadsWaitForTheWorker) {
    // The first repeat adds 1 to both #<count> and #7, 2000 times. count reads 2000 straight after
    // the threaded call, so the read waited. The second repeat adds 2000 more to #7, giving 4000.
    ASSERT_EQ(DIZProcessBlock(u"#<count>=0", 1, 1), 0);
    for (const char16_t* line : {u"O1 repeat [2000]", u"#<count>=[#<count>+1]", u"#7=[#7+1]"})
        ASSERT_EQ(DIZProcessBlock(line, 1, 2), 0);
    ASSERT_EQ(DIZProcessBlockThreaded(u"O1 endrepeat", 1, 3), 0);
    double v = 0;
    EXPECT_EQ(DIZGetUserParameter(u"count", &v), 0);
    EXPECT_EQ(v, 2000);
    for (const char16_t* line : {u"O2 repeat [2000]", u"#7=[#7+1]"})
        ASSERT_EQ(DIZProcessBlock(line, 1, 4), 0);
    ASSERT_EQ(DIZProcessBlockThreaded(u"O2 endrepeat", 1, 5), 0);
    EXPECT_EQ(Parameter(7), 4000);
}

TEST_F(InterpExports, SystemGoesOnlyAfterItsWorker) {
    // The system object joins a worker still running before freeing the parts
    // it uses (as at library unload).
    for (int i = 0; i < 20; ++i) {
        // Each round leaves a worker running 200 passes and then drops the system at once. The
        // test passes only if the teardown waits for that worker rather than freeing what it uses.
        ASSERT_EQ(DIZProcessBlockThreaded(u"O1 repeat [200]", 1, 1), 0);
        ASSERT_EQ(DIZProcessBlock(u"G91 G0 X1", 1, 2), 0);
        ASSERT_EQ(DIZProcessBlockThreaded(u"O1 endrepeat", 1, 3), 0);
        diz::ReplaceCNCSystemForTests(nullptr);
        ASSERT_EQ(DIZInit(), 0);
    }
}

TEST_F(InterpExports, ToolLibraryExports) {
    EXPECT_EQ(DIZToolLibrarySetMaxTools(5, 2), 0);
    // G10 L1 P3 sets tool 3's Z offset to -2, and G10.2 P3 D6 sets its diameter to 6, as read back
    // below.
    EXPECT_EQ(DIZProcessBlock(u"G10 L1 P3 Z-2 X0.5", 1, 1), 0);
    EXPECT_EQ(DIZProcessBlock(u"G10.2 P3 D6", 1, 2), 0);
    TCNCTool tool{};
    EXPECT_EQ(DIZToolLibraryGetToolMM(3, &tool), 0);
    // The record is packed: copy fields out before comparing.
    const int id = tool.ID;
    const double z = tool.ZOffset, diameter = tool.Diameter;
    EXPECT_EQ(id, 3);
    EXPECT_EQ(z, -2);
    EXPECT_EQ(diameter, 6);
    TCNCTool* tools = nullptr;
    int32_t count = -1, used = -1;
    // The export allocates the array and hands it to the caller, who frees it with std::free.
    // After one tool was set, count reads 6 and used reads 1.
    EXPECT_EQ(DIZToolLibraryGetToolLibrary(&tools, &count, &used), 0);
    EXPECT_EQ(count, 6);
    EXPECT_EQ(used, 1);
    ASSERT_NE(tools, nullptr);
    const int first = tools[0].ID, second = tools[1].ID;
    EXPECT_EQ(first, 0); // the reset entry first, then the claimed tool
    EXPECT_EQ(second, 3);
    std::free(tools);
    // A null output record is refused with 6.
    EXPECT_EQ(DIZToolLibraryGetToolMM(3, nullptr), 6);
}

TEST_F(InterpExports, StorageExportsWithoutAController) {
    // 8192 bytes match the largest block size in the driver interface.
    uint8_t block[8192] = {};
    EXPECT_EQ(DIZMemoryBlockRead(1, block), 0);  // nothing to do
    EXPECT_EQ(CNCSDCardBlockWrite(1, block), 3); // needs the controller open
    EXPECT_EQ(DIZRunJobFromSDStorage(0), 3);
    // This only checks that the call returns with no controller connected.
    DIZConvertFileBuffer(u"a", u"b");
}

} // namespace
