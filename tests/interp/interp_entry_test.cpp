// Entry points of the interpreter object: reading, executing, errors,
// parameters, scripts, coordinates and tools.
#include <gtest/gtest.h>

#include <fstream>

#include "canon_lines.h"
#include "canon_run.h"
#include "diz/core/nml_post_processor.h"
#include "diz/interp/interp_error_texts.h"

#include "../diz_frame/temp_dir.h"

namespace diz::test {
namespace {

// Id for program line n: n goes in GCid and options in ComOptions, 3 unless given.
TNMLid Line(int n, int options = 3) {
    return TNMLid{0, n, 0, options};
}

// A successful block neither clears an error text declared earlier nor leaves the interpreter
// busy.
TEST(InterpEntry, SuccessfulBlockLeavesErrorTextAndBusyAlone) {
    TCanonRun run;
    run.Nml.DeclareGCodeError("earlier");
    EXPECT_EQ(run.Interp.ReadAndExecute(u"G1 X10 F100", Line(1)), 0);
    EXPECT_FALSE(run.Interp.IsBusy());
    EXPECT_EQ(run.Nml.Error(), "earlier");
}

// The line number in the message comes from the id passed in, here 7.
TEST(InterpEntry, ReadErrorCarriesTheGivenLineNumber) {
    TCanonRun run;
    EXPECT_EQ(run.Interp.ReadAndExecute(u"G1 X1 Y", Line(7)), 133);
    EXPECT_EQ(run.Nml.Error(), "Interp Read Error: No characters found in reading real value at Line No: 7");
}

// A null text pointer fails with 83 before anything is read.
TEST(InterpEntry, NoTextIsFileNotOpen) {
    TCanonRun run;
    EXPECT_EQ(run.Interp.ReadAndExecute(nullptr, Line(1)), 83);
}

// ReadOnly parses the line but emits no motion and does not apply #1=4, so #1 still reads 0.
TEST(InterpEntry, ReadOnlyExecutesNothingAndKeepsAssignmentsPending) {
    TCanonRun run;
    EXPECT_EQ(run.Interp.ReadOnly(u"#1=4 G0 X1", Line(1)), 0);
    EXPECT_TRUE(run.Nml.Lines.empty());
    double v = -1;
    run.Interp.get_parameter(1, v);
    EXPECT_EQ(v, 0);
}

// Of the numbers probed after init only 5220 reads 1; unset, high and negative numbers and unknown
// names read 0, and writes to -1 or 8000 are dropped.
TEST(InterpEntry, ParametersAfterInit) {
    TCanonRun run;
    double v = -1;
    run.Interp.get_parameter(5220, v);
    EXPECT_EQ(v, 1);
    for (int n : {0, 1, 5221, 7999, 8000, -5, 10000}) {
        run.Interp.get_parameter(n, v);
        EXPECT_EQ(v, 0) << n;
    }
    run.Interp.get_user_parameter(u"never", v);
    EXPECT_EQ(v, 0);
    run.Interp.rs274ngc_set_parameter(-1, 5); // ignored
    run.Interp.rs274ngc_set_parameter(8000, 5);
    run.Interp.get_parameter(8000, v);
    EXPECT_EQ(v, 0);
    ASSERT_EQ(run.Block(u"#<depth>=-2"), 0);
    run.Interp.get_user_parameter(u"depth", v);
    EXPECT_EQ(v, -2);
}

// M2 in a block returns 0 and records 2 in ActiveMcodes[1], but the secondary path and scripts
// return 3, and a script stops there, so G0 X5 never moves.
TEST(InterpEntry, ProgramEndIsSuccessForBlocksAndEndsScripts) {
    TCanonRun run;
    EXPECT_EQ(run.Interp.ReadAndExecute(u"M2", Line(1)), 0);
    EXPECT_EQ(run.Interp.ActiveMcodes[1], 2);
    EXPECT_EQ(run.Interp.ReadAndExecuteSecondary(u"M2", Line(1)), 3);
    run.Nml.Lines.clear();
    EXPECT_EQ(run.Interp.rs274ngc_run_script({"M2", "G0 X5"}, 1), 3);
    EXPECT_EQ(std::count(run.Nml.Lines.begin(), run.Nml.Lines.end(), Rapid(5, 0, 0)), 0);
}

// Under e-stop a non-empty script fails with 10 before emitting anything, while an empty script
// still returns 0.
TEST(InterpEntry, ScriptStopsUnderEstop) {
    TCanonRun run;
    run.Interp.SetInEStop(true);
    EXPECT_EQ(run.Interp.rs274ngc_run_script({"G0 X5"}, 1), 10);
    EXPECT_TRUE(run.Nml.Lines.empty());
    EXPECT_EQ(run.Interp.rs274ngc_run_script({}, 1), 0);
}

// Script line numbers count from 1 along the list; the read stops at the error and nothing is
// executed.
TEST(InterpEntry, ReadScriptReportsScriptLineNumber) {
    TCanonRun run;
    EXPECT_EQ(run.Interp.rs274ngc_read_script({"G0 X1", "G1 X1 Y"}), 133);
    EXPECT_EQ(run.Nml.Error(), "Interp Read Error: No characters found in reading real value at Line No: 2");
    EXPECT_TRUE(run.Nml.Lines.empty());
}

// The last argument is an axis mask: 5 sets bits 0 and 2, so X and Z take 7 and 9 while Y keeps 2.
TEST(InterpEntry, SetCoordinatesChangesOnlyFlaggedAxes) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G0 X1 Y2 Z3"), 0);
    run.Interp.rs274ngc_Set_Coordinates(7, 8, 9, 0, 0, 0, 0, 0, 0, 5);
    EXPECT_EQ(run.Interp.Setup().current[AX_X], 7);
    EXPECT_EQ(run.Interp.Setup().current[AX_Y], 2);
    EXPECT_EQ(run.Interp.Setup().current[AX_Z], 9);
}

TEST(InterpEntry, SetMaxToolingWithNoToolsChangesNothing) {
    TCanonRun run;
    const int before = run.Tools.GetToolCount();
    EXPECT_EQ(run.Interp.rs274ngc_SetMaxTooling(0, 1), 0);
    EXPECT_EQ(run.Tools.GetToolCount(), before);
    EXPECT_EQ(run.Interp.rs274ngc_SetMaxTooling(20, 2), 0);
    EXPECT_EQ(run.Tools.GetToolCount(), 21); // the reset entry and 20 blanks
    EXPECT_EQ(run.Tools.MaxSpindles(), 2);
}

// G codes are stored as ten times their number, so G18 is 180 and G59.3 is 593; M-code slot 5
// reads -1 because the block gave none for it.
TEST(InterpEntry, StatusCodesAfterBlocks) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G91 G18 G93 G56 M3 M7 M49"), 0);
    const int* g = run.Interp.ActiveGcodes;
    EXPECT_EQ(g[3], 180);
    EXPECT_EQ(g[6], 910);
    EXPECT_EQ(g[7], 930);
    EXPECT_EQ(g[8], 560);
    const int* m = run.Interp.ActiveMcodes;
    EXPECT_EQ(m[2], 3);
    EXPECT_EQ(m[4], 7);
    EXPECT_EQ(m[5], -1);
    EXPECT_EQ(m[6], 49);
    ASSERT_EQ(run.Block(u"G59.3"), 0);
    EXPECT_EQ(run.Interp.ActiveGcodes[8], 593);
    // The canonical layer's status carries the same codes.
    EXPECT_EQ(run.Nml.Status().fActiveGs.ActiveGcodes[8], 593);
}

