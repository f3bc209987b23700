// Block preparation, the fixed execution order and the G/M dispatchers.
#include <cstring>

#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Meaningful only after enhance_block has rebuilt axis_flags into a bit mask.
bool anyAxis(const blockStruct& b) {
    return b.axis_flags != 0;
}

// Group-0 codes that take axis words.
bool usesAxisWords(int g0) {
    // G codes are held as ten times their number, so 100..102 are the G10 forms, 270, 280 and 300
    // are G27, G28 and G30, and 920 is G92.
    return g0 == 100 || g0 == 101 || g0 == 102 || g0 == 270 || g0 == 280 || g0 == 300 || g0 == 920;
}

} // namespace

int enhance_block(blockStruct& b, TInterpSetup& s) {
    // Axis i's word becomes bit i, so a line with X and Z gives mask 5. The mask replaces whatever
    // axis_flags held before.
    static const int bits[9] = {1, 2, 4, 8, 16, 32, 64, 128, 256};
    int mask = 0;
    for (int i = 0; i < 9; ++i)
        if (axisFlag(b, i)) mask |= bits[i];
    b.axis_flags = mask;

    const int g0 = b.g_modes[0];
    // G68 takes its Z word as a value, as G10 and G92 take theirs: no move.
    const bool axisGroup0 = usesAxisWords(g0) || b.g_modes[16] == 680;
    const int motion = b.g_modes[1];

    // With no motion code on the line, axis words go to a group-0 code that uses them, and G92
    // without any is refused. Otherwise the modal motion takes them only if group 15 or 9 is on
    // the line or the modal motion is neither -1 nor G80. "X5" after G1 gets motion_to_be 10,
    // while "X5" after G80 is refused.
    if (motion == -1) {
        if (axisGroup0) {
            if (g0 == 920 && !anyAxis(b)) return NCE_ALL_AXES_MISSING_WITH_G92;
        } else if (!anyAxis(b)) {
            // nothing to move
        } else if (b.g_modes[15] != -1 || b.g_modes[9] != -1 ||
                   (s.motion_mode != -1 && s.motion_mode != 800)) {
            b.motion_to_be = s.motion_mode;
        } else {
            return NCE_CANNOT_USE_AXIS_VALUES_WITHOUT_A_G_CODE_THAT_USES_THEM;
        }
    } else if (motion == 800) {
        if (anyAxis(b) && !axisGroup0) return NCE_CANNOT_USE_AXIS_VALUES_WITH_G80;
        if (g0 == 920 && !anyAxis(b)) return NCE_ALL_AXES_MISSING_WITH_G92;
        b.motion_to_be = 800;
    } else if (axisGroup0) {
        return NCE_CANNOT_USE_TWO_G_CODES_THAT_BOTH_USE_AXIS_VALUES;
    } else if (anyAxis(b)) {
        b.motion_to_be = motion;
    } else if (motion == 0 || motion == 10 || motion == 389) {
        b.motion_to_be = motion;
    } else {
        return NCE_ALL_AXES_MISSING_WITH_MOTION_CODE;
    }
    return RS274NGC_OK;
}

