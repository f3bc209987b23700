// How controller status becomes the exported status record.
#include <cstring>

#include "diz.h"
#include "diz/api/utf16_text.h"
#include "export_fixture.h"

using namespace diz;
using namespace diz::test;

namespace {

// Installs the system and zeroes the record, so each test starts from a known status and any text
// written can be read back with Message.
class Status : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        Install();
        std::memset(&status, 0, sizeof status);
    }
    std::string Message() const { return Utf16ToUtf8(status.StatMessage); }
    THardwareStatusStructure status;
};

TEST_F(Status, WithoutControllerOnlyTheStoredCodeIsReported) {
    // Filling with 0x11 makes untouched bytes recognisable, so the later compares can tell which
    // fields were written.
    std::memset(&status, 0x11, sizeof status);
    const THardwareStatusStructure before = status;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(status.ErrorNumber, 0);
    // Code 0 writes no text, and nothing else is filled.
    EXPECT_EQ(std::memcmp(status.StatMessage, before.StatMessage, sizeof status.StatMessage), 0);
    EXPECT_EQ(status.IsConnected, before.IsConnected);
}

// The text follows IsWaitingFor: below 30000 it is No Error; from 30000 the offset picks a program
// message, 30000 the first and 30002 the third, and an offset past the list gives No Message.
TEST_F(Status, MessageRules) {
    TSimController& sim = ConnectSim();
    rec.canonical->messages = {"first", "second"};
    struct Case {
        int waitingFor;
        size_t messages;
        const char* text;
    };
    const Case cases[] = {
        {0, 2, "No Error"},       {29999, 2, "No Error"}, {30000, 2, "first"},
        {30002, 2, "No Message"}, {30002, 3, "third"},    {40000, 3, "No Message"},
    };
    for (const Case& c : cases) {
        rec.canonical->messages.resize(c.messages);
        if (c.messages == 3) rec.canonical->messages[2] = "third";
        sim.view.IsWaitingFor = c.waitingFor;
        ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
        EXPECT_EQ(Message(), c.text) << c.waitingFor;
        EXPECT_EQ(status.IsWaitingFor, c.waitingFor);
    }
}

// Code 30000 selects the single 300-unit message, which arrives cut to 255 units.
TEST_F(Status, LongProgramMessageIsCutAt255Units) {
    TSimController& sim = ConnectSim();
    rec.canonical->messages = {std::string(300, 'm')};
    sim.view.IsWaitingFor = 30000;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(Message(), std::string(255, 'm'));
}

// buffer holds 256 units, so at most 255 plus a terminator: a pair at 254 and 255 would be split
// by the cut, so both halves go and 254 remain; 255 plain units fit exactly; empty text gives just
// the terminator.
TEST_F(Status, CutNeverSplitsASurrogatePair) {
    char16_t buffer[256];
    std::u16string text(254, u'a');
    text += u"\U0001F600"; // units 254 and 255
    CopyToFixedWide(text, buffer);
    EXPECT_EQ(std::u16string(buffer).size(), 254u);
    text = std::u16string(255, u'b');
    CopyToFixedWide(text, buffer);
    EXPECT_EQ(std::u16string(buffer), text);
    CopyToFixedWide(u"", buffer);
    EXPECT_EQ(buffer[0], 0);
}