// The radius is half the tool diameter: D6 gives 3. With the diameter made negative, G41 reports
// the right side instead.
TEST(InterpEntry, CutterCompRadiusFromToolDiameter) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G10.2 P4 D6"), 0);
    ASSERT_EQ(run.Block(u"T4 M6"), 0);
    ASSERT_EQ(run.Block(u"G41"), 0);
    EXPECT_EQ(run.Interp.Setup().cutter_comp_radius, 3);
    EXPECT_EQ(run.Interp.Setup().cutter_comp_side, 2);
    EXPECT_EQ(run.Nml.Lines.back(), Comment("interpreter: cutter radius compensation ON Left"));
    ASSERT_EQ(run.Block(u"G40"), 0);
    run.Tools.GetToolByIndex(4)->Description.Diameter = -6; // the reader refuses a negative D
    ASSERT_EQ(run.Block(u"G41"), 0);
    EXPECT_EQ(run.Interp.Setup().cutter_comp_side, 1);
    EXPECT_EQ(run.Nml.Lines.back(), Comment("interpreter: cutter radius compensation ON Right"));
}

// The first move takes X0.5 from the old tool and the second keeps X0.5 while Y goes to 3, so
// place ran before pickup.
TEST(InterpEntry, ToolChangeRunsPlaceThenPickupScripts) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G10 L1 P2 Q1 X0.5"), 0); // tool 2 in stack 1
    ASSERT_EQ(run.Block(u"G10 L1 P3 Q3"), 0);      // tool 3 in stack 3
    TSpindle* sp = run.Tools.Spindle(1);
    ASSERT_NE(sp, nullptr);
    sp->CurTool = 2;
    sp->PlaceScript = {"G0 X#7000"};  // sees the old tool's offsets
    sp->PickupScript = {"G0 Y#7014"}; // sees the new tool's stack
    ASSERT_EQ(run.Block(u"T3 M6"), 0);
    std::vector<std::string> moves;
    for (const auto& l : run.Nml.Lines)
        if (l.rfind("STRAIGHT", 0) == 0) moves.push_back(l);
    ASSERT_EQ(moves.size(), 2u);
    EXPECT_EQ(moves[0], Rapid(0.5, 0, 0));
    EXPECT_EQ(moves[1], Rapid(0.5, 3, 0));
    EXPECT_EQ(sp->CurTool, 3);
    EXPECT_EQ(run.Interp.ActiveMcodes[2], 5); // spindle reads stopped
}

