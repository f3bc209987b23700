// Comment commands, I/O and PWM codes, and the two laser motions.
#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Folds only ASCII A to Z, by adding 32, so keys compare without regard to case while every other
// character passes through unchanged.
char16_t lower(char16_t c) {
    return (c >= u'A' && c <= u'Z') ? static_cast<char16_t>(c + 32) : c;
}

// The same feed test that straight G1 moves use: in feed_mode 1 the block needs an F word (-1
// marks it absent); in any other mode the modal feed rate must be non-zero.
int feedChecks(const TInterpSetup& s, const blockStruct& b) {
    if (s.feed_mode == 1) {
        if (b.f_number == -1.0) return NCE_F_WORD_MISSING_WITH_INVERSE_TIME_G1_MOVE;
    } else if (s.feed_rate == 0.0) {
        return NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE;
    }
    return RS274NGC_OK;
}

} // namespace

int execute_comment_command(TExec& x, const blockStruct& b) {
    // Built from the buffer's data() pointer, so the text ends at the first null character.
    const std::u16string text(b.comment.data());
    std::u16string key;
    // The key is the first four characters lower-cased, so "MSG:" and "msg:" match; a text shorter
    // than four characters can only reach the plain comment branch.
    for (size_t i = 0; i < 4 && i < text.size(); ++i)
        key.push_back(lower(text[i]));
    std::u16string arg = text.size() > 4 ? text.substr(4) : std::u16string();
    // Drops leading characters up to and including space, control characters too; trailing ones
    // are kept.
    size_t start = 0;
    while (start < arg.size() && arg[start] <= u' ')
        ++start;
    arg.erase(0, start);

    if (key == u"msg:") {
        x.nml.PROGRAM_MESSAGE_STOP(to_utf8(arg), x.id);
    } else if (key == u"tbl:") {
        // Any non-zero result from reading the tool table is reported as NCE_UNABLE_TO_OPEN_FILE,
        // the only failure this function returns.
        if (x.interp.rs274ngc_read_tool_table(to_utf8(arg)) != 0) return NCE_UNABLE_TO_OPEN_FILE;
    } else if (key == u"wdr:") {
        x.nml.SET_WORKING_DIRECTORY(to_utf8(arg));
    } else if (key == u"fil:") {
        x.nml.SET_FILE_NAME(to_utf8(arg));
    } else {
        // An unknown key sends the whole untrimmed text, key included.
        x.nml.COMMENT(to_utf8(text), x.id);
    }
    return RS274NGC_OK;
}

void convert_output_bits(TExec& x, const blockStruct& b) {
    // An absent P (-1) stays -1 instead of being rounded; other values round half to even, so P2.5
    // selects bit 2.
    const int p = b.p_number == -1.0 ? -1 : roundWord(b.p_number);
    // Slot 5 holds the block's M code for this group; codes other than 62 to 65 send nothing.
    switch (b.m_modes[5]) {
    case 62:
        x.nml.SET_MOTION_OUTPUT_BIT(p, x.id);
        break;
    case 63:
        x.nml.CLEAR_MOTION_OUTPUT_BIT(p, x.id);
        break;
    case 64:
        x.nml.SET_AUX_OUTPUT_BIT(p, x.id);
        break;
    case 65:
        x.nml.CLEAR_AUX_OUTPUT_BIT(p, x.id);
        break;
    default:
        break;
    }
}

void convert_polarities(TExec& x, const blockStruct& b) {
    const int p = b.p_number == -1.0 ? -1 : roundWord(b.p_number);
    if (b.m_modes[10] == 10) x.nml.SET_INPUT_POLARITIES(p, x.id);
    if (b.m_modes[11] == 11) x.nml.SET_OUTPUT_POLARITIES(p, x.id);
}

void convert_pins(TExec& x, const blockStruct& b) {
    // P, D and Q convert alike, absent ones staying -1; the cycle-start pin gets H unconverted and
    // the pause pin gets 0 as its third argument.
    auto word = [](double v) { return v == -1.0 ? -1 : roundWord(v); };
    switch (b.m_modes[20]) {
    case 20:
        x.nml.ENABLE_ESTOP_PIN(word(b.p_number), word(b.d_number), word(b.q_number), x.id);
        break;
    case 21:
        x.nml.ENABLE_PAUSE_PIN(word(b.p_number), word(b.d_number), 0, x.id);
        break;
    case 22:
        x.nml.ENABLE_CYCLESTART_PIN(word(b.p_number), word(b.d_number), b.h_number, x.id);
        break;
    case 29:
        x.nml.SET_AUTONAMOUS_MODE(x.id);
        break;
    default:
        break;
    }
}

void convert_wait_input(TExec& x, const blockStruct& b) {
    const int p = b.p_number == -1.0 ? -1 : roundWord(b.p_number);
    // L5 waits for user input; any other L, an absent one included, waits for an input bit.
    if (b.l_number == 5)
        x.nml.WAIT_FOR_USER_INPUT(p, x.id);
    else
        x.nml.WAIT_FOR_INPUT_BIT(p, x.id);
}

void convert_user_m_codes(TExec& x, const blockStruct& b) {
    // R is -1 when absent; P and Q go on exactly as the block holds them, with no rounding.
    const double P = b.p_number, Q = b.q_number, R = b.r_flag ? b.r_number : -1.0;
    // Each user M code from 100 to 199 set on the line is handled in ascending order, so several
    // on one line all take effect; only the codes listed in the switch send a command.
    for (int m = 100; m <= 199; ++m) {
        if (b.m_modes[m] != m) continue;
        switch (m) {
        case 175:
            x.nml.SET_PWM_FREQUENCY_DUTY(Q, P, 3, x.id);
            break;
        case 176:
            x.nml.SET_PWM_FREQUENCY_DUTY(Q, 0, 1, x.id);
            break;
        case 177:
            x.nml.SET_PWM_FREQUENCY_DUTY(0, P, 2, x.id);
            break;
        case 178:
            x.nml.SET_VECTOR_LASER(Q, R, P, x.id);
            break;
        case 179:
            x.nml.SET_PWM_TICKLE(Q, P, 1, x.id);
            break;
        case 180:
            x.nml.SET_PWM_TICKLE(Q, P, 0, x.id);
            break;
        case 185:
            x.nml.SET_USER_FLAG(P, x.id);
            break;
        default:
            break;
        }
    }
}

int convert_image_traverse(TExec& x, const blockStruct& b) {
    CHP(feedChecks(x.s, b));
    // Q goes to SET_PWM_FREQUENCY_DUTY with mode 5 before the image traverse is sent.
    x.nml.SET_PWM_FREQUENCY_DUTY(b.q_number, 0, 5, x.id);
    double e[9];
    // Both laser motions take their end point the way a straight move does and then record it as
    // the current position.
    resolve_end_point(x, b, e);
    x.nml.TRAVERSE_IMAGE(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], b.d_number,
                         b.r_flag ? b.r_number : -1.0, x.id);
    for (int i = 0; i < 9; ++i)
        x.s.current[i] = e[i];
    return RS274NGC_OK;
}

int convert_raster_laser(TExec& x, const blockStruct& b) {
    CHP(feedChecks(x.s, b));
    double e[9];
    resolve_end_point(x, b, e);
    x.nml.RUN_RASTER_LASER(b.p_number, b.r_flag ? b.r_number : -1.0, b.q_number, x.id, e[0], e[1], e[2], e[3],
                           e[4], e[5], e[6], e[7], e[8]);
    for (int i = 0; i < 9; ++i)
        x.s.current[i] = e[i];
    return RS274NGC_OK;
}

} // namespace diz