TEST_F(Status, ControllerFieldsAndPositions) {
    TSimController& sim = ConnectSim();
    system->MachineDef().Axis(0).SetStepsMM(200);
    system->MachineDef().Axis(3).SetStepsMM(10);
    rec.canonical->unitFactor = 25.4;
    rec.canonical->currentBacklash = {5, 0, 0, 2, 9, 0, 0, 0, 0};
    rec.canonical->runningBacklash = {7, 0, 0, 0, 0, 0, 0, 0, 0};
    TControllerStatusView& v = sim.view;
    v.Positions = {2005, 300, -100, 42, 50, 0, 0, 0, 1000};
    v.ProbedPosition = {400, 0, 0, 20, 0, 0, 0, 0, 0};
    v.ExecutingID = 17;
    v.RunTime = 12345;
    v.CompileTime = 9;
    v.ModelNumber = 6;
    v.HardwareSerialNumber = 4242;
    v.FirmwareMustBeUpdated = true;
    v.FirmwareVersionInstalled = 31;
    v.TimeInMillisecondsLongWord = 99;
    v.IsInPosition = false;
    v.IsPaused = true;
    v.OutIO = 0x15;
    v.AllInputs = 0x2A;
    v.Q = 88;
    v.UserFlag = 3;
    v.ACK = 51;

    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(status.IsConnected, 1);
    EXPECT_EQ(status.MotionStreamLineNumber, 17);
    // X to A lose the current backlash correction; B keeps its steps.
    EXPECT_EQ(status.RawPositionInSteps[0], 2000);
    EXPECT_EQ(status.RawPositionInSteps[3], 40);
    EXPECT_EQ(status.RawPositionInSteps[4], 50);
    // Millimetres are steps divided by StepsMM: 2000 / 200 = 10, 40 / 10 = 4, and axis 8, left at
    // the default 100, gives 1000 / 100 = 10.
    EXPECT_EQ(status.PositionMM[0], 10);
    EXPECT_EQ(status.PositionMM[3], 4);
    EXPECT_EQ(status.PositionMM[8], 10);
    // Position and ProbePositionMM both divide millimetres by the unit factor: probes 400 / 200 =
    // 2 and 20 / 10 = 2 become 2 / 25.4.
    EXPECT_DOUBLE_EQ(status.Position[0], 10 / 25.4);
    EXPECT_DOUBLE_EQ(status.ProbePositionMM[0], 2 / 25.4);
    EXPECT_DOUBLE_EQ(status.ProbePositionMM[3], 2 / 25.4);
    // RunTime 12345 is reported divided by 100 and truncated, 123; CompileTime passes unchanged.
    EXPECT_EQ(status.MotionStreamJobDuration, 123);
    EXPECT_EQ(status.MotionStreamLoadTime, 9);
    EXPECT_EQ(status.ModelNumber, 6);
    EXPECT_EQ(status.HardwareSerialNumber, 4242);
    EXPECT_EQ(status.FirmwareIsUpdateRequired, 1);
    EXPECT_EQ(status.FirmwareVersionInstalled, 31);
    EXPECT_EQ(status.TimeInMilliseconds, 99);
    EXPECT_EQ(status.IsMotionInProgress, 1);
    EXPECT_EQ(status.IsPaused, 1);
    EXPECT_EQ(status.OutputPins, 0x15);
    EXPECT_EQ(status.InputPins, 0x2A);
    EXPECT_EQ(status.Perf, 88);
    EXPECT_EQ(status.UserFlag, 3);
    EXPECT_EQ(status.Ack, 51);

    // While a stored job runs, the running correction applies.
    v.MotionStreamIsRunInProgress = true;
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    // 2005 - 7 = 1998: the running correction replaces the current one.
    EXPECT_EQ(status.RawPositionInSteps[0], 1998);
    EXPECT_EQ(status.MotionStreamIsRunInProgress, 1);
}

// A failed poll (2) with the controller closed writes only IsConnected, ErrorNumber and the text;
// the -5 sentinel shows the line number is left alone.
TEST_F(Status, FailedPollReportsItsCodeAndOnlyTheConnection) {
    TSimController& sim = ConnectSim();
    sim.statusResult = 2;
    sim.view.IsOpen = false;
    status.MotionStreamLineNumber = -5;
    EXPECT_EQ(DIZGetHardwareStatus(&status), 2);
    EXPECT_EQ(status.IsConnected, 0);
    EXPECT_EQ(status.ErrorNumber, 2);
    EXPECT_EQ(Message(), "Hardware is not Connected");
    EXPECT_EQ(status.MotionStreamLineNumber, -5);
}