// A failing tool-change script stops the change: the new tool is not
// declared as loaded and the script's code is the result.
TEST(InterpEntry, ToolChangeStopsAtAFailingScript) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G10 L1 P2 Q1"), 0);
    ASSERT_EQ(run.Block(u"G10 L1 P3 Q3"), 0);
    TSpindle* sp = run.Tools.Spindle(1);
    ASSERT_NE(sp, nullptr);
    sp->CurTool = 2;
    sp->PlaceScript = {"G0 X1"};
    sp->PickupScript = {"G1 Y1 F0"}; // zero feed: fails with 41
    run.Nml.Lines.clear();
    EXPECT_EQ(run.Block(u"T3 M6", 9), 41);
    EXPECT_EQ(run.Nml.Error(), "Interp Execution Error: Cannot do g1 with zero feed rate at Line No: 9");
    EXPECT_NE(sp->CurTool, 3);
    EXPECT_NE(run.Interp.Setup().current_slot, 3);
    for (const auto& l : run.Nml.Lines)
        EXPECT_NE(l, "DECLARE_TOOL 3 3");
    // The user flag is reset to 0 even though the change failed.
    EXPECT_EQ(run.Nml.Lines.back(), "SET_USER_FLAG 0.0000");

    // Under e-stop the place script does not run and the change stops with 10.
    run.Interp.SetInEStop(true);
    EXPECT_EQ(run.Block(u"T3 M6", 10), 10);
    EXPECT_EQ(run.Nml.Error(), "Interp Execution Error: EStop is Latched at Line No: 10");
    EXPECT_NE(sp->CurTool, 3);
}

// Under G20 the Z offset -12.5 in is stored as -317.5 mm; X stays 0, Stack takes the tool number
// and Used is set.
TEST(InterpEntry, ToolDataFromGCode) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"G20"), 0);
    ASSERT_EQ(run.Block(u"G10 L1 P4 Z-12.5"), 0);
    auto tool = run.Tools.GetToolByIndex(4);
    EXPECT_DOUBLE_EQ(tool->Offsets.Z, -317.5);
    EXPECT_EQ(tool->Offsets.X, 0);
    EXPECT_EQ(tool->Stack, 4);
    EXPECT_EQ(tool->Used, 1);
    ASSERT_EQ(run.Block(u"G21"), 0);
    ASSERT_EQ(run.Block(u"G0 Z2"), 0);
    // G10 L10 sets the offset so that the current Z of 2 reads 0, which leaves the stored offset
    // at 2.
    ASSERT_EQ(run.Block(u"G10 L10 P4 Z0"), 0);
    EXPECT_EQ(tool->Offsets.Z, 2);
    // G10.2 with no words gives diameter 1, style 1, feed rate 1 and zero length and front angle.
    ASSERT_EQ(run.Block(u"G10.2 P4"), 0);
    EXPECT_EQ(tool->Description.Diameter, 1.0);
    EXPECT_EQ(tool->Description.Style, 1);
    EXPECT_EQ(tool->Feedrate, 1.0);
    EXPECT_EQ(tool->Description.Length, 0);
    EXPECT_EQ(tool->Description.FrontAngle, 0);
}

TEST(InterpEntry, ToolTableCommentFailsWithUnableToOpen) {
    TCanonRun run;
    EXPECT_EQ(run.Block(u"(tbl:/nonexistent/tools.ini)"), 170);
}

TEST(InterpEntry, ToolTableScriptsAreChecked) {
    const TempDir dir;
    // The place script's "G1 X1 Y" has a Y with no value, so reading the table fails on that
    // script.
    const auto path = dir.file(
        "tools.ini", "[TOOLING]\nG0 X1\n[TOOLPICKUPSPINDLE1]\nG0 Y1\n[TOOLPLACESPINDLE1]\nG1 X1 Y\n");
    TCanonRun run;
    EXPECT_EQ(run.Interp.rs274ngc_read_tool_table(path.string()), 13);
}

