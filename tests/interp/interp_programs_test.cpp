// Programs through the interpreter into the recording canonical layer: the
// canonical lines each gives, the result, the failing line and its error text.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "canon_lines.h"
#include "canon_run.h"

namespace diz::test {
namespace {

// One row of the program table. Every field but the name and program text is compared with what a
// fresh run gives. The row's name is what failure output prints for it.
struct ProgramCase {
    const char* name;
    // Lines are counted from 1 in the order given here. As HeaderCommentConsumed shows, a leading
    // "%" line and the comment right after it record nothing, so "%\n(header)\n(hello)" gives only
    // Comment("hello").
    const char* program; // lines separated by '\n'
    // Every line the recording layer received, in order and compared as a whole. This includes
    // lines from blocks before a failure: ZeroFeedAfterMCodes expects START_SPINDLE_CLOCKWISE even
    // though the same block then fails. It also includes the interpreter's own comment lines,
    // which appear only on a change: "G90\nG91\nG91\nG90" gives just two.
    std::vector<std::string> expected;
    // The code the whole program returns; 0 means every line passed. A failure stops the run, so
    // lines after it add nothing to expected, as in AxisWordsAfterG80.
    int result = 0;
    int failedLine = 0;
    // When null, only the code and the line are checked. Otherwise the full text, including its
    // prefix and the "at Line No:" tail, must match exactly.
    const char* errorText = nullptr; // exact last error text when given
};

// Widens each byte through unsigned char, so bytes above 0x7F become U+0080 to U+00FF instead of
// being sign-extended. Every case here is plain ASCII, so this only sets the rule for the
// conversion.
std::u16string u16(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

// gtest finds this overload in the parameter's namespace and uses it when it prints a parameter. A
// failure then shows the case name instead of a dump of the struct's bytes.
void PrintTo(const ProgramCase& c, std::ostream* os) {
    *os << c.name;
}

// Four instantiations below feed this one test with their case lists. No name generator is passed,
// so each instance is named by its prefix and index, and PrintTo supplies the readable case name
// in failure output.
class ProgramTable : public ::testing::TestWithParam<ProgramCase> {};

TEST_P(ProgramTable, GivesCanonicalLines) {
    const ProgramCase& c = GetParam();
    // A fresh run per case, so no parameter, modal state, offset or defined sub leaks from one
    // case into the next.
    TCanonRun run;
    // Starts at -1 so the equality check below passes only if the run actually reports a line.
    // That holds for passing cases too, whose expected line is 0.
    int failed = -1;
    // The program text goes in whole; splitting at '\n' and numbering the lines is the run's job.
    const int r = run.Program(u16(c.program), failed);
    EXPECT_EQ(r, c.result);
    EXPECT_EQ(failed, c.failedLine);
    // The recorded lines must match exactly, including their formatting. Worked case:
    // InverseTimeRate "G93 G1 X10 F2" expects Rate(20) before the feed, and InverseTimeRotaryOnly
    // "G93 G1 A90 F2" expects Rate(180), so each takes the move's length times F.
    // InverseTimeSmallest shows the exception: X0.01 F1 expects 0.1, not 0.01.
    EXPECT_EQ(run.Nml.Lines, c.expected);
    // Only cases that give a text have it compared. Many failing cases check just the code and the
    // line.
    if (c.errorText) {
        EXPECT_EQ(run.Nml.Error(), c.errorText);
    }
    // Whatever the result, including failures inside subs, repeats and cycles, the interpreter
    // must not be left busy.
    EXPECT_FALSE(run.Interp.IsBusy());
}

// The tail of nine zero values, each " 0.0000" of 7 characters, for lines that list nine axis
// values. Z9.substr(7) drops the first value, so a case can write its own: "SET_ORIGIN_OFFSETS
// 10.0000" + Z9.substr(7) still has nine values. Z9.substr(14) drops two, leaving room for
// "10.0000 20.0000".
const std::string Z9 = " 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000";
// Canned-cycle cases bracket their moves with EXACT before the first cycle move and CONT after the
// last. Each repeat of CycleRepeatsWithStickyValues does this again. G64 alone gives a different
// line, "3 0.0000 -1.0000", as PathControl shows, so CONT is not what G64 records.
const std::string CONT = "SET_MOTION_CONTROL_MODE 3 0.0000 0.0000";
// The same text is what G61 records in PathControl. A case that fails part way through a cycle,
// such as PeckTooSmallToFinish, still expects both bracket lines around what ran.
const std::string EXACT = "SET_MOTION_CONTROL_MODE 2 0.0000 0.0000";

// Block execution, modal groups and the checks of a block.
INSTANTIATE_TEST_SUITE_P(
    BlockExecution, ProgramTable,
    ::testing::Values(
        ProgramCase{"FeedMove", "G1 X10 F100", {Rate(100), Feed(10, 0, 0)}},
        ProgramCase{"AxisWordsRepeatMotion", "G0 X0\nX5", {Rapid(0, 0, 0), Rapid(5, 0, 0)}},
        ProgramCase{
            "AxisWordsAfterG80",
            "G80\nX5",
            {Comment("interpreter: motion mode set to none")},
            57,
            2,
            "Interp Read Error: Cannot use axis values without a g code that uses them at Line No: 2"},
        ProgramCase{
            "G92Alone", "G92", {}, 5, 1, "Interp Read Error: All axes missing with g92 at Line No: 1"},
        ProgramCase{"G92X0", "G92 X0", {"ADJUST_AXIS_OFFSETS" + Z9 + " 1"}},
        ProgramCase{"ZeroFeedAfterMCodes",
                    "M3 G1 X10",
                    {"START_SPINDLE_CLOCKWISE"},
                    41,
                    1,
                    "Interp Execution Error: Cannot do g1 with zero feed rate at Line No: 1"},
        ProgramCase{"ArcWithoutRIJK", "F100\nG2 X1", {Rate(100)}, 147, 2},
        ProgramCase{"ArcWithoutAxes", "G3", {}, 6, 1},
        ProgramCase{"FourMCodes",
                    "M3 M8 M48 M62 P1",
                    {"SET_MOTION_OUTPUT_BIT 1", "START_SPINDLE_CLOCKWISE", "FLOOD_ON", "ENABLE_FEED_OVERRIDE",
                     "ENABLE_SPEED_OVERRIDE"}},
        ProgramCase{"FiveMCodes", "M3 M8 M48 M62 M21 P1", {}, 163, 1},
        ProgramCase{"TwoCoolantCodes", "M8 M9", {}, 169, 1}, ProgramCase{"DwellWithoutP", "G4", {}, 72, 1},
        ProgramCase{"Dwell", "G4 P0.5", {"DWELL 0.5000"}},
        ProgramCase{"G53Incremental", "G91 G53 G0 X1", {}, 61, 1},
        ProgramCase{"DistanceModeComments",
                    "G90\nG91\nG91\nG90",
                    {Comment("interpreter: distance mode changed to incremental"),
                     Comment("interpreter: distance mode changed to absolute")}},
        ProgramCase{
            "G76", "G76 X1", {}, 36, 1, "Interp Execution Error: Bug unknown motion code at Line No: 1"},
        ProgramCase{"G10PNotInteger", "G10 L2 P1.5 X0", {}, 138, 1},
        ProgramCase{"G10BadL", "G10 L3 P1", {}, 99, 1}, ProgramCase{"G10WithoutP", "G10 L2 X5", {}},
        ProgramCase{"G10OriginBeyondParameterSlots", "G10 L2 P240 X5", {}, 142, 1},
        ProgramCase{"G10HugeP", "G10 L2 P[exp[100]] X5", {}, 138, 1},
        ProgramCase{"AssignmentOnly", "#1=5", {}},
        ProgramCase{
            "ParameterSeenAfterLine", "#5=3 G1 X#5 F10\nG1 X#5", {Rate(10), Feed(0, 0, 0), Feed(3, 0, 0)}},
        ProgramCase{"BlockDeleteLine", "/G0 X5", {}, 2, 1, "Interp Read Error:  at Line No: 1"},
        ProgramCase{"ReadError",
                    "G1 X1 Y",
                    {},
                    133,
                    1,
                    "Interp Read Error: No characters found in reading real value at Line No: 1"},
        ProgramCase{"ProgramEndKeepsReading",
                    "G0 X1\nM2\nG0 X2",
                    {Rapid(1, 0, 0), "SET_ORIGIN_OFFSETS" + Z9, "PROGRAM_END", Rapid(2, 0, 0)}},
        ProgramCase{"PathControl",
                    "G61\nG61.1\nG64 P0.1 Q5\nG64",
                    {EXACT, "SET_MOTION_CONTROL_MODE 1 0.0000 0.0000",
                     "SET_MOTION_CONTROL_MODE 3 0.1000 5.0000", "SET_MOTION_CONTROL_MODE 3 0.0000 -1.0000"}},
        ProgramCase{"PlaneCodes", "G18\nG19\nG17", {"SELECT_PLANE 3", "SELECT_PLANE 2", "SELECT_PLANE 1"}}));

// Moves, arcs, inverse time and cutter compensation.
INSTANTIATE_TEST_SUITE_P(
    MovesAndArcs, ProgramTable,
    ::testing::Values(
        ProgramCase{"ZeroF", "G1 X10 F0", {Rate(0)}, 41, 1},
        ProgramCase{"InverseTimeWithoutF", "G93 G1 X10", {}, 79, 1},
        ProgramCase{"InverseTimeRate", "G93 G1 X10 F2", {Rate(20), Feed(10, 0, 0)}},
        ProgramCase{"InverseTimeSmallest", "G93 G1 X0.01 F1", {Rate(0.1), Feed(0.01, 0, 0)}},
        ProgramCase{"InverseTimeRotaryOnly", "G93 G1 A90 F2", {Rate(180), Feed(0, 0, 0, 90)}},
        ProgramCase{"HalfCircleR", "F100\nG2 X10 Y0 R5", {Rate(100), Arc(10, 0, 5, 0, -1, 0)}},
        ProgramCase{"HalfCircleNegativeR", "F100\nG2 X10 Y0 R-5", {Rate(100), Arc(10, 0, 5, 0, -1, 0)}},
        ProgramCase{"RadiusTooSmall", "F100\nG2 X10 R4", {Rate(100)}, 7, 2},
        ProgramCase{"RadiiDiffer", "F100\nG2 X10 Y0 I5.02", {Rate(100)}, 152, 2},
        ProgramCase{
            "RadiiWithinTolerance", "F100\nG2 X10 Y0 I5.004", {Rate(100), Arc(10, 0, 5.004, 0, -1, 0)}},
        ProgramCase{"FullCircleIJK", "F100\nG2 X0 Y0 I5", {Rate(100), Arc(0, 0, 5, 0, -1, 0)}},
        ProgramCase{"FullCircleR", "F100\nG2 X0 Y0 R5", {Rate(100)}, 69, 2},
        ProgramCase{"IInYZPlane", "F100\nG19 G2 Y1 I1", {Rate(100), "SELECT_PLANE 2"}, 86, 2},
        ProgramCase{"KInXYPlane", "F100\nG2 X1 K1", {Rate(100)}, 92, 2},
        ProgramCase{"ArcZeroFeed", "G2 X10 Y0 R5", {}, 43, 1},
        ProgramCase{
            "InverseTimeArc", "G93 G2 X10 Y0 I5 F2", {Rate(10 * 3.14159265358979), Arc(10, 0, 5, 0, -1, 0)}},
        ProgramCase{"PositionOnlyMove", "G5 X10\nG1 Y1 F10", {Rate(10), Feed(10, 1, 0)}},
        ProgramCase{"G6RateOnly", "G93 G6 X10 F3", {Rate(30)}},
        ProgramCase{"CompOutOfXYPlane", "G18 G41", {"SELECT_PLANE 3"}, 53, 1},
        ProgramCase{
            "CompTwice", "G41\nG41", {Comment("interpreter: cutter radius compensation ON Left")}, 54, 2},
        ProgramCase{"CompGouge",
                    "G41\nG1 X0.1 F10",
                    {Comment("interpreter: cutter radius compensation ON Left"), Rate(10)},
                    70,
                    2},
        ProgramCase{"CompOff",
                    "G42\nG40",
                    {Comment("interpreter: cutter radius compensation ON Right"),
                     Comment("interpreter: cutter radius compensation off")}},
        // Tool 0 has diameter 1: radius 0.5. The first move ends tangent to
        // the circle around the programmed point; the next one is offset to
        // the left of the path by the radius.
        ProgramCase{"CompStraightLeft",
                    "G41\nG1 X10 Y0 F10\nG1 X20 Y0",
                    {Comment("interpreter: cutter radius compensation ON Left"), Rate(10),
                     Feed(9.975, 0.4994, 0), Arc(10, 0.5, 10, 0, -1, 0), Feed(20, 0.5, 0)}},
        // Left of a counter-clockwise arc the tool runs inside it: radius 10 - 0.5,
        // after a corner arc around the start of the programmed arc.
        ProgramCase{"CompArcInside",
                    "G0 X10 Y-5\nG41\nG1 X10 Y0 F10\nG3 X0 Y10 I-10 J0",
                    {Rapid(10, -5, 0), Comment("interpreter: cutter radius compensation ON Left"), Rate(10),
                     Feed(9.5025, -0.05, 0), Arc(9.5, 0, 10, 0, -1, 0), Arc(0, 9.5, 0, 0, 1, 0)}},
        // An R arc as the first compensated move: the tool leaves (0, 0) on a
        // circle of 10 - 0.5 around the centre that lies 10 from the programmed
        // end (10, 0), left of the chord for a short counter-clockwise arc:
        // x = (9.5^2 - 10^2 + 10^2) / 20, y = +sqrt(9.5^2 - x^2). The tool
        // stops 0.5 from the end towards that centre.
        ProgramCase{"CompFirstMoveRArc",
                    "G41\nG3 X10 Y0 R10 F10",
                    {Comment("interpreter: cutter radius compensation ON Left"), Rate(10),
                     Arc(9.725625, 0.417993, 4.5125, 8.359865, 1, 0)}},
        // The I of an earlier line must not reach a compensated arc that gives only J.
        ProgramCase{"CompArcMissingIIsZero",
                    "F100\nG2 X0 Y0 I3\nG0 X0 Y-10\nG41\nG1 X0 Y0\nG1 X10 Y0\nG3 X10 Y10 J5",
                    {Rate(100), Arc(0, 0, 3, 0, -1, 0), Rapid(0, -10, 0),
                     Comment("interpreter: cutter radius compensation ON Left"), Feed(-0.4994, -0.025, 0),
                     Arc(0, 0.5, 0, 0, -1, 0), Feed(10, 0.5, 0), Arc(10, 9.5, 10, 5, 1, 0)}}));

// Coordinate frames: the position moves with the frame.
INSTANTIATE_TEST_SUITE_P(
    Frames, ProgramTable,
    ::testing::Values(
        ProgramCase{"OriginOfActiveSystem",
                    "G10 L2 P1 X10\nG0 Y5",
                    {"SET_ORIGIN_OFFSETS 10.0000" + Z9.substr(7), Rapid(-10, 5, 0)}},
        ProgramCase{"OriginOfOtherSystem", "G10 L2 P2 X3\nG0 Y1", {Rapid(0, 1, 0)}},
        ProgramCase{"ChangeSystem",
                    "G10 L2 P2 X3\nG55\nG0 Y1\nG55",
                    {Comment("interpreter: changed to coordinate system G55"),
                     "SET_ORIGIN_OFFSETS 3.0000" + Z9.substr(7), Rapid(-3, 1, 0),
                     Comment("interpreter: continuing to use same coordinate system")}},
        ProgramCase{"SystemG59_2",
                    "G59.2",
                    {Comment("interpreter: changed to coordinate system G59.2"), "SET_ORIGIN_OFFSETS" + Z9}},
        ProgramCase{"ProgramEndBackToG54",
                    "G10 L2 P2 X3\nG55\nM30\nG0 Y1",
                    {Comment("interpreter: changed to coordinate system G55"),
                     "SET_ORIGIN_OFFSETS 3.0000" + Z9.substr(7), "SET_ORIGIN_OFFSETS" + Z9, "PALLET_SHUTTLE",
                     "PROGRAM_END", Rapid(0, 1, 0)}},
        ProgramCase{"AxisOffsets",
                    "G0 X4\nG92 X0\nG0 Y1\nG92.1\nG0 Y2",
                    {Rapid(4, 0, 0), "ADJUST_AXIS_OFFSETS" + Z9 + " 1", Rapid(0, 1, 0),
                     "SET_AXIS_OFFSETS" + Z9 + " 511", Rapid(4, 2, 0)}},
        // G92 under a program origin: X4 becomes X0 with axis offset 4, and
        // the machine stays put when the offset goes again.
        ProgramCase{"AxisOffsetsUnderProgramOrigin",
                    "G10 L2 P1 X10\nG0 X4\nG92 X0\nG0 Y#5211\nG92.1\nG0 Y1",
                    {"SET_ORIGIN_OFFSETS 10.0000" + Z9.substr(7), Rapid(4, 0, 0),
                     "ADJUST_AXIS_OFFSETS" + Z9 + " 1", Rapid(0, 4, 0), "SET_AXIS_OFFSETS" + Z9 + " 511",
                     Rapid(4, 1, 0)}},
        ProgramCase{"ToolLengthOffset",
                    "G10 L1 P3 Z2\nG43 H3\nG0 X1\nG49\nG0 X2",
                    {"USE_TOOL_LENGTH_OFFSET 2.0000 0.0000", Rapid(1, 0, -2),
                     "USE_TOOL_LENGTH_OFFSET 0.0000 0.0000", Rapid(2, 0, 0)}},
        ProgramCase{"MachineCoordinatesNamedAxesOnly",
                    "G10 L2 P1 X10 Y20\nG0 X1 Y1\nG53 G0 X0\nG0 Z1",
                    {"SET_ORIGIN_OFFSETS 10.0000 20.0000" + Z9.substr(14), Rapid(1, 1, 0),
                     "SUSPEND_OFFSETS_G53 1", Rapid(0, 21, 0), "SUSPEND_OFFSETS_G53 0", Rapid(-10, 1, 1)}},
        ProgramCase{"G30KeepsPosition",
                    "G0 X5\nG30 X1\nG0 Y1",
                    {Rapid(5, 0, 0), "EXECUTE_G30_HOME 1.0000" + Z9.substr(7) + " 1", "WAIT_FOR_NO_MOTION",
                     Rapid(5, 1, 0)}},
        ProgramCase{"G27TakesAxisWords",
                    "G0 X5\nG27 X1\nG0 Y1",
                    {Rapid(5, 0, 0), "EXECUTE_G27_HOME 1.0000" + Z9.substr(7) + " 1", "WAIT_FOR_NO_MOTION",
                     Rapid(5, 1, 0)}},
        ProgramCase{"G28FeedsHome", "G28", {Feed(0, 0, 0), "WAIT_FOR_NO_MOTION"}},
        ProgramCase{"InchUnits", "G20\nG0 X1", {"USE_LENGTH_UNITS 1", Rapid(25.4, 0, 0)}},
        ProgramCase{"SetAxisPosition",
                    "G66 X10\nG0 Y1",
                    {"SET_AXIS_POSITION 10.0000" + Z9.substr(7) + " 1", Rapid(10, 1, 0)}}));

// Subroutines, repeats, conditions; failures leave no call active.
INSTANTIATE_TEST_SUITE_P(
    OWords, ProgramTable,
    ::testing::Values(
        ProgramCase{"DefineThenCall",
                    "O100 sub\nG0 X1\nG0 X2\nO100 endsub\nO100 call",
                    {Rapid(1, 0, 0), Rapid(2, 0, 0)}},
        ProgramCase{"Repeat",
                    "O7 repeat [3]\nG91 G0 X1\nO7 endrepeat",
                    {Comment("interpreter: distance mode changed to incremental"), Rapid(1, 0, 0),
                     Rapid(2, 0, 0), Rapid(3, 0, 0)}},
        ProgramCase{
            "CallArguments", "O100 sub\nG0 X#1 Y#2 Z#3\nO100 endsub\nO100 call [5] [6]", {Rapid(5, 6, 0)}},
        ProgramCase{"IfFalseElse", "O1 if [0]\nG0 X1\nO1 else\nG0 X2\nO1 endif", {Rapid(2, 0, 0)}},
        ProgramCase{"IfTrueElse", "O1 if [1]\nG0 X1\nO1 else\nG0 X2\nO1 endif", {Rapid(1, 0, 0)}},
        ProgramCase{"ElseIf", "O1 if [0]\nO1 elseif [1]\nG0 X3\nO1 endif", {Rapid(3, 0, 0)}},
        ProgramCase{"WhileRunsOnce", "O2 while [1]\nG0 X1\nO2 endwhile", {Rapid(1, 0, 0)}},
        // A reused number replaces the earlier body.
        ProgramCase{"ReusedRepeatNumberRunsItsOwnBody",
                    "O1 repeat [2]\nG0 X1\nO1 endrepeat\nO1 repeat [1]\nG0 Y2\nO1 endrepeat",
                    {Rapid(1, 0, 0), Rapid(1, 0, 0), Rapid(1, 2, 0)}},
        ProgramCase{"RedefinedSubReplacesTheBody",
                    "O5 sub\nG0 X1\nO5 endsub\nO5 sub\nG0 X2\nO5 endsub\nO5 call",
                    {Rapid(2, 0, 0)}},
        ProgramCase{"WhileFalseSkipsTheBody", "O2 while [0]\nG0 X1\nO2 endwhile\nG0 Y1", {Rapid(0, 1, 0)}},
        ProgramCase{
            "DoWhileEndsTheBlock", "O3 do\nG0 X1\nO3 while [0]\nG0 Y1", {Rapid(1, 0, 0), Rapid(1, 1, 0)}},
        ProgramCase{"EndsubWithoutSub", "O5 endsub", {}, 216, 1},
        ProgramCase{"CallUndefined",
                    "O9 call",
                    {},
                    202,
                    1,
                    "Interp Execution Error: Sub return undefined at Line No: 1"},
        ProgramCase{"FailingBodyLine", "O3 sub\nG1 X1\nO3 endsub\nO3 call", {}, 41, 4}));

// Canned cycles, probing, I/O and comments.
INSTANTIATE_TEST_SUITE_P(
    OtherCodes, ProgramTable,
    ::testing::Values(
        ProgramCase{
            "DrillRetractToR",
            "G0 Z5\nG99 G81 X0 Y0 Z-1 R1",
            {Rapid(0, 0, 5), EXACT, Rapid(0, 0, 5), Rapid(0, 0, 1), Feed(0, 0, -1), Rapid(0, 0, 1), CONT}},
        ProgramCase{
            "DrillRetractToOldZ",
            "G0 Z5\nG98 G81 X0 Y0 Z-1 R1",
            {Rapid(0, 0, 5), EXACT, Rapid(0, 0, 5), Rapid(0, 0, 1), Feed(0, 0, -1), Rapid(0, 0, 5), CONT}},
        ProgramCase{"DrillRisesToRFirst",
                    "G81 X0 Y0 Z-1 R2",
                    {Rapid(0, 0, 2), EXACT, Rapid(0, 0, 2), Feed(0, 0, -1), Rapid(0, 0, 2), CONT}},
        ProgramCase{"IncrementalRepeats",
                    "G0 Z5\nG91 G81 X2 Y0 Z-3 R-1 L3",
                    {Rapid(0, 0, 5), Comment("interpreter: distance mode changed to incremental"), EXACT,
                     Rapid(2, 0, 5), Rapid(2, 0, 4), Feed(2, 0, 1), Rapid(2, 0, 5), Rapid(4, 0, 5),
                     Rapid(4, 0, 4), Feed(4, 0, 1), Rapid(4, 0, 5), Rapid(6, 0, 5), Rapid(6, 0, 4),
                     Feed(6, 0, 1), Rapid(6, 0, 5), CONT}},
        ProgramCase{"CycleRepeatsWithStickyValues",
                    "G82 X0 Y0 Z-1 R1 P0.5\nX5",
                    {Rapid(0, 0, 1), EXACT, Rapid(0, 0, 1), Feed(0, 0, -1), "DWELL 0.5000", Rapid(0, 0, 1),
                     CONT, EXACT, Rapid(5, 0, 1), Feed(5, 0, -1), "DWELL 0.5000", Rapid(5, 0, 1), CONT}},
        ProgramCase{"CycleYZWithoutX", "G19 G81 Y1 Z1 R5", {"SELECT_PLANE 2"}, 191, 1},
        ProgramCase{"TapNeedsClockwiseSpindle",
                    "G84 X0 Y0 Z-1 R1",
                    {Rapid(0, 0, 1), EXACT, Rapid(0, 0, 1), CONT},
                    157,
                    1},
        ProgramCase{"ZeroRepeats", "G81 X1 Y1 Z-1 R1 L0", {}, 42, 1},
        ProgramCase{"RBelowBottom", "G81 X0 Y0 Z2 R1", {}, 150, 1},
        ProgramCase{
            "PeckTooSmallToFinish", "G83 X0 Y0 Z-1 R0 Q0.000001", {EXACT, Rapid(0, 0, 0), CONT}, 128, 1},
        ProgramCase{"Peck",
                    "G83 X0 Y0 Z-1 R1 Q0.8",
                    {Rapid(0, 0, 1), EXACT, Rapid(0, 0, 1), Feed(0, 0, 0.2), Rapid(0, 0, 1),
                     Rapid(0, 0, 0.454), Feed(0, 0, -0.6), Rapid(0, 0, 1), Rapid(0, 0, -0.346),
                     Feed(0, 0, -1), Rapid(0, 0, 1), CONT}},
        ProgramCase{"Probe", "G38.2 Z-10 F100", {Rate(100), "TURN_PROBE_ON 2", Feed(0, 0, -10)}},
        ProgramCase{"ProbeMovesRotary", "G38.2 Z-10 B5 F100", {Rate(100)}, 44, 1},
        ProgramCase{"StopModeFromP",
                    "F1\nG38.7 Z-5 P3",
                    {Rate(1), "SET_STOP_MODE 3 3 3 3 3 3 3 3 3 0", Feed(0, 0, -5)}},
        ProgramCase{"MessageComment", "(MSG: Change tool)", {"PROGRAM_MESSAGE_STOP \"Change tool\""}},
        ProgramCase{"PlainComment", "(hello)", {Comment("hello")}},
        ProgramCase{"HeaderCommentConsumed", "%\n(header)\n(hello)", {Comment("hello")}},
        ProgramCase{"OutputBitRounded", "M62 P2.5", {"SET_MOTION_OUTPUT_BIT 2"}},
        ProgramCase{
            "WaitForUserInput", "M66 L5 P1\nM66 P4", {"WAIT_FOR_USER_INPUT 1", "WAIT_FOR_INPUT_BIT 4"}},
        ProgramCase{
            "PwmFrequencyDuty",
            "M175 P50 Q1000\nM176 Q500",
            {"SET_PWM_FREQUENCY_DUTY 1000.0000 50.0000 3", "SET_PWM_FREQUENCY_DUTY 500.0000 0.0000 1"}},
        ProgramCase{"ImageTraverseWithoutD", "G1.8 X10 Q500", {}, 229, 1},
        ProgramCase{"MachineSetupVelocity",
                    "G15.1 X0",
                    {"SET_AXIS_VEL 1.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 1"}},
        // Axes without a word keep their setting: only X is in the mask.
        ProgramCase{
            "MachineSetupStepsOfOneAxis",
            "G15.5 X200",
            {"SET_STEPS_PER_UNIT 200.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 0.0000 1"}},
        ProgramCase{"ToolNotFound", "T50", {}, 155, 1}, ProgramCase{"ToolSelected", "T5", {"SELECT_TOOL 5"}},
        ProgramCase{"LengthOffsetWithoutH", "G43", {}, 137, 1},
        ProgramCase{"LengthOffsetOfAMissingTool",
                    "G43 H50",
                    {},
                    227,
                    1,
                    "Interp Execution Error: Tool not found at Line No: 1"},
        // Terrain following takes Z as a value: nothing moves.
        ProgramCase{"TerrainFollowDoesNotMove",
                    "G0 X1\nG68 Z-1 R2 P1\nG0 X2",
                    {Rapid(1, 0, 0), "ENABLE_TERRAIN_FOLLOW_PINS 1 -1.0000 2.0000 0.0000", Rapid(2, 0, 0)}},
        ProgramCase{"TerrainFollowWithAMoveOnTheLine", "G68 G1 Z-1 R2 P1", {}, 63, 1},
        ProgramCase{"SynchronisedMoveKeepsOtherAxes",
                    "G1 A5 B6 F100\nG33 X10 K1",
                    {Rate(100), Feed(0, 0, 0, 5, 6), Feed(10, 0, 0, 5, 6), "STOP_SPEED_FEED_SYNCH"}},
        ProgramCase{"AxisOffsetsUnderComp",
                    "G41\nG92 X0",
                    {Comment("interpreter: cutter radius compensation ON Left")},
                    38,
                    2},
        ProgramCase{"ToolListNeedsTools", "G15.7 L0 P2", {}, 131, 1},
        ProgramCase{"ToolList", "G15.7 L20 P2\nT3", {"SET_NUM_SPINDLES 2"}, 155, 2},
        ProgramCase{"SpindleDefinition",
                    "G15.8 P1 D100 L24000 Q10 R255 H1000",
                    {"SELECT_SPINDLE 1 10 255 100 24000 1000"}},
        ProgramCase{"SpindleBeyondArray", "G15.8 P5 D100 L24000 Q10 R255 H1000", {}},
        ProgramCase{"LinearAxes", "G15.9 A0 C0", {"SET_LINEAR_AXES 40"}},
        ProgramCase{"StopModeFromWords", "G15.6 X1 Z3", {"SET_STOP_MODE 1 0 3 0 0 0 0 0 0 1"}}));

} // namespace
} // namespace diz::test