namespace {

int check_g_codes(const blockStruct& b, const TInterpSetup& s, TBaseToolLibrary* tools) {
    const int g0 = b.g_modes[0];
    const int motion = b.motion_to_be;
    switch (g0) {
    case -1:
        break;
    case 40:
        // -1 marks an absent number word throughout, so a P of -1 reads as missing.
        if (b.p_number == -1.0) return NCE_DWELL_TIME_MISSING_WITH_G4;
        return RS274NGC_OK;
    case 100:
    case 101:
    case 102: {
        if (g0 == 100) {
            // Only plain G10 restricts L, to 1, 2, 10, 20 or 100.
            const int l = b.l_number;
            if (l != 1 && l != 2 && l != 10 && l != 20 && l != 100)
                return NCE_LINE_WITH_G10_DOES_NOT_HAVE_VALID_L;
        }
        if (b.g_modes[15] == 157 && b.l_number < 1) return NCE_NEGATIVE_TOOL_ID_USED;
        // P must be within 0.0001 of its truncation. P2.5 gives n 2, and 2.5+0.0001-2 = 0.5001
        // exceeds 0.0002, so it is refused.
        const int n = truncWord(b.p_number);
        if (b.p_number + 0.0001 - n > 0.0002) return NCE_P_VALUE_NOT_AN_INTEGER_WITH_G10;
        // With L2 or L20, the next test lets n 239 through (it reaches #9989) and refuses n 240
        // (it would reach #10009).
        if (n < 0 || n > 10000) return NCE_TOOL_MAX_TOO_LARGE;
        // Origins of system n live at #5201+20n .. #5209+20n; beyond #9999 there are no slots.
        if (g0 == 100 && (b.l_number == 2 || b.l_number == 20) && 5209 + 20 * n > 9999)
            return NCE_PARAMETER_NUMBER_OUT_OF_RANGE;
        return RS274NGC_OK;
    }
    case 530:
        // G53 needs G0 or G1 and absolute distance. G91 on the line refuses it, and so does a
        // modal G91 unless G90 is on the same line.
        if (motion != 0 && motion != 10) return NCE_MUST_USE_G0_OR_G1_WITH_G53;
        if (b.g_modes[3] == 910 || (b.g_modes[3] != 900 && s.distance_mode == MODE_INCREMENTAL))
            return NCE_CANNOT_USE_G53_INCREMENTAL;
        return RS274NGC_OK;
    default:
        return RS274NGC_OK;
    }

    // Only lines without a group-0 code reach here.
    if (motion == 18) {
        if (b.q_number == -1.0) return NCE_Q_WORD_MISSING_WITH_G1_8;
        if (b.d_number == -1.0) return NCE_D_WORD_MISSING_WITH_G1_8;
        return RS274NGC_OK;
    }
    if (motion == 387 || motion == 388) {
        if (b.p_number == -1.0) return NCE_P_WORD_MISSING_WITH_G38_7;
        return RS274NGC_OK;
    }
    if (b.g_modes[17] == 650) {
        if (b.p_number == -1.0) return NCE_P_WORD_MISSING_WITH_G65;
        return RS274NGC_OK;
    }
    if (b.g_modes[14] == 140) {
        if (b.p_number == -1.0) return NCE_P_WORD_MISSING_WITH_G14;
        const int n = truncWord(b.p_number);
        // Without a tool library the maximum is 0, so only P0 passes.
        const int maxSpindles = tools ? tools->MaxSpindles() : 0;
        if (n < 0 || n > maxSpindles) return NCE_SPINDLE_SELECT_OUT_OF_RANGE;
    }
    if (b.g_modes[16] == 680) {
        // Z and R are tested by their flags, P by the -1 marker.
        if (!b.z_flag) return NCE_Z_WORD_MISSING_WITH_G68;
        if (!b.r_flag) return NCE_R_WORD_MISSING_WITH_G68;
        if (b.p_number == -1.0) return NCE_P_WORD_MISSING_WITH_G68;
    }
    if (b.g_modes[15] == 157 || b.g_modes[15] == 158) {
        if (b.p_number == -1.0) return NCE_P_WORD_MISSING_WITH_G15_7;
        // Group-15 codes 157 and 158 take P only in 0..99.
        const int n = truncWord(b.p_number);
        if (n < 0 || n > 99) return NCE_SPINDLE_SELECT_OUT_OF_RANGE;
    }
    return RS274NGC_OK;
}

int check_m_codes(const blockStruct& b) {
    // More than four M codes on a line are refused, and M10 needs a P word.
    if (b.m_count > 4) return NCE_TOO_MANY_M_CODES_ON_LINE;
    if (b.m_modes[10] == 10 && b.p_number == -1.0) return NCE_P_WORD_WITH_NO_G4_G10_G64_OR_G82_G86_G88_G89;
    return RS274NGC_OK;
}

bool anyUserM(const blockStruct& b, int from, int to) {
    // m_modes[m] holds m when Mm is on the line, so this tests every code from from to to
    // inclusive; 175..180 covers six codes.
    for (int m = from; m <= to; ++m)
        if (b.m_modes[m] == m) return true;
    return false;
}

int check_other_codes(const blockStruct& b) {
    const int motion = b.motion_to_be;
    const int g0 = b.g_modes[0];
    const int g15 = b.g_modes[15];
    const bool g10 = g0 == 100, g10_2 = g0 == 102;
    const int m20 = b.m_modes[20];

    // Each test below refuses a word that no code on the line, and not the motion to be run, uses.
    // Absent number words are -1, and letter words use their flags. Canned cycles refuse A, B and
    // C.
    if (isCycle(motion)) {
        if (b.a_flag) return NCE_CANNOT_PUT_AN_A_IN_CANNED_CYCLE;
        if (b.b_flag) return NCE_CANNOT_PUT_A_B_IN_CANNED_CYCLE;
        if (b.c_flag) return NCE_CANNOT_PUT_A_C_IN_CANNED_CYCLE;
    }
    // D is allowed with G10.2, motion 18, compensation 410 or 420, group-15 158, or M20..M22. For
    // example "G41 D3" passes while "G1 X1 D3" is refused.
    if (b.d_number != -1.0 && !(g10_2 || motion == 18 || b.g_modes[7] == 410 || b.g_modes[7] == 420 ||
                                g15 == 158 || m20 == 20 || m20 == 21 || m20 == 22))
        return NCE_D_WORD_WITH_NO_G41_OR_G42;
    if (b.h_number != -1 && !(b.g_modes[8] == 430 || m20 == 22 || g10 || g10_2 || g15 == 158))
        return NCE_H_WORD_WITH_NO_G43;
    // G10.2 takes I, J and K freely; otherwise they need an arc (20, 30, 70, 80) or 870.
    if (!g10_2) {
        const bool arcOr87 = motion == 20 || motion == 30 || motion == 70 || motion == 80 || motion == 870;
        if (b.i_flag && !arcOr87) return NCE_I_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT;
        if (b.j_flag && !arcOr87) return NCE_J_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT;
        // G33 requires its K word, so K must not be refused with it.
        if (b.k_flag && !arcOr87 && motion != 330) return NCE_K_WORD_WITH_NO_G2_OR_G3_OR_G87_TO_USE_IT;
    }
    // L is allowed with canned cycles, G10, group-15 157 or 158, or M66.
    if (b.l_number != -1 && !(isCycle(motion) || g10 || g15 == 157 || g15 == 158 || b.m_modes[13] == 66))
        return NCE_L_WORD_WITH_NO_CANNED_CYCLE_OR_G10;
    if (motion == 330) {
        // G33 must have K and refuses F.
        if (!b.k_flag) return NCE_K_WORD_MISSING_WITH_G33;
        if (b.f_number != -1.0) return NCE_F_WORD_USED_WITH_G33;
    }
    if (b.p_number != -1.0) {
        // P is accepted by a long list of users, including any group-5 M code and any user M code.
        const bool ok = g0 == 40 || g10 || g0 == 101 || g10_2 || b.g_modes[14] == 140 || g15 == 157 ||
                        g15 == 158 || b.g_modes[17] == 650 || b.g_modes[13] == 640 || b.g_modes[9] == 660 ||
                        b.g_modes[16] == 680 || motion == 50 || motion == 60 || motion == 70 ||
                        motion == 80 || motion == 19 || motion == 330 || motion == 387 || motion == 388 ||
                        motion == 820 || motion == 860 || motion == 880 || motion == 890 || b.user_m == 1 ||
                        b.m_modes[10] == 10 || b.m_modes[11] == 11 || m20 == 20 || m20 == 21 || m20 == 22 ||
                        m20 == 23 || b.m_modes[5] != -1 || b.m_modes[13] == 66;
        if (!ok) return NCE_P_WORD_WITH_NO_G4_G10_G64_OR_G82_G86_G88_G89;
    }
    if (b.q_number != -1.0) {
        // Q is allowed with motions 18, 19 and 830, the G10 forms, 158, 640, M20, and user
        // M175..M180.
        const bool ok = motion == 18 || motion == 19 || motion == 830 || g10 || g10_2 || g15 == 158 ||
                        b.g_modes[13] == 640 || m20 == 20 || anyUserM(b, 175, 180);
        if (!ok) return NCE_Q_WORD_WITH_NO_G83;
    }
    if (b.r_flag) {
        // R is allowed with arcs, motions 18 and 19, any canned cycle, G10.2, 158, G68, or M178.
        const bool ok = motion == 20 || motion == 30 || motion == 70 || motion == 80 || motion == 18 ||
                        motion == 19 || isCycle(motion) || g10_2 || g15 == 158 || b.g_modes[16] == 680 ||
                        b.m_modes[178] == 178;
        if (!ok) return NCE_R_WORD_WITH_NO_G_CODE_THAT_USES_IT;
    }
    return RS274NGC_OK;
}

} // namespace

