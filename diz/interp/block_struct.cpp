/*
 * Resets a blockStruct to its starting values by building a default one and assigning it back. The
 * a, b, c, i, j, k, r, u, v, w, x, y and z numbers, axis_flags and offset are copied across first.
 */
#include "diz/interp/block_struct.h"

namespace diz {

void clear_block(blockStruct& block) {
    blockStruct fresh;
    fresh.a_number = block.a_number;
    fresh.b_number = block.b_number;
    fresh.c_number = block.c_number;
    fresh.i_number = block.i_number;
    fresh.j_number = block.j_number;
    fresh.k_number = block.k_number;
    fresh.r_number = block.r_number;
    fresh.u_number = block.u_number;
    fresh.v_number = block.v_number;
    fresh.w_number = block.w_number;
    fresh.x_number = block.x_number;
    fresh.y_number = block.y_number;
    fresh.z_number = block.z_number;
    // axis_flags and offset are the interpreter's; they are not starting values.
    fresh.axis_flags = block.axis_flags;
    fresh.offset = block.offset;
    // Assigning the whole struct also resets the flags, comment, g_modes, m_modes and params, so
    // no word from the previous line survives.
    block = fresh;
}

} // namespace diz