// Reading a tool table on a line checks its scripts without moving anything;
// the moves of that line still go out as the line's own.
TEST(InterpEntry, ToolTableCommentKeepsTheMovesOfItsLine) {
    const std::string path = testing::TempDir() + "interp_tbl_line.ini";
    {
        std::ofstream f(path);
        f << "[TOOLING]\nG0 Z50\n[TOOLPICKUPSPINDLE1]\nG0 Y7\n[TOOLPLACESPINDLE1]\nG0 Y8\n";
    }
    TCanonRun run;
    TNMLPostProcessor sink;
    // The sink is declared after run and so destroyed first; the planner is detached at the end so
    // run keeps no pointer to it.
    run.Nml.SetPlanner(&sink);
    const std::u16string line = u"G0 X10 (tbl:" + std::u16string(path.begin(), path.end()) + u")";
    ASSERT_EQ(run.Block(line, 4), 0) << run.Nml.Error();
    // The last command is the line's own X10 rapid with its id (GCid 4, options 3), not any Z50 or
    // Y move from the table scripts.
    const TNMLCommand& last = sink.LastNMLCommand();
    EXPECT_EQ(last.ID.ComOptions, 3);
    EXPECT_EQ(last.ID.GCid, 4);
    EXPECT_EQ(last.ID.SubGCid, 0);
    EXPECT_DOUBLE_EQ(last.EndPos.tran.x, 10);
    EXPECT_DOUBLE_EQ(last.EndPos.tran.y, 0);
    EXPECT_DOUBLE_EQ(last.EndPos.tran.z, 0);
    run.Nml.SetPlanner(nullptr);
    std::remove(path.c_str());
}

// A subroutine defined before rs274ngc_init still runs when called afterwards, emitting its one
// rapid.
TEST(InterpEntry, SubroutineSlotsSurviveInit) {
    TCanonRun run;
    for (const char16_t* l : {u"O100 sub", u"G0 X1", u"O100 endsub"})
        ASSERT_EQ(run.Block(l), 0);
    run.Interp.rs274ngc_init();
    run.Nml.Lines.clear();
    ASSERT_EQ(run.Block(u"O100 call"), 0);
    EXPECT_EQ(run.Nml.Lines, std::vector<std::string>{Rapid(1, 0, 0)});
}

// Calling the undefined O9 fails with 202 and unwinds the call, so the next block runs at call
// level 0.
TEST(InterpEntry, FailedCallLeavesNoCallActive) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"#1=7"), 0);
    EXPECT_EQ(run.Block(u"O9 call [5]"), 202);
    EXPECT_EQ(run.Interp.Setup().call_level, 0);
    double v = 0;
    run.Interp.get_parameter(1, v);
    EXPECT_EQ(v, 7); // the caller's #1 is back
    run.Nml.Lines.clear();
    EXPECT_EQ(run.Block(u"G0 X1"), 0);
    EXPECT_EQ(run.Nml.Lines, std::vector<std::string>{Rapid(1, 0, 0)});
}

// While O1 is being recorded the O2 line is skipped; a second O1 sub fails with 207 and clears
// both recording and skipping, so the next block runs.
TEST(InterpEntry, FailedDefinitionStopsSkipping) {
    TCanonRun run;
    ASSERT_EQ(run.Block(u"O1 sub"), 0);
    EXPECT_EQ(run.Block(u"O2 sub"), 0); // skipped: another number while recording
    EXPECT_EQ(run.Block(u"O1 sub"), 207);
    EXPECT_EQ(run.Interp.Setup().defining_sub, 0);
    EXPECT_EQ(run.Interp.Setup().skipping_o, 0);
    run.Nml.Lines.clear();
    EXPECT_EQ(run.Block(u"G0 X2"), 0);
    EXPECT_EQ(run.Nml.Lines, std::vector<std::string>{Rapid(2, 0, 0)});
}

// LastError is static: codes 2 and 231 give empty text, and 66 gives text with a trailing space.
TEST(InterpEntry, ErrorTextForms) {
    EXPECT_EQ(TGCodeInterpreterNew::LastError(2), u"");
    EXPECT_EQ(TGCodeInterpreterNew::LastError(231), u"");
    EXPECT_EQ(TGCodeInterpreterNew::LastError(66), u"Command too long ");
}

} // namespace
} // namespace diz::test
