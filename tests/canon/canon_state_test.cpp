// Numbering, units, positions, backlash and extents of the canonical layer.
#include "canon_fixture.h"

namespace diz::test {
namespace {

using CanonState = CanonTest;

// Each record takes the next number from one counter. Feed(1) gets 1, the comment takes 2 without
// reaching the planner, and the dwell gets 3. Reset does not restart the counter, so the dwell
// after it gets 4, while GCid and ComOptions are copied from the Id passed in.
TEST_F(CanonState, NumberingCountsEveryRecordIncludingCommentsAndSurvivesReset) {
    Feed(1);
    EXPECT_EQ(Last().ID.NMLid, 1);
    nml.COMMENT("not handed on", Id());
    EXPECT_EQ(planner.sent.size(), 1u);
    nml.DWELL(0.5, Id());
    EXPECT_EQ(Last().ID.NMLid, 3);
    nml.Reset();
    nml.DWELL(0.5, Id(coDirect, 7));
    EXPECT_EQ(Last().ID.NMLid, 4);
    EXPECT_EQ(Last().ID.GCid, 7);
    EXPECT_EQ(Last().ID.ComOptions, coDirect);
}

// PERFORM_SCAN_XY and SAVE_SCAN together add three records numbered 0. The next dwell gets 2, so
// they take nothing from the counter the first dwell left at 1.
TEST_F(CanonState, RecordsBuiltOutsideTheCounterCarryZero) {
    nml.DWELL(1, Id());
    nml.PERFORM_SCAN_XY(0, 10, 0, 10, 0, 1, 1, 1, 60);
    nml.SAVE_SCAN("scan.stl", 1);
    ASSERT_EQ(planner.sent.size(), 4u);
    for (size_t i = 1; i < 4; ++i)
        EXPECT_EQ(planner.sent[i].ID.NMLid, 0);
    nml.DWELL(1, Id());
    EXPECT_EQ(Last().ID.NMLid, 2);
}

TEST_F(CanonState, StopModeSendsTheSameRecordTwiceRenumbered) {
    // One call sends two records with consecutive numbers and equal Axes. The ninth value, 256,
    // lands on W, and the second record carries Index 1, equal to the tenth argument here, as a
    // non-motion command.
    nml.SET_STOP_MODE(1, 2, 4, 8, 16, 32, 64, 128, 256, 1, Id());
    ASSERT_EQ(planner.sent.size(), 2u);
    const TNMLCommand& a = planner.sent[0];
    const TNMLCommand& b = planner.sent[1];
    EXPECT_EQ(a.ComCode, 11);
    EXPECT_EQ(b.ComCode, 82);
    EXPECT_EQ(b.ID.NMLid, a.ID.NMLid + 1);
    EXPECT_EQ(a.Axes, b.Axes);
    EXPECT_EQ(a.Axes[axW], 256);
    EXPECT_EQ(b.Index, 1);
    EXPECT_EQ(b.CommandType, ctNonMotion);
    // fProbing follows the call: the nonzero values here set it, and an all-zero call clears it.
    EXPECT_TRUE(nml.Status().fProbing);
    nml.SET_STOP_MODE(0, 0, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_FALSE(nml.Status().fProbing);
}

TEST_F(CanonState, LengthUnitsLeaveOriginsWhereTheyAreOnTheMachine) {
    nml.SET_ORIGIN_OFFSETS_MM(25.4, 0, 0, 50.8, 0, 0, 25.4, 0, 0, Id());
    nml.SET_AXIS_OFFSETS_MM(0, 2.54, 0, 0, 0, 0, 0, 0, 0, 3, Id());
    // Type 1 gives a factor of 25.4 mm per unit. Calling it a second time must not scale the
    // stored millimetre origins again, so X stays 25.4, A stays 50.8 and the Y axis offset stays
    // 2.54.
    nml.USE_LENGTH_UNITS(1, Id());
    nml.USE_LENGTH_UNITS(1, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fLinearUnits, 25.4);
    EXPECT_DOUBLE_EQ(nml.Status().fProgramOrigin.x, 25.4);
    EXPECT_DOUBLE_EQ(nml.Status().fProgramOrigin.a, 50.8);
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.y, 2.54);
    EXPECT_EQ(nml.GET_EXTERNAL_LENGTH_UNIT_TYPE(), 1);
    // X 1 inch lands one inch beyond the origin.
    nml.STRAIGHT_TRAVERSE(1, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    // 1 inch times 25.4, plus the 25.4 mm X origin, gives 50.8; the X axis offset is 0.
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 50.8);
    // With type 2 the factor is 1.0, and the origin, held in millimetres, still reads 25.4.
    nml.USE_LENGTH_UNITS(2, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fProgramOrigin.x, 25.4);
    EXPECT_DOUBLE_EQ(nml.Status().fLinearUnits, 1.0);

    // Type 3 is reported back as 3 and, like type 2, gives a factor of 1.0.
    nml.USE_LENGTH_UNITS(3, Id());
    EXPECT_EQ(nml.GET_EXTERNAL_LENGTH_UNIT_TYPE(), 3);
    EXPECT_DOUBLE_EQ(nml.Status().fLinearUnits, 1.0);
    EXPECT_DOUBLE_EQ(nml.Status().fProgramOrigin.x, 25.4);
}

TEST_F(CanonState, InchModeScalesAnglesToo) {
    // In inch mode the A value 90 is also multiplied by 25.4, giving 2286. TO_EXT_LEN divides by
    // the same factor, so 25.4 mm reads as 1.
    nml.USE_LENGTH_UNITS(1, Id());
    nml.STRAIGHT_FEED(1, 0, 0, 90, 0, 0, 0, 0, 0, Id());
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 25.4);
    EXPECT_DOUBLE_EQ(Last().EndPos.a, 2286);
    EXPECT_DOUBLE_EQ(nml.TO_EXT_LEN(25.4), 1.0);
}

TEST_F(CanonState, BacklashFollowsTheDirectionOfEachAxis) {
    // Only X has backlash. Feed(10) moves in the positive direction, so its end and delta are both
    // 10 + 0.05.
    machine.Axis(axX).SetBacklashMM(0.05);
    Feed(10);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 10.05);
    EXPECT_DOUBLE_EQ(Last().DeltaPos.tran.x, 10.05);
    // Reversing to 5 puts the end at 5 - 0.05 = 4.95. The expected delta, -5.05, is 4.95 less the
    // backlash-free 10, not less 10.05.
    Feed(5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 4.95);
    EXPECT_DOUBLE_EQ(Last().DeltaPos.tran.x, -5.05);
    // X does not move here, so it keeps the 4.95 of its last, negative direction; Y has no
    // backlash and ends at exactly 3.
    Feed(5, 3);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 4.95);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 3);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 5) << "the end point carries no backlash";
    // Both backlash queries report 0 for every axis and for lines -1, 0 and 42, even with X
    // backlash set.
    for (int line : {-1, 0, 42})
        for (int axis = 0; axis < AxisCount; ++axis) {
            EXPECT_EQ(nml.GetCurrentAxisBacklash(line, axis), 0);
            EXPECT_EQ(nml.GetRunningAxisBacklash(line, axis), 0);
        }
}

