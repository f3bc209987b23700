// Length units, coordinate systems, axis offsets, homing, probing and machine set-up.
#include <cmath>
#include <cstdio>

#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Factor from millimetres to inches, used when G20 selects inches; the reverse factor is 25.4.
constexpr double kInchPerMM = 0.039370078740157477;
// One bit per axis in TAxisIndex order; all nine bits together give 511.
constexpr int kAxisBits[9] = {1, 2, 4, 8, 16, 32, 64, 128, 256};

// Cutter compensation counts as on whenever a side is selected.
bool compActive(const TInterpSetup& s) {
    return s.cutter_comp_side != 0;
}

// Passes one stop mask per axis plus the hard flag to the canonical layer.
void set_stop_mode(TExec& x, const int m[9], int isHard) {
    x.nml.SET_STOP_MODE(m[0], m[1], m[2], m[3], m[4], m[5], m[6], m[7], m[8], isHard, x.id);
}

// Each coordinate system has a block of 20 parameters starting at 5201 + 20 × index: X of G54
// (index 1) sits at 5221, X of G59.3 (index 9) at 5381.
double originParam(const TInterpSetup& s, int index, int axis) {
    return s.parameters[5201 + 20 * index + axis].Value;
}

} // namespace

// Taken from the canonical layer, which applies the offsets to every move, so
// the two can never disagree (units included).
double frame_offset(const TExec& x, int axis) {
    // Sums the program origin and the axis origin in mm, adds the tool length offset on Z and the
    // tool width offset on X, and converts the total to program units.
    const TInterpStatus& st = x.nml.Status();
    double mm = st.fProgramOrigin[axis] + st.fAxisOrigin[axis];
    if (axis == AX_Z) mm += st.fCurrentToolLengthOffset;
    if (axis == AX_X) mm += st.fCurrentToolWidthOffset;
    return x.nml.TO_EXT_LEN(mm);
}

void frame_offsets(const TExec& x, double out[9]) {
    for (int i = 0; i < 9; ++i)
        out[i] = frame_offset(x, i);
}

// Keeps the machine position fixed across an offset change, since current grows by the old offset
// minus the new one. With X at 10 under offset 5 and a new offset of 8, X becomes 7, still 15 on
// the machine. before must be read before the canonical layer changes the offsets.
void shift_into_new_frame(TExec& x, const double before[9]) {
    for (int i = 0; i < 9; ++i)
        x.s.current[i] += before[i] - frame_offset(x, i);
}

// G20 gives units 1 (inches), G21 units 2 (mm).
int convert_length_units(TExec& x, int g) {
    TInterpSetup& s = x.s;
    if (compActive(s)) return NCE_CANNOT_CHANGE_UNITS_WITH_CUTTER_RADIUS_COMP;
    int units;
    if (g == 200)
        units = 1;
    else if (g == 210)
        units = 2;
    else
        return NCE_BUG_CODE_NOT_G20_OR_G21;
    // The unit is sent to the canonical layer even when it is unchanged.
    x.nml.USE_LENGTH_UNITS(units, x.id);
    // A repeated G20 or G21 returns here, so stored values are never scaled twice. Switching from
    // G21 to G20 turns X 25.4 into 1.
    if (s.length_units == units) return RS274NGC_OK;
    s.length_units = units;
    const double f = units == 1 ? kInchPerMM : 25.4;
    // The canonical layer scales every axis by the unit, A to C included, so
    // the position, the stored origins, G92 offsets and G28 home follow the
    // unit on every axis to stay at the same place on the machine.
    for (int i = 0; i < 9; ++i)
        s.current[i] *= f;
    // 5161 to 5169 hold the G28 point and 5211 to 5219 the G92 offsets. Origin tables 1 to 9 are
    // scaled; the block at 5201 is not.
    for (int i = 0; i < 9; ++i) {
        s.parameters[5161 + i].Value *= f;
        s.parameters[5211 + i].Value *= f;
        for (int n = 1; n <= 9; ++n)
            s.parameters[5201 + 20 * n + i].Value *= f;
    }
    return RS274NGC_OK;
}

