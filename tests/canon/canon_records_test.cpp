// Non-motion records: spindle, outputs, messages, axis positions, pins, scan.
#include <cmath>
#include <numbers>
#include <utility>

#include "canon_fixture.h"

namespace diz::test {
namespace {

using CanonRecords = CanonTest;

// PWM is linear between the PWM and speed limits: 3500 is halfway through 1000 to 6000, so 10 +
// 0.5·90 = 55. In the second range 5 rpm maps to 2.5 and 7 to 3.5, which round to even as 2 and 4;
// below 1 rpm the output is 0, and with an empty speed range it is the minimum PWM.
TEST_F(CanonRecords, SpindlePWMValue) {
    struct Case {
        int32_t minPWM, maxPWM, minRPM, maxRPM;
        double r;
        double pwm;
    } cases[] = {
        {10, 100, 1000, 6000, 0.5, 0},    // below 1 rpm: off
        {10, 100, 1000, 6000, 1, 10},     // clamped up to the minimum
        {10, 100, 1000, 6000, 3500, 55},  // half way
        {10, 100, 1000, 6000, 9000, 100}, // clamped down to the maximum
        {0, 90, 0, 180, 5, 2},            // 2.5 rounds to even
        {0, 90, 0, 180, 7, 4},            // 3.5 rounds to even
        {20, 100, 3000, 3000, 5000, 20},  // no speed range: the minimum PWM
        {20, 50, 0, 100, 100, 50},
    };
    for (const Case& c : cases) {
        // The sixth argument, 500, comes back as the record's dwell.
        nml.SELECT_SPINDLE(2, c.minPWM, c.maxPWM, c.minRPM, c.maxRPM, 500, Id());
        nml.SET_SPINDLE_SPEED(c.r, Id());
        EXPECT_EQ(Last().ComCode, 76);
        EXPECT_EQ(Last().Generic.LaserPower, c.pwm) << c.r;
        EXPECT_EQ(Last().Generic.PinMask, 1);
        EXPECT_EQ(Last().Generic.Dwell, 500);
        // The status keeps the speed rounded to a whole rpm.
        EXPECT_EQ(nml.Status().fSpindleSpeed, std::nearbyint(c.r));
    }
    EXPECT_EQ(nml.Status().fCurrentSpindle, 2);
}

// Clockwise clears pin 2 before setting pin 1, and counter-clockwise does the reverse; stop clears
// both; mist uses pin 4 and flood pin 3. Each record is code 53 and type 7.
TEST_F(CanonRecords, OutputPinSequences) {
    using Seq = std::vector<std::pair<int32_t, int32_t>>;
    struct Case {
        const char* name;
        int32_t (TNMLInterface::*op)(const TNMLid&);
        Seq pins;
    } cases[] = {
        {"clockwise", &TNMLInterface::START_SPINDLE_CLOCKWISE, {{2, 0}, {1, 65535}}},
        {"counter-clockwise", &TNMLInterface::START_SPINDLE_COUNTERCLOCKWISE, {{1, 0}, {2, 65535}}},
        {"stop", &TNMLInterface::STOP_SPINDLE_TURNING, {{1, 0}, {2, 0}}},
        {"mist on", &TNMLInterface::MIST_ON, {{4, 65535}}},
        {"mist off", &TNMLInterface::MIST_OFF, {{4, 0}}},
        {"flood on", &TNMLInterface::FLOOD_ON, {{3, 65535}}},
        {"flood off", &TNMLInterface::FLOOD_OFF, {{3, 0}}},
    };
    for (const Case& c : cases) {
        // Clearing before each call lets got hold only that operation's records.
        planner.sent.clear();
        (nml.*c.op)(Id());
        Seq got;
        for (const TNMLCommand& r : planner.sent) {
            EXPECT_EQ(r.ComCode, 53) << c.name;
            EXPECT_EQ(r.CommandType, 7) << c.name;
            got.emplace_back(r.Generic.PinMask, r.Generic.OnOff);
        }
        EXPECT_EQ(got, c.pins) << c.name;
    }
}

// The two outputs differ only in the id, which goes up by one per record; after the ids are
// matched the packed bytes must be equal.
TEST_F(CanonRecords, AuxAndMotionOutputBitsAreTheSameRecord) {
    nml.SET_AUX_OUTPUT_BIT(5, Id());
    TNMLCommand aux = Last();
    nml.SET_MOTION_OUTPUT_BIT(5, Id());
    TNMLCommand motion = Last();
    EXPECT_EQ(motion.ID.NMLid, aux.ID.NMLid + 1);
    aux.ID.NMLid = motion.ID.NMLid;
    EXPECT_EQ(PackNMLCommand(aux), PackNMLCommand(motion));
    nml.CLEAR_AUX_OUTPUT_BIT(5, Id());
    EXPECT_EQ(Last().Generic.OnOff, 0);
}

// Each stop message is numbered in PinMask starting at 30000, and its text is kept in Msgs();
// Reset empties the list and starts the numbering again at 30000.
TEST_F(CanonRecords, ProgramMessagesAreNumberedFrom30000) {
    nml.PROGRAM_MESSAGE_STOP("first", Id());
    EXPECT_EQ(Last().ComCode, 85);
    EXPECT_EQ(Last().Generic.PinMask, 30000);
    EXPECT_TRUE(Last().Generic.Msg.empty()) << "the text stays in the library";
    nml.PROGRAM_MESSAGE_STOP("second", Id());
    EXPECT_EQ(Last().Generic.PinMask, 30001);
    EXPECT_EQ(nml.Msgs(), (std::vector<std::string>{"first", "second"}));
    nml.Reset();
    EXPECT_TRUE(nml.Msgs().empty());
    nml.PROGRAM_MESSAGE_STOP("again", Id());
    EXPECT_EQ(Last().Generic.PinMask, 30000);
}

TEST_F(CanonRecords, SetAxisPositionChangesOnlyFlaggedAxes) {
    Feed(5, 7);
    // Flags 1 | 256 select X and W; Y keeps the 7 from the feed and Z its 0, even though values
    // were given.
    nml.SET_AXIS_POSITION(1, 2, 3, 4, 5, 6, 7, 8, 9, 1 | 256, Id());
    EXPECT_EQ(Last().ComCode, 46);
    EXPECT_EQ(Last().CommandType, 8);
    EXPECT_EQ(Last().AxisMask, 257);
    EXPECT_EQ(Last().EndPos.tran.x, 1);
    EXPECT_EQ(Last().EndPos.tran.y, 7);
    EXPECT_EQ(Last().EndPos.w, 9);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_EQ(end.x, 1);
    EXPECT_EQ(end.y, 7);
    EXPECT_EQ(end.z, 0);

    // After USE_LENGTH_UNITS(1) the plain form reads 1 as inches, giving 25.4, while the _MM form
    // takes 3 as millimetres.
    nml.USE_LENGTH_UNITS(1, Id());
    nml.SET_AXIS_POSITION(0, 1, 0, 0, 0, 0, 0, 0, 0, 2, Id());
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.y, 25.4);
    nml.SET_AXIS_POSITION_MM(0, 0, 3, 0, 0, 0, 0, 0, 0, 4, Id());
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.z, 3);
}