TEST_F(CanonState, ExtentsGrowWithFeedsOnlyAndResetClearsThem) {
    // A rapid to X 500 is flagged IsRapid and leaves the cut extents untouched.
    nml.STRAIGHT_TRAVERSE(500, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    EXPECT_EQ(nml.CutExtents().Axis[axX].Max, 0);
    EXPECT_EQ(Last().EndPos.IsRapid, 1);
    // The feed to (-3, 4) widens X to -3 and Y to 4. X Max stays 0, not 500, because only feeds
    // count.
    Feed(-3, 4);
    EXPECT_EQ(nml.CutExtents().Axis[axX].Min, -3);
    EXPECT_EQ(nml.CutExtents().Axis[axX].Max, 0);
    EXPECT_EQ(nml.CutExtents().Axis[axY].Max, 4);
    nml.Status().fFirstToolNum = 4;
    // Reset clears the extents, fFirstToolNum (set to 4 just before) and the end point.
    nml.Reset();
    EXPECT_EQ(nml.CutExtents().Axis[axX].Min, 0);
    EXPECT_EQ(nml.Status().fFirstToolNum, 0);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_EQ(end.x, 0);
    // Suspending offsets for G53 marks the part as having a location.
    nml.SUSPEND_OFFSETS_G53(true);
    EXPECT_TRUE(nml.CutExtents().PartHasLocation);
}

TEST_F(CanonState, OriginsAndToolOffsetsApplyUnlessSuspended) {
    // This sets X 10, Y 20, Z 30, and W 1 from the ninth argument. The axis offsets that follow
    // have mask 1, so only the 1 on X applies.
    nml.SET_ORIGIN_OFFSETS(10, 20, 30, 0, 0, 0, 0, 0, 1, Id());
    nml.SET_AXIS_OFFSETS(1, 2, 3, 0, 0, 0, 0, 0, 0, 1, Id()); // X only
    // The expected values give X = 10 + 1 + 0.5 = 11.5 and Z = 30 + 5 = 35.
    nml.USE_TOOL_LENGTH_OFFSET(5, 0.5);
    Feed(0, 0, 0);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 11.5);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 20);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 35);
    EXPECT_DOUBLE_EQ(Last().EndPos.w, 1);
    TNMLPos program;
    // The program-side end point holds the programmed 0 without any offset.
    nml.GetEndpointWithoutOffsets(program);
    EXPECT_DOUBLE_EQ(program.x, 0);
    EXPECT_DOUBLE_EQ(program.z, 0);

    // With offsets suspended, the feed lands on the raw 1, 2, 3 and W falls back to 0, so origin,
    // axis and tool offsets are all left out.
    nml.SUSPEND_OFFSETS_G53(true);
    Feed(1, 2, 3);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 1);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 3);
    EXPECT_DOUBLE_EQ(Last().EndPos.w, 0);
}