int convert_coordinate_system(TExec& x, int g) {
    TInterpSetup& s = x.s;
    int index;
    // G54 to G59 map to indexes 1 to 6, and G59.1 to G59.3 to indexes 7 to 9.
    switch (g) {
    case 540:
        index = 1;
        break;
    case 550:
        index = 2;
        break;
    case 560:
        index = 3;
        break;
    case 570:
        index = 4;
        break;
    case 580:
        index = 5;
        break;
    case 590:
        index = 6;
        break;
    case 591:
        index = 7;
        break;
    case 592:
        index = 8;
        break;
    case 593:
        index = 9;
        break;
    default:
        return NCE_BUG_CODE_NOT_IN_RANGE_G54_TO_G593;
    }
    // Reselecting the active system only logs a comment; the offsets and the position stay as they
    // are.
    if (index == s.origin_index) {
        x.nml.COMMENT("interpreter: continuing to use same coordinate system", x.id);
        return RS274NGC_OK;
    }
    char text[64];
    // G54 to G59 print as integers; the others need a decimal, so 591 prints as G59.1.
    if (index <= 6)
        std::snprintf(text, sizeof text, "interpreter: changed to coordinate system G%d", g / 10);
    else
        std::snprintf(text, sizeof text, "interpreter: changed to coordinate system G%2.1f", g / 10.0);
    x.nml.COMMENT(text, x.id);
    // The old offsets are read before SET_ORIGIN_OFFSETS so the position can be shifted into the
    // new frame.
    double before[9];
    frame_offsets(x, before);
    s.origin_index = index;
    // Parameter 5220 records the index of the active system.
    s.parameters[5220].Value = index;
    double o[9];
    for (int i = 0; i < 9; ++i)
        o[i] = originParam(s, index, i);
    x.nml.SET_ORIGIN_OFFSETS(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], x.id);
    shift_into_new_frame(x, before);
    return RS274NGC_OK;
}

// Writes the given axis words into the origin table chosen by the truncated P; axes without a word
// keep their stored value. Only when that table is the active one are the offsets sent and the
// position shifted; otherwise the values take effect when the system is next selected.
int convert_setup_origin(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    const int n = truncWord(b.p_number);
    double before[9];
    frame_offsets(x, before);
    for (int i = 0; i < 9; ++i)
        if (axisFlag(b, i)) s.parameters[5201 + 20 * n + i].Value = axisNumber(b, i);
    if (n == s.origin_index) {
        double o[9];
        for (int i = 0; i < 9; ++i)
            o[i] = originParam(s, n, i);
        x.nml.SET_ORIGIN_OFFSETS(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], x.id);
        shift_into_new_frame(x, before);
    }
    return RS274NGC_OK;
}

int convert_axis_offsets(TExec& x, int g, const blockStruct& b) {
    TInterpSetup& s = x.s;
    if (compActive(s)) return NCE_CANNOT_CHANGE_AXIS_OFFSETS_WITH_CUTTER_RADIUS_COMP;
    double before[9];
    frame_offsets(x, before);
    double v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = axisNumber(b, i);
    switch (g) {
    // G92 returns before shift_into_new_frame, since current is set directly from the words.
    case 920:
        x.nml.ADJUST_AXIS_OFFSETS(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], b.axis_flags, x.id);
        // The current point takes the given coordinate.
        for (int i = 0; i < 9; ++i)
            if (b.axis_flags & kAxisBits[i]) s.current[i] = v[i];
        // The axis origin is read back from the canonical status into 5211 to 5219, with angular
        // conversion for A to C.
        for (int i = 0; i < 9; ++i) {
            const double mm = x.nml.Status().fAxisOrigin[i];
            s.parameters[5211 + i].Value =
                (i >= AX_A && i <= AX_C) ? x.nml.TO_EXT_ANG(mm) : x.nml.TO_EXT_LEN(mm);
        }
        return RS274NGC_OK;
    case 921:
    case 922:
        // Mask 511 clears all nine offsets. G92.1 also zeroes 5211 to 5219; G92.2 keeps them, so
        // G92.3 can apply them again.
        x.nml.SET_AXIS_OFFSETS(0, 0, 0, 0, 0, 0, 0, 0, 0, 511, x.id);
        if (g == 921)
            for (int i = 0; i < 9; ++i)
                s.parameters[5211 + i].Value = 0;
        break;
    case 923: {
        double p[9];
        for (int i = 0; i < 9; ++i)
            p[i] = s.parameters[5211 + i].Value;
        // G92.3 applies the stored offsets again, on the flagged axes only.
        x.nml.SET_AXIS_OFFSETS(p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7], p[8], b.axis_flags, x.id);
        break;
    }
    default:
        return NCE_BUG_CODE_NOT_IN_G92_SERIES;
    }
    // Clearing and restoring both move the frame, so the position is shifted to stay at the same
    // machine place.
    shift_into_new_frame(x, before);
    return RS274NGC_OK;
}

