// Shared pieces of the block executor; not part of the library interface.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "diz/interp/gcode_interpreter.h"

namespace diz {

// Everything one block execution works on.
struct TExec {
    // Every member is a reference or a pointer, so a TExec only bundles the interpreter's objects
    // for one call and must not outlive them; converters read and change the setup s in place, and
    // that shared state carries the position and modes from block to block.
    TGCodeInterpreterNew& interp;
    TInterpSetup& s;
    TNMLInterface& nml;
    const TNMLid& id;
    // tools may be null: convert_cutter_compensation checks it before reading a tool and then
    // leaves the compensation radius at 0.
    TBaseToolLibrary* tools;
    std::vector<TSubroutineSlot>& subs;
};

// Error codes used by the executor (indexes of the interpreter text table).
enum : int {
    // Each value is an index into the interpreter text table, so it must stay between
    // kFirstTextedInterpCode and 230 and match its entry there; gaps in the numbering are table
    // entries that have no name here.
    NCE_ALL_AXES_MISSING_WITH_G92 = 5,
    NCE_ALL_AXES_MISSING_WITH_MOTION_CODE = 6,
    NCE_ARC_RADIUS_TOO_SMALL_TO_REACH_END_POINT = 7,
    NCE_BUG_CODE_NOT_G0_OR_G1 = 16,
    NCE_BUG_CODE_NOT_G17_G18_OR_G19 = 17,
    NCE_BUG_CODE_NOT_G20_OR_G21 = 18,
    NCE_BUG_CODE_NOT_G40_G41_OR_G42 = 21,
    NCE_BUG_CODE_NOT_G43_OR_G49 = 22,
    NCE_BUG_CODE_NOT_G4_G10_G27_G28_G30_G53_OR_G92_SERIES = 23,
    NCE_BUG_CODE_NOT_G61_G61_1_OR_G64 = 24,
    NCE_BUG_CODE_NOT_G90_OR_G91 = 25,
    NCE_BUG_CODE_NOT_G93_OR_G94 = 26,
    NCE_BUG_CODE_NOT_G98_OR_G99 = 27,
    NCE_BUG_CODE_NOT_IN_G92_SERIES = 28,
    NCE_BUG_CODE_NOT_IN_RANGE_G54_TO_G593 = 29,
    NCE_BUG_CODE_NOT_M0_M1_M2_M30_M60 = 30,
    NCE_BUG_DISTANCE_MODE_NOT_G90_OR_G91 = 31,
    NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED = 32,
    NCE_BUG_IN_TOOL_RADIUS_COMP = 33,
    NCE_BUG_PLANE_NOT_XY_YZ_OR_XZ = 34,
    NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT = 35,
    NCE_BUG_UNKNOWN_MOTION_CODE = 36,
    NCE_CANNOT_CHANGE_AXIS_OFFSETS_WITH_CUTTER_RADIUS_COMP = 38,
    NCE_CANNOT_CHANGE_UNITS_WITH_CUTTER_RADIUS_COMP = 39,
    NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE = 41,
    NCE_CANNOT_DO_ZERO_REPEATS_OF_CYCLE = 42,
    NCE_CANNOT_MAKE_ARC_WITH_ZERO_FEED_RATE = 43,
    NCE_CANNOT_MOVE_ROTARY_AXES_DURING_PROBING = 44,
    NCE_CANNOT_PROBE_IN_INVERSE_TIME_FEED_MODE = 47,
    NCE_CANNOT_PROBE_WITH_CUTTER_RADIUS_COMP_ON = 48,
    NCE_CANNOT_PROBE_WITH_ZERO_FEED_RATE = 49,
    NCE_CANNOT_PUT_A_B_IN_CANNED_CYCLE = 50,
    NCE_CANNOT_PUT_A_C_IN_CANNED_CYCLE = 51,
    NCE_CANNOT_PUT_AN_A_IN_CANNED_CYCLE = 52,
    NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_OUT_OF_XY_PLANE = 53,
    NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_WHEN_ON = 54,
    NCE_CANNOT_USE_AXIS_VALUES_WITH_G80 = 56,
    NCE_CANNOT_USE_AXIS_VALUES_WITHOUT_A_G_CODE_THAT_USES_THEM = 57,
    NCE_CANNOT_USE_G28_OR_G30_WITH_CUTTER_RADIUS_COMP = 60,
    NCE_CANNOT_USE_G53_INCREMENTAL = 61,
    NCE_CANNOT_USE_G53_WITH_CUTTER_RADIUS_COMP = 62,
    NCE_CANNOT_USE_TWO_G_CODES_THAT_BOTH_USE_AXIS_VALUES = 63,
    NCE_CANNOT_USE_XZ_PLANE_WITH_CUTTER_RADIUS_COMP = 64,
    NCE_CANNOT_USE_YZ_PLANE_WITH_CUTTER_RADIUS_COMP = 65,
    NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP = 67,
    NCE_CURRENT_POINT_SAME_AS_END_POINT_OF_ARC = 69,
    NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP = 70,
    NCE_D_WORD_WITH_NO_G41_OR_G42 = 71,
    NCE_DWELL_TIME_MISSING_WITH_G4 = 72,
    NCE_DWELL_TIME_P_WORD_MISSING_WITH_G82 = 73,
    NCE_DWELL_TIME_P_WORD_MISSING_WITH_G86 = 74,
    NCE_DWELL_TIME_P_WORD_MISSING_WITH_G88 = 75,
    NCE_DWELL_TIME_P_WORD_MISSING_WITH_G89 = 76,
    NCE_F_WORD_MISSING_WITH_INVERSE_TIME_ARC_MOVE = 78,
    NCE_F_WORD_MISSING_WITH_INVERSE_TIME_G1_MOVE = 79,
    NCE_FILE_NOT_OPEN = 83,
    NCE_H_WORD_WITH_NO_G43 = 85,
    NCE_I_WORD_GIVEN_FOR_ARC_IN_YZ_PLANE = 86,
    NCE_I_WORD_MISSING_WITH_G87 = 87,
    NCE_I_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT = 88,
    NCE_J_WORD_GIVEN_FOR_ARC_IN_XZ_PLANE = 89,
    NCE_J_WORD_MISSING_WITH_G87 = 90,
    NCE_J_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT = 91,
    NCE_K_WORD_GIVEN_FOR_ARC_IN_XY_PLANE = 92,
    NCE_K_WORD_MISSING_WITH_G87 = 93,
    NCE_K_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT = 94,
    NCE_L_WORD_WITH_NO_CANNED_CYCLE_OR_G10 = 95,
    NCE_LINE_WITH_G10_DOES_NOT_HAVE_VALID_L = 99,
    NCE_MIXED_RADIUS_IJK_FORMAT_FOR_ARC = 101,
    NCE_MUST_USE_G0_OR_G1_WITH_G53 = 120,
    NCE_NEGATIVE_OR_ZERO_Q_VALUE_USED = 128,
    NCE_NEGATIVE_TOOL_ID_USED = 131,
    NCE_OFFSET_INDEX_MISSING = 137,
    NCE_P_VALUE_NOT_AN_INTEGER_WITH_G10 = 138,
    NCE_P_WORD_WITH_NO_G4_G10_G64_OR_G82_G86_G88_G89 = 140,
    NCE_PARAMETER_NUMBER_OUT_OF_RANGE = 142,
    NCE_Q_WORD_MISSING_WITH_G83 = 143,
    NCE_Q_WORD_WITH_NO_G83 = 144,
    NCE_R_CLEARANCE_PLANE_UNSPECIFIED_IN_CYCLE = 146,
    NCE_R_I_J_K_WORDS_ALL_MISSING_FOR_ARC = 147,
    NCE_R_LESS_THAN_X_IN_CYCLE_IN_YZ_PLANE = 148,
    NCE_R_LESS_THAN_Y_IN_CYCLE_IN_XZ_PLANE = 149,
    NCE_R_LESS_THAN_Z_IN_CYCLE_IN_XY_PLANE = 150,
    NCE_R_WORD_WITH_NO_G_CODE_THAT_USES_IT = 151,
    NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START = 152,
    NCE_RADIUS_TOO_SMALL_TO_REACH_END_POINT = 153,
    NCE_TOOL_NOT_FOUND_IN_LIBRARY = 155,
    NCE_SPINDLE_NOT_TURNING_CLOCKWISE_IN_G84 = 157,
    NCE_SPINDLE_NOT_TURNING_IN_G86 = 158,
    NCE_SPINDLE_NOT_TURNING_IN_G87 = 159,
    NCE_SPINDLE_NOT_TURNING_IN_G88 = 160,
    NCE_TOO_MANY_M_CODES_ON_LINE = 163,
    NCE_TOOL_MAX_TOO_LARGE = 165,
    NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP = 167,
    NCE_UNABLE_TO_OPEN_FILE = 170,
    NCE_X_AND_Y_WORDS_MISSING_FOR_ARC_IN_XY_PLANE = 189,
    NCE_X_AND_Z_WORDS_MISSING_FOR_ARC_IN_XZ_PLANE = 190,
    NCE_X_VALUE_UNSPECIFIED_IN_YZ_PLANE_CANNED_CYCLE = 191,
    NCE_X_Y_AND_Z_WORDS_ALL_MISSING_WITH_G38 = 192,
    NCE_Y_AND_Z_WORDS_MISSING_FOR_ARC_IN_YZ_PLANE = 193,
    NCE_Y_VALUE_UNSPECIFIED_IN_XZ_PLANE_CANNED_CYCLE = 194,
    NCE_Z_VALUE_UNSPECIFIED_IN_XY_PLANE_CANNED_CYCLE = 195,
    NCE_ZERO_RADIUS_ARC = 197,
    NCE_P_WORD_MISSING_WITH_G65 = 200,
    NCE_SUB_RETURN_UNDEFINED = 202,
    NCE_K_WORD_MISSING_WITH_G33 = 203,
    NCE_F_WORD_USED_WITH_G33 = 204,
    NCE_NESTED_SUBROUTINE_DEFINITION = 207,
    NCE_TOO_MANY_SUBROUTINE_LEVELS = 208,
    NCE_P_WORD_MISSING_WITH_G38_7 = 209,
    NCE_Z_WORD_MISSING_WITH_G68 = 213,
    NCE_R_WORD_MISSING_WITH_G68 = 214,
    NCE_P_WORD_MISSING_WITH_G68 = 215,
    NCE_SUBROUTINE_DOES_NOT_EXIST = 216,
    NCE_P_WORD_MISSING_WITH_G14 = 224,
    NCE_SPINDLE_SELECT_OUT_OF_RANGE = 225,
    NCE_P_WORD_MISSING_WITH_G15_7 = 226,
    NCE_TOOL_NOT_FOUND = 227,
    NCE_Q_WORD_MISSING_WITH_G1_8 = 228,
    NCE_D_WORD_MISSING_WITH_G1_8 = 229,
};

// Results that are not errors.
constexpr int RS274NGC_OK = 0;
// Both are non-zero, so CHP passes them up like an error code and stops the enclosing function at
// that point; 3 is also kFirstTextedInterpCode, whose raw table entry reads "No error".
constexpr int RS274NGC_BLOCK_DELETE = 2;
constexpr int RS274NGC_EXIT = 3;

// Evaluates expr exactly once and returns its status from the enclosing function when it is not
// RS274NGC_OK; the do/while(0) makes the macro a single statement, so it fits an unbraced if/else,
// and it can only be used in functions that return int.
#define CHP(expr)                                                                                            \
    do {                                                                                                     \
        int chp_status_ = (expr);                                                                            \
        if (chp_status_ != RS274NGC_OK) return chp_status_;                                                  \
    } while (0)

// The result of a canonical operation: 0, or the interface code of a command
// that it, the planner or the driver refused, which ends the block.
inline int canon(TExec& x, int32_t result) {
    // A zero result maps to RS274NGC_OK without touching the interpreter; any other value goes
    // through NoteInterfaceResult, and what that returns becomes the status CHP passes up.
    return result == 0 ? RS274NGC_OK : x.interp.NoteInterfaceResult(result);
}

// Axis words of a block by index (X Y Z A B C U V W).
inline bool axisFlag(const blockStruct& b, int i) {
    // The default branch covers W and also any index outside the listed ones, so an out-of-range
    // index reads the W flag instead of failing.
    switch (i) {
    case AX_X:
        return b.x_flag != 0;
    case AX_Y:
        return b.y_flag != 0;
    case AX_Z:
        return b.z_flag != 0;
    case AX_A:
        return b.a_flag != 0;
    case AX_B:
        return b.b_flag != 0;
    case AX_C:
        return b.c_flag != 0;
    case AX_U:
        return b.u_flag != 0;
    case AX_V:
        return b.v_flag != 0;
    default:
        return b.w_flag != 0;
    }
}

// Mirrors axisFlag case for case, default included; the number is only meaningful when the
// matching flag is set.
inline double axisNumber(const blockStruct& b, int i) {
    switch (i) {
    case AX_X:
        return b.x_number;
    case AX_Y:
        return b.y_number;
    case AX_Z:
        return b.z_number;
    case AX_A:
        return b.a_number;
    case AX_B:
        return b.b_number;
    case AX_C:
        return b.c_number;
    case AX_U:
        return b.u_number;
    case AX_V:
        return b.v_number;
    default:
        return b.w_number;
    }
}

// Words are reals; converting one that does not fit an int would be undefined,
// so such values saturate (NaN goes low) and fail the range checks instead.
inline int saturatedInt(double v) {
    // The negated comparisons are false for NaN, so NaN lands on INT32_MIN; for example 3e9 gives
    // INT32_MAX, -3e9 gives INT32_MIN, and 2147483646.7 truncates to 2147483646.
    if (!(v > -2147483648.0)) return INT32_MIN;
    if (!(v < 2147483647.0)) return INT32_MAX;
    return static_cast<int>(v);
}
// P + 0.0001 truncated, the dialect's way of taking a word as a whole number.
inline int truncWord(double v) {
    // The 0.0001 bias absorbs representation error just below a whole number: 2.99995 becomes 3,
    // while 2.9 stays 2 and -1.5 truncates towards zero to -1.
    return saturatedInt(std::trunc(v + 0.0001));
}
// Half to even.
inline int roundWord(double v) {
    // std::nearbyint follows the current rounding mode, which rounds half to even by default: 2.5
    // gives 2 and 3.5 gives 4.
    return saturatedInt(std::nearbyint(v));
}

// Motion modes are G numbers times ten (G0 is 0, G1 is 10, G53 is 530), so 810 to 890 cover G81 to
// G89.
inline bool isCycle(int motion) {
    return motion >= 810 && motion <= 890;
}
// True only for 20 (G2) and 70; every other mode, 30 (G3) included, is treated as
// counter-clockwise by the arc helpers.
inline bool isClockwise(int motion) {
    return motion == 20 || motion == 70;
}

// Texts go down to the canonical layer as UTF-8.
std::string to_utf8(std::u16string_view text);
std::u16string from_utf8(std::string_view text);

// Block preparation and execution (block execution and modal groups).
int enhance_block(blockStruct& block, TInterpSetup& s);
// Takes the block and the setup read-only, so it can only report a status and never changes the
// setup.
int check_items(const blockStruct& block, const TInterpSetup& s, TBaseToolLibrary* tools);
int execute_block(TExec& x, blockStruct& block);

// Moves and arcs.
void resolve_end_point(const TExec& x, const blockStruct& block, double end[9]);
// move is the motion mode in the same tenfold numbering that isCycle and isClockwise use.
int convert_straight(TExec& x, int move, const blockStruct& block);
int convert_arc(TExec& x, int move, const blockStruct& block);
int convert_cutter_compensation(TExec& x, int g, const blockStruct& block);

// Frame handling: the program-unit distance between machine and program
// coordinates per axis, and carrying the current position across a change.
double frame_offset(const TExec& x, int axis);
void frame_offsets(const TExec& x, double out[9]);
void shift_into_new_frame(TExec& x, const double before[9]);

// Set-up, offsets, homing, probing.
int convert_length_units(TExec& x, int g);
int convert_coordinate_system(TExec& x, int g);
int convert_setup_origin(TExec& x, const blockStruct& block);
int convert_axis_offsets(TExec& x, int g, const blockStruct& block);
int convert_home(TExec& x, int g, const blockStruct& block);
int convert_set_axis_position(TExec& x, const blockStruct& block);
int convert_terrain_follow(TExec& x, const blockStruct& block);
int convert_probe(TExec& x, int motion, const blockStruct& block);
int convert_machine_setup(TExec& x, int g, const blockStruct& block);

// Tools and spindles.
int convert_tool_select(TExec& x, const blockStruct& block);
int change_tool_in_spindle(TExec& x);
int declare_tool_in_spindle(TExec& x);
int select_spindle_by_number(TExec& x, int spindle);
int convert_tool_length_offset(TExec& x, int g, const blockStruct& block);
int convert_setup_tool_offsets(TExec& x, const blockStruct& block);
int convert_setup_tool_location(TExec& x, const blockStruct& block);
int convert_setup_tool_description(TExec& x, const blockStruct& block);
int convert_tool_list(TExec& x, int numTools, int numSpindles);
int convert_spindle_definition(TExec& x, const blockStruct& block);

// Comments, I/O and laser.
int execute_comment_command(TExec& x, const blockStruct& block);
void convert_output_bits(TExec& x, const blockStruct& block);
void convert_polarities(TExec& x, const blockStruct& block);
void convert_pins(TExec& x, const blockStruct& block);
void convert_wait_input(TExec& x, const blockStruct& block);
void convert_user_m_codes(TExec& x, const blockStruct& block);
int convert_image_traverse(TExec& x, const blockStruct& block);
int convert_raster_laser(TExec& x, const blockStruct& block);

// Canned cycles.
int convert_cycle(TExec& x, int motion, blockStruct& block);

// O words.
int execute_o_line(TExec& x, const blockStruct& block);

} // namespace diz