TEST_F(CanonState, AdjustAxisOffsetsMakesTheEndPointTheGivenCoordinate) {
    // With no offsets the machine point is (40, 30). Asking X to read 10 there sets the X axis
    // origin to 40 - 10 = 30. Y is outside mask 1, so its 99 is ignored.
    Feed(40, 30);
    nml.ADJUST_AXIS_OFFSETS(10, 99, 0, 0, 0, 0, 0, 0, 0, 1, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.x, 30);
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.y, 0);
}

TEST_F(CanonState, AdjustAxisOffsetsCountsTheOtherOffsets) {
    // Machine point (40, 30, 12) under a program origin and tool offsets:
    // afterwards it reads as the given coordinate, so nothing moves.
    nml.SET_ORIGIN_OFFSETS(10, 5, 2, 0, 0, 0, 0, 0, 0, Id());
    nml.USE_TOOL_LENGTH_OFFSET(3, 1);
    // On the machine, X = 10 origin + 29 + 1 tool = 40, Y = 5 + 25 = 30 and Z = 2 + 7 + 3 = 12.
    Feed(29, 25, 7);
    // Reading (0, 0, 0) at that point needs axis origins of 40 - 10 - 1 = 29, 30 - 5 = 25 and 12 -
    // 2 - 3 = 7. The following feed to 0 therefore lands on the same machine point.
    nml.ADJUST_AXIS_OFFSETS(0, 0, 0, 0, 0, 0, 0, 0, 0, 7, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.x, 29);
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.y, 25);
    EXPECT_DOUBLE_EQ(nml.Status().fAxisOrigin.z, 7);
    Feed(0, 0, 0);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.x, 40);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.y, 30);
    EXPECT_DOUBLE_EQ(Last().EndPos.tran.z, 12);
}