int convert_home(TExec& x, int g, const blockStruct& b) {
    TInterpSetup& s = x.s;
    if (compActive(s)) return NCE_CANNOT_USE_G28_OR_G30_WITH_CUTTER_RADIUS_COMP;
    double t[9];
    // G28 feeds straight to the point stored in 5161 to 5169 and waits for motion to stop before
    // taking that point as the current position.
    if (g == 280) {
        for (int i = 0; i < 9; ++i)
            t[i] = s.parameters[5161 + i].Value;
        x.nml.STRAIGHT_FEED(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], x.id);
        x.nml.WAIT_FOR_NO_MOTION(x.id);
        for (int i = 0; i < 9; ++i)
            s.current[i] = t[i];
        return RS274NGC_OK;
    }
    // For G27 and G30, axes without a word target the current position.
    for (int i = 0; i < 9; ++i)
        t[i] = axisFlag(b, i) ? axisNumber(b, i) : s.current[i];
    // Only the low eight bits, X to V, are passed as flags.
    const int flags = b.axis_flags & 0xFF;
    if (g == 270)
        x.nml.EXECUTE_G27_HOME(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], flags, x.id);
    else
        x.nml.EXECUTE_G30_HOME(t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8], flags, x.id);
    x.nml.WAIT_FOR_NO_MOTION(x.id);
    // The home operations of the canonical layer move nothing, so the
    // interpreter's position stays where the machine is.
    return RS274NGC_OK;
}

int convert_set_axis_position(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    double v[9];
    // Axes without a word keep their current value, so all nine values are sent and the
    // interpreter adopts them all.
    for (int i = 0; i < 9; ++i)
        v[i] = axisFlag(b, i) ? axisNumber(b, i) : s.current[i];
    x.nml.SET_AXIS_POSITION(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8],
                            static_cast<uint16_t>(b.axis_flags), x.id);
    for (int i = 0; i < 9; ++i)
        s.current[i] = v[i];
    return RS274NGC_OK;
}

int convert_terrain_follow(TExec& x, const blockStruct& b) {
    // P is rounded to an integer, and the current feed rate is passed along.
    x.nml.ENABLE_TERRAIN_FOLLOW_PINS(roundWord(b.p_number), b.z_number, b.r_number, x.s.feed_rate, x.id);
    return RS274NGC_OK;
}