int check_items(const blockStruct& block, const TInterpSetup& s, TBaseToolLibrary* tools) {
    // G codes are checked first, then M codes, then other words; the first error is returned.
    CHP(check_g_codes(block, s, tools));
    CHP(check_m_codes(block));
    CHP(check_other_codes(block));
    return RS274NGC_OK;
}

namespace {

int convert_set_plane(TExec& x, int g) {
    TInterpSetup& s = x.s;
    switch (g) {
    // Plane numbers are 1 for XY (G17), 3 for XZ (G18) and 2 for YZ (G19). The layer is told
    // before plane is stored, and XZ and YZ are refused while cutter compensation is on.
    case 170:
        x.nml.SELECT_PLANE(1, x.id);
        s.plane = 1;
        return RS274NGC_OK;
    case 180:
        if (s.cutter_comp_side != 0) return NCE_CANNOT_USE_XZ_PLANE_WITH_CUTTER_RADIUS_COMP;
        x.nml.SELECT_PLANE(3, x.id);
        s.plane = 3;
        return RS274NGC_OK;
    case 190:
        if (s.cutter_comp_side != 0) return NCE_CANNOT_USE_YZ_PLANE_WITH_CUTTER_RADIUS_COMP;
        x.nml.SELECT_PLANE(2, x.id);
        s.plane = 2;
        return RS274NGC_OK;
    default:
        return NCE_BUG_CODE_NOT_G17_G18_OR_G19;
    }
}

int convert_feed_mode(TInterpSetup& s, int g) {
    // Feed mode 1 (G93) stops execute_block from applying F words as a feed rate; 940 sets 0.
    if (g == 930)
        s.feed_mode = 1;
    else if (g == 940)
        s.feed_mode = 0;
    else
        return NCE_BUG_CODE_NOT_G93_OR_G94;
    return RS274NGC_OK;
}

int convert_distance_mode(TExec& x, int g) {
    TInterpSetup& s = x.s;
    // The layer gets a comment only when the mode actually changes, so repeating G90 is silent.
    if (g == 900) {
        if (s.distance_mode != MODE_ABSOLUTE) {
            x.nml.COMMENT("interpreter: distance mode changed to absolute", x.id);
            s.distance_mode = MODE_ABSOLUTE;
        }
    } else if (g == 910) {
        if (s.distance_mode != MODE_INCREMENTAL) {
            x.nml.COMMENT("interpreter: distance mode changed to incremental", x.id);
            s.distance_mode = MODE_INCREMENTAL;
        }
    } else {
        return NCE_BUG_CODE_NOT_G90_OR_G91;
    }
    return RS274NGC_OK;
}

int convert_retract_mode(TInterpSetup& s, int g) {
    if (g == 980)
        s.retract_mode = OLD_Z;
    else if (g == 990)
        s.retract_mode = R_PLANE;
    else
        return NCE_BUG_CODE_NOT_G98_OR_G99;
    return RS274NGC_OK;
}

int convert_control_mode(TExec& x, int g, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // G61 and G61.1 clear tolerance and angle. G64 takes a positive P as tolerance (else 0) and Q
    // as angle (else -1), and the setup keeps the same values the layer got.
    if (g == 610) {
        x.nml.SET_MOTION_CONTROL_MODE(2, 0, 0, x.id);
        s.control_mode = 2;
        s.control_tolerence = 0;
        s.control_angle = 0;
    } else if (g == 611) {
        x.nml.SET_MOTION_CONTROL_MODE(1, 0, 0, x.id);
        s.control_mode = 1;
        s.control_tolerence = 0;
        s.control_angle = 0;
    } else if (g == 640) {
        const double tol = b.p_number > 0 ? b.p_number : 0;
        const double angle = b.q_number != -1.0 ? b.q_number : -1;
        x.nml.SET_MOTION_CONTROL_MODE(3, tol, angle, x.id);
        s.control_mode = 3;
        s.control_tolerence = tol;
        s.control_angle = angle;
    } else {
        return NCE_BUG_CODE_NOT_G61_G61_1_OR_G64;
    }
    return RS274NGC_OK;
}

int convert_modal_0(TExec& x, int g0, const blockStruct& b) {
    switch (g0) {
    case 100:
        // G10 with L1, L10 or L100 sets tool offsets. Any other L, which check_g_codes limits to 2
        // or 20, sets an origin.
        if (b.l_number == 1 || b.l_number == 10 || b.l_number == 100) return convert_setup_tool_offsets(x, b);
        return convert_setup_origin(x, b);
    case 101:
        return convert_setup_tool_location(x, b);
    case 102:
        return convert_setup_tool_description(x, b);
    case 270:
    case 280:
    case 300:
        return convert_home(x, g0, b);
    case 530:
        // G53 only suspends offsets here; convert_g restores them after the line's motion.
        x.s.SuspendOffsets = true;
        x.nml.SUSPEND_OFFSETS_G53(true);
        return RS274NGC_OK;
    case 920:
    case 921:
    case 922:
    case 923:
        return convert_axis_offsets(x, g0, b);
    case 40:
        // The dwell itself is issued at the start of convert_g.
        return RS274NGC_OK;
    default:
        return NCE_BUG_CODE_NOT_G4_G10_G27_G28_G30_G53_OR_G92_SERIES;
    }
}

int convert_motion(TExec& x, int motion, blockStruct& b) {
    switch (motion) {
    case 0:
    case 10:
    case 50:
    case 60:
    case 330:
        return convert_straight(x, motion, b);
    case 18:
        return convert_image_traverse(x, b);
    case 19:
        return convert_raster_laser(x, b);
    case 20:
    case 30:
    case 70:
    case 80:
        return convert_arc(x, motion, b);
    case 382:
    case 384:
    case 385:
    case 386:
    case 387:
    case 388:
    case 389:
        return convert_probe(x, motion, b);
    case 800:
        // G80 only clears the motion mode; nothing moves.
        x.nml.COMMENT("interpreter: motion mode set to none", x.id);
        x.s.motion_mode = 800;
        return RS274NGC_OK;
    default:
        // Codes not listed fall to the canned-cycle test before being reported as unknown.
        if (isCycle(motion)) return convert_cycle(x, motion, b);
        return NCE_BUG_UNKNOWN_MOTION_CODE;
    }
}

int convert_g(TExec& x, blockStruct& b) {
    TInterpSetup& s = x.s;
    // The fixed order is dwell, plane, units, compensation, length offset, machine setup,
    // coordinate system, control mode, axis position, terrain, spindle select, distance mode,
    // retract mode, group 0, then motion. Distance mode comes before motion, so a G91 on the line
    // applies to that line's move.
    if (b.g_modes[0] == 40) x.nml.DWELL(b.p_number, x.id);
    if (b.g_modes[2] != -1) CHP(convert_set_plane(x, b.g_modes[2]));
    if (b.g_modes[6] != -1) CHP(convert_length_units(x, b.g_modes[6]));
    if (b.g_modes[7] != -1) CHP(convert_cutter_compensation(x, b.g_modes[7], b));
    if (b.g_modes[8] != -1) CHP(convert_tool_length_offset(x, b.g_modes[8], b));
    if (b.g_modes[15] != -1) {
        // Group 15 clears both the modal and the pending motion, so the line moves nothing
        // afterwards.
        s.motion_mode = -1;
        b.motion_to_be = -1;
        CHP(convert_machine_setup(x, b.g_modes[15], b));
    }
    if (b.g_modes[12] != -1) CHP(convert_coordinate_system(x, b.g_modes[12]));
    if (b.g_modes[13] != -1) CHP(convert_control_mode(x, b.g_modes[13], b));
    // G65 is accepted and does nothing.
    if (b.g_modes[9] != -1) {
        CHP(convert_set_axis_position(x, b));
        // The axis words are used up by the position setting, so no motion follows.
        b.motion_to_be = -1;
    }
    if (b.g_modes[16] != -1) CHP(convert_terrain_follow(x, b));
    if (b.g_modes[14] != -1) CHP(select_spindle_by_number(x, roundWord(b.p_number)));
    if (b.g_modes[3] != -1) CHP(convert_distance_mode(x, b.g_modes[3]));
    if (b.g_modes[10] != -1) CHP(convert_retract_mode(s, b.g_modes[10]));
    if (b.g_modes[0] != -1) CHP(convert_modal_0(x, b.g_modes[0], b));
    if (b.motion_to_be != -1) CHP(convert_motion(x, b.motion_to_be, b));
    // Offsets suspended by G53 come back only after the motion, so G53 affects just this line's
    // move.
    if (s.SuspendOffsets) {
        s.SuspendOffsets = false;
        x.nml.SUSPEND_OFFSETS_G53(false);
    }
    return RS274NGC_OK;
}

int convert_m(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // Output bits and tool change run before spindle, coolant and overrides, and user M codes run
    // last.
    if (b.m_modes[5] != -1) convert_output_bits(x, b);
    if (b.m_modes[6] == 6)
        CHP(change_tool_in_spindle(x));
    else if (b.m_modes[6] == 16)
        CHP(declare_tool_in_spindle(x));

    // spindle_turning becomes 2 for M3, 3 for M4 and 1 for M5, which write_m_codes publishes back
    // as M codes.
    if (b.m_modes[7] == 3) {
        x.nml.START_SPINDLE_CLOCKWISE(x.id);
        s.spindle_turning = 2;
    } else if (b.m_modes[7] == 4) {
        x.nml.START_SPINDLE_COUNTERCLOCKWISE(x.id);
        s.spindle_turning = 3;
    } else if (b.m_modes[7] == 5) {
        x.nml.STOP_SPINDLE_TURNING(x.id);
        s.spindle_turning = 1;
    }

    if (b.m_modes[8] == 7) {
        x.nml.MIST_ON(x.id);
        s.mist = 1;
    } else if (b.m_modes[8] == 8) {
        x.nml.FLOOD_ON(x.id);
        s.flood = 1;
    } else if (b.m_modes[8] == 9) {
        // M9 turns mist and flood off together.
        x.nml.MIST_OFF(x.id);
        s.mist = 0;
        x.nml.FLOOD_OFF(x.id);
        s.flood = 0;
    }

    // M48 and M49 switch feed and speed override together.
    if (b.m_modes[9] == 48) {
        x.nml.ENABLE_FEED_OVERRIDE(x.id);
        x.nml.ENABLE_SPEED_OVERRIDE(x.id);
        s.feed_override = s.speed_override = 1;
    } else if (b.m_modes[9] == 49) {
        x.nml.DISABLE_FEED_OVERRIDE(x.id);
        x.nml.DISABLE_SPEED_OVERRIDE(x.id);
        s.feed_override = s.speed_override = 0;
    }

    convert_polarities(x, b);
    convert_pins(x, b);
    if (b.m_modes[13] == 66) convert_wait_input(x, b);
    if (b.user_m) convert_user_m_codes(x, b);
    return RS274NGC_OK;
}

int convert_stop(TExec& x, const blockStruct& b) {
    TInterpSetup& s = x.s;
    const int m = b.m_modes[4];
    switch (m) {
    case 0:
        x.nml.PROGRAM_STOP(x.id);
        return RS274NGC_OK;
    case 1:
        x.nml.OPTIONAL_PROGRAM_STOP(x.id);
        return RS274NGC_OK;
    case 60:
        x.nml.PROGRAM_MESSAGE_STOP(to_utf8(b.comment.data()), x.id);
        return RS274NGC_OK;
    case 2:
    case 30: {
        // M2 and M30 record the frame offsets first and select origin system 1 with the offsets at
        // #5221..#5229. They reset plane, distance, feed mode, overrides, compensation and the
        // program point, and set motion mode 10. After PROGRAM_END they shift into the new frame
        // using the recorded offsets.
        double before[9];
        frame_offsets(x, before);
        s.origin_index = 1;
        s.parameters[5220].Value = 1.0;
        double o[9];
        for (int i = 0; i < 9; ++i)
            o[i] = s.parameters[5221 + i].Value;
        x.nml.SET_ORIGIN_OFFSETS(o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], x.id);
        if (s.plane != 1) {
            x.nml.SELECT_PLANE(1, x.id);
            s.plane = 1;
        }
        s.distance_mode = MODE_ABSOLUTE;
        s.feed_mode = 0;
        if (s.feed_override != 1) {
            x.nml.ENABLE_FEED_OVERRIDE(x.id);
            s.feed_override = 1;
        }
        if (s.speed_override != 1) {
            x.nml.ENABLE_SPEED_OVERRIDE(x.id);
            s.speed_override = 1;
        }
        s.cutter_comp_side = 0;
        s.program_x = kEmptyPoint;
        s.program_y = kEmptyPoint;
        s.motion_mode = 10;
        if (m == 30) x.nml.PALLET_SHUTTLE(x.id);
        x.nml.PROGRAM_END(x.id);
        shift_into_new_frame(x, before);
        // EXIT ends the program, and the host entry points report it as success.
        return RS274NGC_EXIT;
    }
    default:
        return NCE_BUG_CODE_NOT_M0_M1_M2_M30_M60;
    }
}

} // namespace