TEST_F(CanonState, PositionsFromTheDriver) {
    // In these expectations driver counts convert at 100 per millimetre: x 1000 is 10 mm, z -250
    // is -2.5 mm and probed y 300 is 3 mm.
    driver.position.x = 1000;
    driver.position.z = -250;
    driver.probed.y = 300;
    nml.SET_ORIGIN_OFFSETS(2, 0, 0, 0, 0, 0, 0, 0, 0, Id());
    nml.USE_TOOL_LENGTH_OFFSET(1, 0);
    TNMLPos pos;
    // The position comes back in program terms: X 10 - 2 origin = 8 and Z -2.5 - 1 tool length =
    // -3.5. Reading it also sets the end point to the machine value 10.
    nml.GET_EXTERNAL_POSITION_MM(pos, Id());
    EXPECT_DOUBLE_EQ(pos.x, 8);
    EXPECT_DOUBLE_EQ(pos.z, -3.5);
    TNMLPos end;
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 10);

    TNMLPos probed;
    nml.GET_EXTERNAL_PROBED_POSITION_MM(probed, Id());
    EXPECT_DOUBLE_EQ(probed.y, 3);
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 10) << "probing leaves the end point";

    const int32_t raw[9] = {200, 400, 0, 0, 0, 0, 0, 0, 0};
    // SyncWithHardware takes nine raw counts and moves the end point to them, so 200 and 400
    // become 2 and 4 mm.
    nml.SyncWithHardware(raw);
    nml.GetEndpointWithOffsets(end);
    EXPECT_DOUBLE_EQ(end.x, 2);
    EXPECT_DOUBLE_EQ(end.y, 4);
}

TEST_F(CanonState, NothingNeedsADriverToBuildRecords) {
    // Without a planner, records are still built: Feed returns 0, and the position query leaves
    // its argument unchanged.
    nml.SetPlanner(nullptr);
    EXPECT_EQ(Feed(5), 0);
    TNMLPos pos;
    pos.x = 99;
    nml.GET_EXTERNAL_POSITION_MM(pos, Id());
    EXPECT_EQ(pos.x, 99) << "no driver: position left as it was";
}

TEST_F(CanonState, FeedRates) {
    // A zero feed rate is floored to 0.001 on the linear rate, while the angular rate stays 0.
    nml.SET_FEED_RATE(0, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fCurrentLinearFeedRate, 0.001);
    EXPECT_DOUBLE_EQ(nml.Status().fCurrentAngularFeedRate, 0);
    nml.USE_LENGTH_UNITS(1, Id());
    // In inch mode, 600 per minute is kept as programmed and converted to 600 × 25.4 / 60 = 254
    // mm/s. The direct millimetre call gives 600 / 60 = 10 for both rates.
    nml.SET_FEED_RATE(600, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fProgrammedFeedrate, 600);
    EXPECT_DOUBLE_EQ(nml.Status().fCurrentLinearFeedRate, 254);
    nml.SET_FEED_RATE_DIRECT_MM(600, Id());
    EXPECT_DOUBLE_EQ(nml.Status().fCurrentLinearFeedRate, 10);
    EXPECT_DOUBLE_EQ(nml.Status().fCurrentAngularFeedRate, 10);
}

TEST_F(CanonState, MachineDefinitionOperations) {
    // The values are per axis in X to W order with mask 511. The 0 on Z is floored to 10, and the
    // machine-wide value becomes 800. One setup record goes to the planner, with 800 on X and Y
    // and a feed of 100.
    nml.SET_AXIS_ACCEL(500, 800, 0, 1, 1, 1, 1, 1, 1, 511, Id());
    EXPECT_EQ(machine.Axis(axX).MaxAccel(), 500);
    EXPECT_EQ(machine.Axis(axZ).MaxAccel(), 10) << "a zero acceleration is floored";
    EXPECT_EQ(machine.MaxAccelMMSec(), 800);
    EXPECT_EQ(planner.setups, 1);
    EXPECT_EQ(Last().ComCode, 28);
    EXPECT_EQ(Last().Axes[axX], 800);
    EXPECT_EQ(Last().Axes[axY], 800);
    EXPECT_EQ(Last().AxisMask, 63);
    EXPECT_EQ(Last().FeedMMSec, 100);

    nml.SET_AXIS_VEL(30, 40, 1, 1, 1, 1, 1, 1, 1, 511, Id());
    // 50 equals the hypotenuse of X 30 and Y 40.
    EXPECT_EQ(machine.MaxVelocityMMSec(), 50);
    EXPECT_EQ(planner.setups, 2);

    nml.USE_LENGTH_UNITS(1, Id());
    // In inch mode the machine settings are scaled too: backlash 0.01 becomes 0.254 mm, and soft
    // limits of ±1 become ±25.4 with 0 as the midpoint.
    nml.SET_AXIS_BACKLASH(0.01, 0, 0, 0, 0, 0, 0, 0, 0, 511, Id());
    EXPECT_DOUBLE_EQ(machine.Axis(axX).BacklashMM(), 0.254);
    nml.SET_SOFTLIM_MIN(-1, 0, 0, 0, 0, 0, 0, 0, 0, 511, Id());
    nml.SET_SOFTLIM_MAX(1, 0, 0, 0, 0, 0, 0, 0, 0, 511, Id());
    EXPECT_DOUBLE_EQ(machine.Axis(axX).SoftLimMinMM(), -25.4);
    EXPECT_DOUBLE_EQ(machine.Axis(axX).SoftLimMidMM(), 0);
    // 2540 steps per inch on Y is 100 per mm. The 0 on X ends up as 1 step per inch, that is
    // 1/25.4 per mm.
    nml.SET_STEPS_PER_UNIT(0, 2540, 1, 1, 1, 1, 1, 1, 1, 511, Id());
    EXPECT_DOUBLE_EQ(machine.Axis(axX).StepsMM(), 1 / 25.4);
    EXPECT_DOUBLE_EQ(machine.Axis(axY).StepsMM(), 100);
}

