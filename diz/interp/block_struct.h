#pragma once

#include <array>

namespace diz {

inline constexpr int kGModalGroups = 18;  // g_modes[0..17]
inline constexpr int kMModalGroups = 200; // m_modes[0..199]
inline constexpr int kCallArguments = 31; // params[0..30]
inline constexpr int kCommentLength = 256;

// Kind of an O-word line.
enum OWordType : int {
    O_none = 0,
    O_sub = 1,
    O_endsub = 2,
    O_call = 3,
    O_repeat = 4,
    O_endrepeat = 5,
    O_do = 6,
    O_while = 7,
    O_if = 8,
    O_elseif = 9,
    O_else = 10,
    O_endif = 11,
    O_break = 12,
    O_continue = 13,
    O_endwhile = 14,
    O_return = 15,
};

// One read line. G codes are held as ten times their number (G38.2 is 382);
// a word absent from the line reads -1 (flags 0). The starting values below
// are the ones clear_block sets, and the duplicate-word tests rely on them.
struct blockStruct {
    int axis_flags = 0;
    int a_flag = 0;
    double a_number = 0;
    int b_flag = 0;
    double b_number = 0;
    int c_flag = 0;
    double c_number = 0;
    std::array<char16_t, kCommentLength> comment{}; // zero-terminated
    double d_number = -1.0;
    double f_number = -1.0;
    std::array<int, kGModalGroups> g_modes = filled<kGModalGroups>(-1);
    int h_number = -1;
    int i_flag = 0;
    double i_number = 0;
    int j_flag = 0;
    double j_number = 0;
    int k_flag = 0;
    double k_number = 0;
    int l_number = -1;
    int line_number = -1;
    int motion_to_be = -1;
    int m_count = 0;
    std::array<int, kMModalGroups> m_modes = filled<kMModalGroups>(-1);
    double p_number = -1.0;
    double q_number = -1.0;
    int r_flag = 0;
    double r_number = 0;
    double s_number = -1.0;
    int t_number = -1;
    int user_m = 0;
    int u_flag = 0;
    double u_number = 0;
    int v_flag = 0;
    double v_number = 0;
    int w_flag = 0;
    double w_number = 0;
    int x_flag = 0;
    double x_number = 0;
    int y_flag = 0;
    double y_number = 0;
    int z_flag = 0;
    double z_number = 0;
    int offset = 0;
    int o_type = O_none;
    int o_number = 0;
    std::array<double, kCallArguments> params{};

private:
    template <int N> static constexpr std::array<int, N> filled(int v) {
        std::array<int, N> a{};
        a.fill(v);
        return a;
    }
};

// Sets the starting values before a line is read. The axis numbers keep the
// values of the last line that had that word; only their flags are cleared.
void clear_block(blockStruct& block);

} // namespace diz
