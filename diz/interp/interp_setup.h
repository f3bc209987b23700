// The interpreter's whole state, kept from block to block.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "diz/interp/block_struct.h"
#include "diz/interp/interp_reader.h"

namespace diz {

enum TArcMode { ARC_MODE_INCREMENTAL, ARC_MODE_ABSOLUTE };
enum TDistanceMode { MODE_ABSOLUTE, MODE_INCREMENTAL };
enum TRetractMode { R_PLANE, OLD_Z };

// Axis order used by every nine-value array of the interpreter.
enum TAxisIndex { AX_X, AX_Y, AX_Z, AX_A, AX_B, AX_C, AX_U, AX_V, AX_W };

struct TSubContext {
    int ReturnSequence = 0;
    double SavedParams[31] = {};
};

// Marks "no previous programmed point" for cutter compensation; compared exactly.
constexpr double kEmptyPoint = 1e-20;

// Extends the reader's part (parameters, pending assignments, line counters).
struct TInterpSetup : TReaderSetup {
    bool SuspendOffsets = false;
    TArcMode arc_center_mode = ARC_MODE_INCREMENTAL;
    bool a_linear = false, b_linear = false, c_linear = false;
    blockStruct block1;
    blockStruct block2;
    TLineBuffer blocktext1{};
    TLineBuffer blocktext2{};
    int control_mode = 3;
    double control_tolerence = 0;
    double control_angle = 0;
    int current_slot = 0;
    double current[9] = {}; // X Y Z A B C U V W, program units
    double cutter_comp_radius = 0;
    int cutter_comp_side = 0;
    double cycle_cc = 0, cycle_i = 0, cycle_j = 0, cycle_k = 0;
    int cycle_l = 0;
    double cycle_p = 0, cycle_q = 0, cycle_r = 0;
    TDistanceMode distance_mode = MODE_ABSOLUTE;
    int feed_mode = 0;
    int feed_override = 1;
    double feed_rate = 0;
    int flood = 0, mist = 0;
    int length_offset_index = 0;
    int length_units = 2;
    int line_length1 = 0, line_length2 = 0;
    TLineBuffer linetext1{};
    TLineBuffer linetext2{};
    int motion_mode = 0;
    int origin_index = 1;
    int plane = 1;
    double program_x = kEmptyPoint, program_y = kEmptyPoint;
    TRetractMode retract_mode = OLD_Z;
    int selected_tool_slot = 0;
    double speed = 0;
    int speed_feed_mode = 2;
    int speed_override = 1;
    int spindle_turning = 1;
    int current_sub = 0;
    int doing_continue = 0;
    int executed_if = 0;
    int open_do = 0; // O number of the do line whose closing while is still to come
    int call_level = 0;
    TSubContext sub_context[11];
};

} // namespace diz