TEST_F(CanonState, MachineDefinitionOperationsKeepAxesOutsideTheMask) {
    // Y values set directly must survive calls whose mask 1 selects X alone, and W keeps its
    // default of 100 steps per mm.
    machine.Axis(axY).SetStepsMM(80);
    machine.Axis(axY).SetSoftLimMaxMM(250);
    machine.Axis(axY).SetMaxVelMMSec(70);
    nml.SET_STEPS_PER_UNIT(200, 0, 0, 0, 0, 0, 0, 0, 0, 1, Id());
    nml.SET_SOFTLIM_MAX(300, 0, 0, 0, 0, 0, 0, 0, 0, 1, Id());
    nml.SET_AXIS_VEL(30, 0, 0, 0, 0, 0, 0, 0, 0, 1, Id());
    EXPECT_EQ(machine.Axis(axX).StepsMM(), 200);
    EXPECT_EQ(machine.Axis(axY).StepsMM(), 80);
    EXPECT_EQ(machine.Axis(axW).StepsMM(), 100);
    EXPECT_EQ(machine.Axis(axX).SoftLimMaxMM(), 300);
    EXPECT_EQ(machine.Axis(axY).SoftLimMaxMM(), 250);
    EXPECT_EQ(machine.Axis(axX).MaxVelMMSec(), 30);
    EXPECT_EQ(machine.Axis(axY).MaxVelMMSec(), 70);
}

TEST_F(CanonState, MachineDefinitionOperationsNeedADefinition) {
    // With no machine definition, neither call sends a record or counts a setup.
    driver.SetMachineDef(nullptr);
    nml.SET_AXIS_ACCEL(500, 800, 0, 1, 1, 1, 1, 1, 1, 511, Id());
    nml.SET_AXIS_VEL(30, 40, 1, 1, 1, 1, 1, 1, 1, 511, Id());
    EXPECT_TRUE(planner.sent.empty());
    EXPECT_EQ(planner.setups, 0);
}

} // namespace
} // namespace diz::test

namespace diz::test {
namespace {

TEST(CanonWithBasePostProcessor, RecordsTheFeedAndSendsNothing) {
    // A base post processor wired to a driver only remembers the last command. The feed to X 5 is
    // stored as ComCode 32, and nothing reaches the driver.
    TBaseMechanicalDef machine;
    RecordingDriver driver;
    driver.SetMachineDef(&machine);
    TNMLPostProcessor base;
    base.SetHardware(&driver);
    TNMLInterface nml;
    nml.SetPlanner(&base);
    nml.STRAIGHT_FEED(5, 0, 0, 0, 0, 0, 0, 0, 0, TNMLid{0, -1, 0, coDirect});
    EXPECT_EQ(base.LastNMLCommand().ComCode, 32);
    EXPECT_EQ(base.LastNMLCommand().EndPos.tran.x, 5);
    EXPECT_TRUE(driver.sent.empty());
}

} // namespace
} // namespace diz::test