TEST_F(Status, EveryResultCodeWritesItsText) {
    TSimController& sim = ConnectSim();
    struct Case {
        int code;
        const char* text;
    };
    const Case cases[] = {
        {1, "API not Inited"},
        {2, "Hardware is not Connected"},
        {3, "Command not supported by Hardware"},
        {4, "Machine is Not In Position"},
        {5, "Missing SD Card"},
        {6, "Out of Range"},
        {7, "File not Found"},
        {8, "Buffer is already Open"},
        {9, "Invalid File"},
        {10, "EStop is Latched"},
        {11, "Hardware is Not moving"},
        {12, "Unsupported Command"},
        {13, "Error Processing GCode"},
        {999, "Undefined Error"},
        {14, ""}, // outside the table: no text is written
    };
    for (const Case& c : cases) {
        // Zeroed per case so the empty text expected for 14 cannot be left over from an earlier
        // case.
        std::memset(&status, 0, sizeof status);
        sim.statusResult = c.code;
        EXPECT_EQ(DIZGetHardwareStatus(&status), c.code);
        EXPECT_EQ(status.ErrorNumber, c.code);
        EXPECT_EQ(Message(), c.text) << c.code;
    }
}

// DIZReadProbedPosition divides steps by StepsMM but not by the unit factor: 10 / 10 = 1 up to 360
// / 60 = 6.
TEST_F(Status, ProbedPositionInMillimetresWithoutUnitConversion) {
    TSimController& sim = ConnectSim();
    rec.canonical->unitFactor = 25.4;
    for (int i = 0; i < 6; ++i)
        system->MachineDef().Axis(i).SetStepsMM(10.0 * (i + 1));
    sim.view.ProbedPosition = {10, 40, 90, 160, 250, 360, 0, 0, 0};
    ASSERT_EQ(DIZReadProbedPosition(&status), 0);
    for (int i = 0; i < 6; ++i)
        EXPECT_DOUBLE_EQ(status.ProbePositionMM[i], i + 1.0) << i;
}

