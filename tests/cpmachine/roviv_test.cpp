/*
 * Tests TRoviv against RecordingDizCalls, a library double that logs each call as text such as
 * "ConnectToHardware(2,0)" and answers from scripted queues (results) or fixed values (always).
 * The fixture builds one TRoviv from the recorder, a TQZV holding the panel unit, scripted message
 * dialogs and a temporary folder that serves as the configuration directory. Its delay callback
 * logs "Delay(ms)" instead of waiting, so waits appear in order among the library calls. Tests
 * that need a live controller call connectKind2 first, which leaves a connected TRoviv and an
 * empty log, so each expectation sees only the calls under test.
 */
#include "RecordingDizCalls.h"

#include "controlpanel/machine/Roviv.h"

#include "common/core/ScriptedMessageDialogs.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstring>
#include <fstream>

using cptest::RecordingDizCalls;
using Calls = std::vector<std::string>;

namespace {

class RovivTest : public ::testing::Test {
protected:
    // The lambda captures this to reach dll, which already exists because it is declared before
    // roviv; recording instead of sleeping makes every wait checkable and costs no time.
    RovivTest()
        : roviv(dll, qzv, dialogs, folder.path().toStdString(),
                [this](unsigned ms) { dll.calls.push_back("Delay(" + std::to_string(ms) + ")"); }) {
        // Millimetres let positions and jog targets pass unconverted; tests that need inches
        // switch UnitSize themselves, and TRoviv reads it on each call, as PositionInThePanelUnit
        // shows by switching it after connecting.
        qzv.UnitSize = EuMillimeter;
    }
    // Kind 2 is accepted at once because ConnectToHardware succeeds unless scripted otherwise;
    // clearing the log afterwards hides the connect and status calls from later expectations.
    void connectKind2() {
        roviv.connectDIZ(2, 0);
        roviv.updateStatus();
        dll.calls.clear();
    }