int convert_probe(TExec& x, int motion, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // The checks run in this order and the first failing one gives the error; G38.9 needs no axis
    // word.
    if (motion != 389 && !b.x_flag && !b.y_flag && !b.z_flag && !b.a_flag)
        return NCE_X_Y_AND_Z_WORDS_ALL_MISSING_WITH_G38;
    if (s.feed_mode == 1) return NCE_CANNOT_PROBE_IN_INVERSE_TIME_FEED_MODE;
    if (compActive(s)) return NCE_CANNOT_PROBE_WITH_CUTTER_RADIUS_COMP_ON;
    if (s.feed_rate == 0.0) return NCE_CANNOT_PROBE_WITH_ZERO_FEED_RATE;
    double end[9];
    resolve_end_point(x, b, end);
    // A may move during a probe; B and C may not.
    if (end[AX_B] != s.current[AX_B] || end[AX_C] != s.current[AX_C])
        return NCE_CANNOT_MOVE_ROTARY_AXES_DURING_PROBING;
    int masks[9];
    switch (motion) {
    // 382 and 384 switch the probe on, in modes 2 and 1, before the move.
    case 382:
        x.nml.TURN_PROBE_ON(2, x.id);
        break;
    case 384:
        x.nml.TURN_PROBE_ON(1, x.id);
        break;
    case 385:
    case 386:
        // 385 and 386 give each axis its own bit as stop mask; 386 makes the stop hard.
        for (int i = 0; i < 9; ++i)
            masks[i] = kAxisBits[i];
        set_stop_mode(x, masks, motion == 386 ? 1 : 0);
        break;
    case 387:
    case 388:
        // 387 and 388 give every axis the rounded P value as its mask; 388 makes the stop hard.
        for (int& m : masks)
            m = roundWord(b.p_number);
        set_stop_mode(x, masks, motion == 388 ? 1 : 0);
        break;
    case 389: {
        // The machine position is delivered in mm; the interpreter keeps program units.
        x.interp.rs274ngc_Sync_Coords_From_HWare();
        TNMLPos pos;
        x.nml.GET_EXTERNAL_PROBED_POSITION_MM(pos, x.id);
        // 5061 to 5069 receive the probed position as delivered. No move follows, and all stop
        // masks are cleared.
        for (int i = 0; i < 9; ++i)
            s.parameters[5061 + i].Value = pos[i];
        for (int& m : masks)
            m = 0;
        set_stop_mode(x, masks, 0);
        return RS274NGC_OK;
    }
    default:
        return NCE_BUG_UNKNOWN_MOTION_CODE;
    }
    // Every probe motion except 389 ends with a straight feed to the resolved end point.
    x.nml.STRAIGHT_FEED(end[0], end[1], end[2], end[3], end[4], end[5], end[6], end[7], end[8], x.id);
    return RS274NGC_OK;
}

int convert_machine_setup(TExec& x, int g, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // Only the axes with a word change; the others keep their setting.
    const int mask = b.axis_flags;
    double v[9];
    for (int i = 0; i < 9; ++i)
        v[i] = axisFlag(b, i) ? axisNumber(b, i) : 0;
    // For acceleration, velocity and backlash, a given value that is not above zero, NaN included,
    // becomes 1: with 150, X-5 Y200 sends X 1 and Y 200.
    auto positive = [&]() {
        for (int i = 0; i < 9; ++i)
            if (axisFlag(b, i) && !(v[i] > 0)) v[i] = 1;
    };
    switch (g) {
    case 150:
        positive();
        x.nml.SET_AXIS_ACCEL(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 151:
        positive();
        x.nml.SET_AXIS_VEL(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 152:
        positive();
        x.nml.SET_AXIS_BACKLASH(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 153:
        x.nml.SET_SOFTLIM_MIN(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 154:
        x.nml.SET_SOFTLIM_MAX(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 155:
        x.nml.SET_STEPS_PER_UNIT(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7], v[8], mask, x.id);
        return RS274NGC_OK;
    case 156: {
        int masks[9];
        // Stop masks come from the rounded word values, and the stop is always hard.
        for (int i = 0; i < 9; ++i)
            masks[i] = axisFlag(b, i) ? roundWord(v[i]) : 0;
        set_stop_mode(x, masks, 1);
        return RS274NGC_OK;
    }
    case 157:
        // A P between 1 and 9 is rounded; any other P selects 1.
        return convert_tool_list(x, b.l_number,
                                 b.p_number >= 1 && b.p_number <= 9 ? roundWord(b.p_number) : 1);
    case 158:
        return convert_spindle_definition(x, b);
    case 159:
        // Words only set the linear flags; nothing here clears them.
        if (b.a_flag) s.a_linear = true;
        if (b.b_flag) s.b_linear = true;
        if (b.c_flag) s.c_linear = true;
        x.nml.SET_LINEAR_AXES(b.axis_flags, x.id);
        return RS274NGC_OK;
    default:
        return NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED;
    }
}

} // namespace diz