TEST_F(Status, InterpreterStatus) {
    TCanonicalStatus& s = rec.canonical->status;
    s.ActiveGCodes.fill(-1);
    s.ActiveGCodes[1] = 10;
    s.ActiveMCodes[0] = 30;
    s.ActivePlane = 3;
    s.FeedRate = 12.5;
    s.LinearUnits = 25.4;
    s.SpindleSpeed = 18000;
    s.FeedrateOverride = 62.5; // half to even
    // ProgramOrigin.c lands in ProgramOrigin[5]; entries 6 to 8 are not written.
    s.ProgramOrigin.c = 4;
    s.AxisOrigin.x = -1;
    s.CurrentToolLengthOffset = 3.25;
    s.CurrentSpindle = 2;
    s.FirstToolNum = 5;
    // The endpoint's first six coordinates become Position X to C, so C reads 6.
    rec.canonical->endpoint = TNMLPos{1, 2, 3, 4, 5, 6, 7, 8, 9};
    rec.interpreter->busy = true;

    TInterpStatusStructure out;
    // 0x33 in every byte marks the fields the export leaves alone.
    std::memset(&out, 0x33, sizeof out);
    const TInterpStatusStructure before = out;
    ASSERT_EQ(DIZGetInterpreterStatus(&out), 0);
    // Unary + turns each field into a value, so EXPECT_EQ, which takes references, never binds to
    // a record field directly.
    EXPECT_EQ(+out.ActiveGCodes[0], -1);
    EXPECT_EQ(+out.ActiveGCodes[1], 10);
    EXPECT_EQ(+out.ActiveMCodes[0], 30);
    EXPECT_EQ(+out.IsBusy, 1);
    EXPECT_EQ(+out.ActivePlane, 3);
    EXPECT_EQ(+out.FeedRate, 12.5);
    EXPECT_EQ(+out.LinearUnits, 25.4);
    EXPECT_EQ(+out.SpindleSpeed, 18000);
    EXPECT_EQ(+out.FeedRateOverride, 62);
    EXPECT_EQ(+out.ProgramOrigin[5], 4);
    EXPECT_EQ(+out.AxisOrigin[0], -1);
    EXPECT_EQ(+out.CurrentToolLengthOffset, 3.25);
    EXPECT_EQ(+out.CurrentSpindle, 2);
    EXPECT_EQ(+out.FirstToolNum, 5);
    EXPECT_EQ(+out.Position.X, 1);
    EXPECT_EQ(+out.Position.C, 6);
    // Fields that are not filled stay as the caller left them.
    EXPECT_EQ(+out.CurrentTool, before.CurrentTool);
    EXPECT_EQ(std::memcmp(&out.ProgramOrigin[6], &before.ProgramOrigin[6], 3 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(out.Msg, before.Msg, sizeof out.Msg), 0);
}

TEST_F(Status, TextExportsHoldTheirText) {
    rec.canonical->error = "Bad number format";
    // The returned pointer refers to text held by the library; with the error text unchanged a
    // second call returns the same pointer.
    const char16_t* text = DIZLastGCodeErrorString();
    EXPECT_EQ(std::u16string(text), u"Bad number format");
    EXPECT_EQ(DIZLastGCodeErrorString(), text); // unchanged text, same buffer
    TSimController& sim = ConnectSim();
    sim.SetDesc9("Router 6 axis");
    EXPECT_EQ(std::u16string(DIZHardwareIdentification()), u"Router 6 axis");
}

// Axis i gets -1 - i and 1 + i; the export writes the minima of the first six axes to ext[0..5]
// and their maxima to ext[6..11], and after DIZZeroExtents ext[0] reads 0.
TEST_F(Status, ExtentsMinimaThenMaxima) {
    for (int i = 0; i < 9; ++i)
        rec.canonical->extents.Axis[static_cast<size_t>(i)] = {-1.0 - i, 1.0 + i, 0, 0};
    double ext[12];
    ASSERT_EQ(DIZGetExtentsMM(ext), 0);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(ext[i], -1.0 - i);
        EXPECT_EQ(ext[6 + i], 1.0 + i);
    }
    ASSERT_EQ(DIZZeroExtents(), 0);
    ASSERT_EQ(DIZGetExtentsMM(ext), 0);
    EXPECT_EQ(ext[0], 0);
}

// The command holds a string and a data vector; the exported record copies the scalar fields but
// writes 0 into DataRef and MsgRef, which the 0xEE filling shows were written, not left.
TEST_F(Status, LastCommandIsCopiedOutWithoutReferences) {
    TNMLCommand cmd;
    cmd.ComCode = 32;
    cmd.ID = TNMLid{7, -1, 0, 2};
    cmd.Generic.Msg = "hello";
    cmd.Data = {1, 2, 3};
    cmd.Relative = true;
    cmd.FeedMMSec = 12.5;
    system->Planner().ProcessNMLCommand(cmd);
    TNMLCommandRecord out;
    std::memset(&out, 0xEE, sizeof out);
    ASSERT_EQ(DIZGetLastNMLCommand(&out), 0);
    EXPECT_EQ(+out.ComCode, 32);
    EXPECT_EQ(+out.ID.NMLid, 7);
    EXPECT_EQ(+out.ID.GCid, -1);
    EXPECT_EQ(+out.ID.ComOptions, 2);
    EXPECT_EQ(+out.Relative, 1);
    EXPECT_EQ(+out.FeedMMSec, 12.5);
    EXPECT_EQ(+out.DataRef, 0u);
    EXPECT_EQ(+out.Generic.MsgRef, 0u);
}

} // namespace