// Raw steps are turned into millimetres per axis: X 500 / 100 = 5, and Y 1000 / -200 = -5; Z is
// not in mask 3, so the 77 steps are recorded but Z stays at 8.
TEST_F(CanonRecords, RawAxisPositionKeepsTheEndPointInMillimetres) {
    machine.Axis(axY).SetStepsMM(-200);
    Feed(0, 0, 8);
    nml.SET_AXIS_POSITION_RAW(500, 1000, 77, 0, 0, 0, 0, 0, 0, 3, Id());
    EXPECT_EQ(Last().Steps.Dist, (TAxes{500, 1000, 77, 0, 0, 0, 0, 0, 0}));
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, -5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 8);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 5);
    EXPECT_DOUBLE_EQ(end.z, 8);
}

// Whatever options are given, ESTOP goes out with coDirect; RESET_ESTOP_PIN goes out queued as
// code 9 and clears the estop state.
TEST_F(CanonRecords, EstopAlwaysGoesStraightToTheController) {
    for (int32_t options : {coCheckOnly, coQueued, coFileJob}) {
        nml.ESTOP(Id(options));
        EXPECT_EQ(Last().ComCode, 10);
        EXPECT_EQ(Last().ID.ComOptions, coDirect);
    }
    EXPECT_TRUE(nml.IsInEstop());
    nml.RESET_ESTOP_PIN(Id());
    EXPECT_EQ(Last().ComCode, 9);
    EXPECT_EQ(Last().ID.ComOptions, coQueued);
    EXPECT_FALSE(nml.IsInEstop());
}