int execute_block(TExec& x, blockStruct& b) {
    TInterpSetup& s = x.s;
    // A comment runs first, except when percent_flag is set: then it is dropped and the flag
    // cleared.
    if (b.comment[0] != 0) {
        if (s.percent_flag == 1)
            s.percent_flag = 0; // header comment: consumed silently
        else
            CHP(execute_comment_command(x, b));
    }
    // Feed mode is set before F, so a G93 on the same line already keeps the F word from being
    // applied as a feed rate.
    if (b.g_modes[5] != -1) CHP(convert_feed_mode(s, b.g_modes[5]));
    if (b.f_number > -1.0 && s.feed_mode != 1) {
        x.nml.SET_FEED_RATE(b.f_number, x.id);
        s.feed_rate = b.f_number;
    }
    // S is applied only when above -1, the absent marker.
    if (b.s_number > -1.0) {
        x.nml.SET_SPINDLE_SPEED(b.s_number, x.id);
        s.speed = b.s_number;
    }
    // Tool select runs before the M codes, so an M6 on the same line comes after it.
    if (b.t_number != -1) CHP(convert_tool_select(x, b));
    CHP(convert_m(x, b));
    // M codes run before G codes and motion, and stop codes after both, so an M0 or M2 acts after
    // the line's move.
    CHP(convert_g(x, b));
    if (b.m_modes[4] != -1) return convert_stop(x, b);
    return RS274NGC_OK;
}

} // namespace diz