    QTemporaryDir folder;
    RecordingDizCalls dll;
    TQZV qzv;
    TScriptedMessageDialogs dialogs;
    // Declared last because members are constructed in declaration order, so the folder, recorder,
    // unit holder and dialogs it takes exist before it does.
    TRoviv roviv;
};

TEST_F(RovivTest, ConnectTriesTheKindsInTurnAndSetsTheirBaseFrequencies) {
    struct Case {
        int answering;
        std::string frequencies;
    };
    // Kinds are tried as 2, 3, 5, 6. For answering 5, kinds 2 and 3 each get two refusals, so the
    // log holds ConnectToHardware(2,0) twice, (3,0) twice and (5,0) once, then the frequency call.
    // Kind 2 gets different base frequencies from the other three.
    const Case cases[] = {{2, "SetBaseFrequencies(75,75000,0,0)"},
                          {3, "SetBaseFrequencies(125,75000,1,0)"},
                          {5, "SetBaseFrequencies(125,75000,1,0)"},
                          {6, "SetBaseFrequencies(125,75000,1,0)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answering);
        RecordingDizCalls calls;
        // A fresh recorder and TRoviv for each case, so the scripted results and log of one case
        // cannot reach the next.
        TRoviv m(calls, qzv, dialogs, folder.path().toStdString(), [](unsigned) {});
        m.invertStep = true;
        // Each refused kind answers twice: the call and its one retry.
        for (int kind : {2, 3, 5, 6})
            if (kind < c.answering)
                calls.results["ConnectToHardware"].insert(calls.results["ConnectToHardware"].end(), {2, 2});
        ASSERT_TRUE(m.connectDIZ());
        EXPECT_EQ(m.HardwareID(), c.answering);
        EXPECT_TRUE(m.Active());
        Calls expected;
        for (int kind : {2, 3, 5, 6}) {
            if (kind > c.answering) break;
            expected.push_back("ConnectToHardware(" + std::to_string(kind) + ",0)");
            if (kind < c.answering) expected.push_back(expected.back());
        }
        expected.push_back(c.frequencies);
        EXPECT_EQ(calls.named("Conn").size() + calls.named("SetBase").size(), expected.size());
        Calls got;
        for (const auto& call : calls.calls)
            if (call.rfind("Conn", 0) == 0 || call.rfind("SetBase", 0) == 0) got.push_back(call);
        EXPECT_EQ(got, expected);
    }
}

TEST_F(RovivTest, NoKindAnsweringReportsTheLastCodeAndStaysInactive) {
    dll.always["ConnectToHardware"] = 2;
    EXPECT_FALSE(roviv.connectDIZ());
    EXPECT_FALSE(roviv.Active());
    // Four kinds with one retry each give eight calls; the message is the text for code 2, the
    // last refusal.
    EXPECT_EQ(dll.named("ConnectToHardware").size(), 8u);
    EXPECT_EQ(roviv.LastErrorString().toStdString(),
              "No Hardware has been detected. Controller is off / USB to controller is disconnected.");
    ASSERT_FALSE(roviv.DebugList().isEmpty());
    EXPECT_TRUE(roviv.DebugList().last().startsWith("Error on connect : No Hardware"));
}

TEST_F(RovivTest, ConnectInitialisesTheLibraryFirstWhateverLiesInTheCurrentFolder) {
    // No library file next to the program: the linked library is used anyway.
    roviv.ConnectAndSetConfiguration();
    // The first two logged calls are fixed, Init then SetTrajectoryPlanner; the default spindle
    // speed and a zero position are sent later in the same connect.
    ASSERT_GE(dll.calls.size(), 4u);
    EXPECT_EQ(dll.calls[0], "Init()");
    EXPECT_EQ(dll.calls[1], "SetTrajectoryPlanner(1,0)");
    EXPECT_TRUE(roviv.ReadyToGo());
    EXPECT_TRUE(roviv.Active());
    EXPECT_EQ(dll.named("SetSpindleSpeed"), (Calls{"SetSpindleSpeed(5000,2)"}));
    EXPECT_EQ(dll.named("SetAxisCoordinatesMM"), (Calls{"SetAxisCoordinatesMM(0,0,0,0,0,0,63,2)"}));
}

TEST_F(RovivTest, ModelDefaultsWithoutAConfigurationFile) {
    struct Case {
        int model, serial;
        double xy, z, acceleration, jogAcceleration;
    };
    // Models 4003 and 4001 choose defaults by model number; for the unknown model 1234 the serial
    // number decides, with 2850 and 2871 giving different step rates and accelerations.
    const Case cases[] = {
        {4003, 0, -157.48031496062993, 314.96062992125985, 250, 175},
        {4001, 0, -314.96062992125985, 314.96062992125985, 500, 350},
        {1234, 2850, -157.48031496062993, 157.48031496062993, 250, 175},
        {1234, 2871, -62.99212598, 62.99212598, 500, 500},
    };
    for (const Case& c : cases) {
        // One number names the case in failure output: model 1234 with serial 2850 shows as
        // 12342850.
        SCOPED_TRACE(c.model * 10000 + c.serial);
        dll.status.ModelNumber = c.model;
        dll.status.HardwareSerialNumber = c.serial;
        // Connecting inside the loop clears the log, so the one-call counts below hold for each
        // case and not for the whole loop.
        connectKind2();
        ASSERT_TRUE(roviv.LoadBasicConfig());
        ASSERT_TRUE(roviv.ApplyBasicConfig());
        const auto& cfg = roviv.Config();
        EXPECT_DOUBLE_EQ(cfg.StepsPerMM[0], c.xy);
        EXPECT_DOUBLE_EQ(cfg.StepsPerMM[1], c.xy);
        EXPECT_DOUBLE_EQ(cfg.StepsPerMM[2], c.z);
        EXPECT_DOUBLE_EQ(cfg.StepsPerMM[3], 33.334);
        EXPECT_DOUBLE_EQ(cfg.Max3DAccelerationMMSecSec, c.acceleration);
        EXPECT_DOUBLE_EQ(cfg.JogAcceleration, c.jogAcceleration);
        EXPECT_DOUBLE_EQ(cfg.Max3DVelocityMMSec, 100); // kept
        EXPECT_EQ(cfg.NumberOfAxes, 4);
        EXPECT_EQ(dll.named("ApiInit").size(), 1u);
        EXPECT_EQ(dll.named("GetConfiguration").size(), 1u);
    }
}

TEST_F(RovivTest, ConfigurationFileOfTheModelWins) {
    // The record is zero-filled, so bytes 64 to 95 and everything after the spindle values stay 0.
    // Layout: steps at 0, axis velocities at 32, machine values at 96, spindle integers at 120.
    char record[kBasicConfigurationSize] = {};
    const double steps[4] = {-100, -101, 102, 10};
    std::memcpy(record, steps, sizeof steps);
    const double velocities[4] = {20, 21, 22, 23};
    std::memcpy(record + 32, velocities, sizeof velocities);
    const double machine[3] = {50, 400, 50}; // velocity, acceleration, jog percent
    std::memcpy(record + 96, machine, sizeof machine);
    const int32_t spindle[2] = {900, 7000};
    std::memcpy(record + 120, spindle, sizeof spindle);
    // The file is named after the model number, so ModelNumber 4002 below makes LoadBasicConfig
    // pick it from the fixture folder.
    std::ofstream((folder.path() + "/ControlPanel4002.config").toStdString(), std::ios::binary)
        .write(record, sizeof record);

    dll.status.ModelNumber = 4002;
    connectKind2();
    ASSERT_TRUE(roviv.LoadBasicConfig());
    EXPECT_EQ(roviv.BasicConfig().SpindleRpmMax, 7000);
    roviv.ApplyBasicConfig();
    EXPECT_DOUBLE_EQ(roviv.Config().StepsPerMM[1], -101);
    EXPECT_DOUBLE_EQ(roviv.Config().MaxVelocityMM[3], 23);
    // Derived value: acceleration 400 at jog percent 50 gives 400 × 50 / 100 = 200.
    EXPECT_DOUBLE_EQ(roviv.Config().JogAcceleration, 200);
}

TEST_F(RovivTest, JogInInchesSendsMillimetresAndEmptyAxesAsZero) {
    dll.interp.LinearUnits = 1.0;
    qzv.UnitSize = UsInches;
    connectKind2();
    // Trace: speed 10 in becomes 254, X 1 in becomes 25.4, the empty Y goes out as 0, Z −0.5 in
    // becomes −12.7, the rotary A stays 90, and mask 1|4|8 appears as 13.
    roviv.Jog(10, TXyza{1, UnknownAxisValue, -0.5, 90}, 1 | 4 | 8, false, 2);
    EXPECT_EQ(dll.calls, (Calls{"GetInterpreterStatus(*)", "SetStopModeNone(2)",
                                "StartLinearMaskedMoveAbsMM(254,*,13,1,2)"}));
    ASSERT_EQ(dll.lastTarget.size(), 9u);
    EXPECT_DOUBLE_EQ(dll.lastTarget[0], 25.4);
    EXPECT_DOUBLE_EQ(dll.lastTarget[1], 0);
    EXPECT_DOUBLE_EQ(dll.lastTarget[2], -12.7);
    EXPECT_DOUBLE_EQ(dll.lastTarget[3], 90); // the rotary axis passes unchanged

    dll.calls.clear();
    roviv.Jog(10, TXyza{}, 0, true, 0); // no axis: nothing moves
    EXPECT_TRUE(dll.named("StartLinear").empty());

    roviv.disconnectDIZ();
    dll.calls.clear();
    // After disconnecting, Jog makes no library call at all, not even a status read.
    roviv.Jog(10, TXyza{1, 1, 1, 1}, 15, true, 2);
    EXPECT_TRUE(dll.calls.empty());
}

TEST_F(RovivTest, ProbeSetUpAndCircuitTest) {
    connectKind2();
    roviv.ResetProbePolarity();
    // Each step is followed by a 5 ms wait, including the step before the second stop-mode call.
    EXPECT_EQ(dll.calls, (Calls{"SetProbe(2,2)", "Delay(5)", "SetProbe(0,2)", "Delay(5)",
                                "SetStopModeNone(2)", "Delay(5)", "SetStopModeNone(2)"}));
    dll.calls.clear();
    // A refused first step skips the others, but not the waits.
    dll.results["SetProbe"] = {3, 3};
    roviv.ResetProbePolarity();
    EXPECT_EQ(dll.without({"Delay"}), (Calls{"SetProbe(2,2)", "SetProbe(2,2)", "SetStopModeNone(2)"}));

    dll.calls.clear();
    roviv.setStopModeProbe();
    EXPECT_EQ(dll.calls, (Calls{"SetStopMode(*,0,2)"}));

    dll.status.IsProbeActivated = 1;
    // With probing active, input bit 0x100 set reads as probe off and clear reads as probe on.
    dll.status.InputPins = 0x100;
    EXPECT_FALSE(roviv.ProbeIsOn());
    dll.status.InputPins = 0;
    EXPECT_TRUE(roviv.ProbeIsOn());
    EXPECT_TRUE(roviv.getProbePosition());
}

TEST_F(RovivTest, EStopReachesTheLibraryBeforeAnyWait) {
    connectKind2();
    // The first logged call is Estop(), ahead of any Delay, and exactly one Pause is sent.
    ASSERT_TRUE(roviv.EStopDIZ());
    ASSERT_FALSE(dll.calls.empty());
    EXPECT_EQ(dll.calls.front(), "Estop()");
    EXPECT_EQ(dll.named("Estop").size(), 1u);
    EXPECT_EQ(dll.named("Pause").size(), 1u);

    dll.calls.clear();
    // The first Estop answers 10, the ESTOP code; TRoviv then sends a second Estop, which
    // succeeds, so two are logged.
    dll.results["Estop"] = {10};
    EXPECT_TRUE(roviv.EStopDIZ()); // the second e-stop after the pin reset holds
    EXPECT_EQ(dll.named("Estop").size(), 2u);
    dll.calls.clear();
    // With every Estop refused the call fails and leaves the operator message last in the debug
    // list.
    dll.always["Estop"] = 2;
    EXPECT_FALSE(roviv.EStopDIZ());
    EXPECT_EQ(roviv.DebugList().last().toStdString(),
              "EStop Failure! Press the Red button on your controller!");
}

TEST_F(RovivTest, EStopPinResetRetriesOnlyMinusOne) {
    // A result of 1 is returned at once with no retry; only −1 is retried, after a 4 ms wait, and
    // the retry's 0 becomes the result.
    dll.results["ResetEstopPin"] = {1};
    EXPECT_EQ(roviv.ResetCNCEStopPin(), 1);
    EXPECT_EQ(dll.calls, (Calls{"ResetEstopPin(2)"}));
    dll.calls.clear();
    dll.results["ResetEstopPin"] = {-1, 0};
    EXPECT_EQ(roviv.ResetCNCEStopPin(), 0);
    EXPECT_EQ(dll.calls, (Calls{"ResetEstopPin(2)", "Delay(4)", "ResetEstopPin(2)"}));
}

TEST_F(RovivTest, PositionInThePanelUnit) {
    dll.status.PositionMM[0] = 25.4;
    dll.status.PositionMM[1] = 10;
    dll.status.PositionMM[2] = -3;
    dll.status.PositionMM[3] = 45;
    roviv.updateStatus();
    const TXyza off = roviv.Position();
    // Before connecting, status updates do not reach Position: every axis reads UnknownAxisValue.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(off[i], UnknownAxisValue); // not connected
    connectKind2();
    qzv.UnitSize = UsInches;
    const TXyza inch = roviv.Position();
    EXPECT_DOUBLE_EQ(inch.X, 1.0);
    // 10 mm is 0.393700… in; exact equality with 0.3937 shows the value is rounded to four
    // decimals.
    EXPECT_DOUBLE_EQ(inch.Y, 0.3937);
    qzv.UnitSize = EuMillimeter;
    EXPECT_DOUBLE_EQ(roviv.Position().X, 25.4);
}

TEST_F(RovivTest, SetPositionChecksAllFourAxes) {
    connectKind2();
    dll.status.PositionMM[0] = 5;
    // The read-back X is 5 and matches the request, so the write is accepted; mask 1 appears as
    // the seventh argument.
    EXPECT_TRUE(roviv.setPosition(TXyza{5, 0, 0, 0}, 1));
    EXPECT_EQ(dll.named("SetAxisCoordinatesMM"), (Calls{"SetAxisCoordinatesMM(5,0,0,0,0,0,1,2)"}));
    dll.status.PositionMM[3] = 0.02; // an axis outside the mask differs
    // Only X is in the mask, yet a difference of 0.02 on A is enough to fail the check.
    EXPECT_FALSE(roviv.setPosition(TXyza{5, 0, 0, 0}, 1));
}

TEST_F(RovivTest, ResultCodeTexts) {
    EXPECT_EQ(ResultCodeText(0).toStdString(), "No Error.");
    EXPECT_EQ(ResultCodeText(5).toStdString(), "There is no SD Card in the Controller");
    EXPECT_EQ(ResultCodeText(10).toStdString(), "The API is in ESTOP.");
    EXPECT_EQ(ResultCodeText(999).toStdString(), "Undefined Error.");
    // Codes 13 and −1 give an empty text while 999 gives "Undefined Error.", so an empty result
    // does not mean no error.
    EXPECT_TRUE(ResultCodeText(13).isEmpty());
    EXPECT_TRUE(ResultCodeText(-1).isEmpty());
}

TEST_F(RovivTest, RefusedFileIsShownWithTheLibrarysError) {
    connectKind2();
    // Two refusals are the call and its retry; the dialog joins the path, the code and the
    // library's error text, with \r as the line break.
    dll.results["ProcessGCodeFile"] = {9, 9};
    dll.errorText = u"bad word";
    EXPECT_FALSE(roviv.SendFileToController("/x/job.nc"));
    EXPECT_EQ(dll.named("ProcessGCodeFile"),
              (Calls{"ProcessGCodeFile(/x/job.nc,3)", "ProcessGCodeFile(/x/job.nc,3)"}));
    ASSERT_EQ(dialogs.Shown.size(), 1);
    EXPECT_EQ(dialogs.Shown[0].Caption.toStdString(), "/!\\ Warning");
    EXPECT_EQ(dialogs.Shown[0].Text.toStdString(),
              "File [/x/job.nc] is not loading to RoViv controller!\r\rError Code [9]: bad word\r");
    // Once the scripted results run out the send succeeds and no second dialog appears.
    EXPECT_TRUE(roviv.SendFileToController("/x/job.nc"));
    EXPECT_EQ(dialogs.Shown.size(), 1);
}

TEST_F(RovivTest, ScriptRunsLinesAsDirectBlocksAndStopsAtARefusal) {
    connectKind2();
    dll.results["ProcessBlock"] = {0, 4};
    // The first line is accepted and the second refused with 4, so the third is never sent and 4
    // is returned; each block carries its 1-based line number.
    EXPECT_EQ(roviv.RunScript({"G0 X1", "G0 X2", "G0 X3"}), 4);
    EXPECT_EQ(dll.named("ProcessBlock"), (Calls{"ProcessBlock(G0 X1,2,1)", "ProcessBlock(G0 X2,2,2)"}));
    EXPECT_EQ(roviv.LastErrorString().toStdString(), "Motion is already in Progress.");
    // A missing file returns 7 with an error text that starts with "File: ".
    EXPECT_EQ(roviv.RunScriptFromIni(folder.path() + "/none.ini", "Home"), 7);
    EXPECT_TRUE(roviv.LastErrorString().startsWith("File: "));
}

} // namespace