TEST_F(CanonRecords, FieldsOfTheSmallRecords) {
    nml.SET_MOTION_CONTROL_MODE(2, 0.1, 90, Id());
    EXPECT_EQ(Last().ComCode, 61);
    EXPECT_EQ(Last().CommandType, 10);
    EXPECT_EQ(Last().Planner.MotionMode, 2);
    EXPECT_EQ(Last().Planner.tol, 0.1);
    // 90 degrees arrives as π/2 radians.
    EXPECT_DOUBLE_EQ(Last().Planner.angle, std::numbers::pi / 2);
    nml.SET_MOTION_CONTROL_MODE(3, 0, -5, Id());
    // A negative angle gives 0.
    EXPECT_EQ(Last().Planner.angle, 0);

    nml.SELECT_SPINDLE(3, 0, 100, 0, 1000, 0, Id());
    nml.DECLARE_TOOL(7, 2, Id());
    EXPECT_EQ(Last().ComCode, 73);
    EXPECT_EQ(Last().Generic.Tool, 7);
    // Branch 3 comes from the spindle selected just before.
    EXPECT_EQ(Last().Generic.Branch, 3);
    EXPECT_EQ(Last().Generic.Style, 2);

    nml.DWELL(1.5, Id());
    EXPECT_EQ(Last().ComCode, 66);
    EXPECT_EQ(Last().Generic.Dwell, 1.5);

    nml.PROGRAM_STOP(Id());
    EXPECT_EQ(Last().ComCode, 68);
    EXPECT_EQ(Last().Generic.PinMask, 65535);
    nml.WAIT_FOR_USER_INPUT(3, Id());
    EXPECT_EQ(Last().Generic.PinMask, 3);
    nml.WAIT_FOR_INPUT_BIT(16, Id());
    EXPECT_EQ(Last().ComCode, 67);
    EXPECT_EQ(Last().Generic.OnOff, 65535);

    nml.SET_USER_FLAG(2.5, Id());
    // 2.5 is stored as the whole number 2.
    EXPECT_EQ(Last().Generic.OnOff, 2);
    nml.FEEDRATE_OVERRIDE(80, Id());
    EXPECT_EQ(Last().Index, 80);
    EXPECT_EQ(nml.Status().fFeedrateOverride, 80);

    nml.SET_BASE_FREQUENCIES(4, 20000, 1, 1, Id(coDirect));
    EXPECT_EQ(Last().ComCode, 43);
    EXPECT_EQ(Last().Index, 4);
    EXPECT_EQ(Last().SpindleSpeed, 20000);
    EXPECT_EQ(Last().Turn, 1);
    EXPECT_EQ(Last().AxisMask, 1);

    nml.RESTORE_POSITION(12.5, 7, Id(coDirect));
    EXPECT_EQ(Last().ComCode, 58);
    EXPECT_EQ(Last().CommandType, 1);
    EXPECT_EQ(Last().FeedMMSec, 12.5);
    EXPECT_EQ(Last().AxisMask, 7);

    nml.ENABLE_CYCLESTART_PIN(1, 2, 3, Id());
    EXPECT_EQ(Last().Generic.OnOff, 1);
    EXPECT_EQ(Last().Generic.Style, 2);
    EXPECT_EQ(Last().Generic.Branch, 3);

    nml.TURN_PROBE_ON(2, Id());
    EXPECT_EQ(Last().Generic.OnOff, 2);
    EXPECT_TRUE(nml.Status().fProbing);
    nml.TURN_PROBE_OFF(Id());
    EXPECT_EQ(Last().Generic.OnOff, 0);
    EXPECT_FALSE(nml.Status().fProbing);

    nml.USE_LENGTH_UNITS(1, Id());
    nml.ENABLE_TERRAIN_FOLLOW_PINS(1, -1, 1, 0, Id());
    // In inches the -1 and 1 become -25.4 for X and 25.4 for Y.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, -25.4);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 25.4);
    EXPECT_DOUBLE_EQ(Last().FeedMMSec, 0.001);
}

// A scan sends two records, 34 then 35; the second has NML id 0 and G-code line -1 and goes out
// with options 2. 600 per minute gives the feed of 10.
TEST_F(CanonRecords, SurfaceScanIsDirectAndUnnumbered) {
    nml.PERFORM_SCAN_XY(0, 100, 0, 50, -5, 0, 1, 2, 600);
    ASSERT_EQ(planner.sent.size(), 2u);
    EXPECT_EQ(planner.sent[0].ComCode, 34);
    EXPECT_EQ(planner.sent[1].ComCode, 35);
    const TNMLCommand& r = planner.sent[1];
    EXPECT_EQ(r.ID.NMLid, 0);
    EXPECT_EQ(r.ID.GCid, -1);
    EXPECT_EQ(r.ID.ComOptions, 2);
    EXPECT_EQ(r.EndPos.tran.x, 100);
    EXPECT_EQ(r.EndPos.tran.y, 50);
    EXPECT_EQ(r.Center.z, -5);
    EXPECT_EQ(r.Normal.y, 2);
    EXPECT_EQ(r.FeedMMSec, 10);
    EXPECT_EQ(r.Steps.maxSPS, 1000);
    EXPECT_EQ(r.Generic.Style, 2);
    EXPECT_EQ(r.AxisMask, 7);

    planner.sent.clear();
    // The seventh argument set to 0 is refused before anything is sent.
    EXPECT_EQ(nml.PERFORM_SCAN_XY(0, 100, 0, 50, -5, 0, 0, 2, 600), ResultRefused);
    EXPECT_TRUE(planner.sent.empty());
    // With no machine definition the scan sends nothing.
    driver.SetMachineDef(nullptr);
    nml.PERFORM_SCAN_XY(0, 100, 0, 50, -5, 0, 1, 2, 600);
    EXPECT_TRUE(planner.sent.empty());

    // SAVE_SCAN also goes out with options 2, carrying the file name and tolerance.
    nml.SAVE_SCAN("scan.stl", 0.5);
    EXPECT_EQ(Last().ComCode, 33);
    EXPECT_EQ(Last().Generic.Msg, "scan.stl");
    EXPECT_EQ(Last().Generic.tol, 0.5);
    EXPECT_EQ(Last().ID.ComOptions, 2);
}

TEST_F(CanonRecords, PostProcessorFailuresAreReported) {
    // From now on the recorder returns 3 for every command.
    planner.result = 3;
    EXPECT_EQ(Feed(1), 3);
    EXPECT_EQ(nml.START_SPINDLE_CLOCKWISE(Id()), 3);
    // COMMENT still returns 0 while the post-processor returns 3.
    EXPECT_EQ(nml.COMMENT("never sent", Id()), 0);
}

} // namespace
} // namespace diz::test
