// Canned cycles G81 to G89 in the three planes.
#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

// Upper limit on the number of G83 pecks: with r 1, bottom 0 and q 0.000001 the ratio is 1000000,
// which is over this limit and is rejected like a non-positive Q.
constexpr double kMaxPecks = 100000;

// Axis indexes of one plane: two position axes and the cycle axis.
struct TCyclePlane {
    // p1 and p2 are the indexes of the plane's two position axes and h the index of the cycle
    // (depth) axis, all into the nine-element position arrays.
    int p1, p2, h;
    // Error codes that convert_cycle_plane returns for this plane: the first when a new cycle has
    // no height word, the second when R lies below the bottom.
    int missingHeightError, rBelowBottomError;
};

// Plane 1 in convert_cycle: positions on X and Y, depth along Z.
constexpr TCyclePlane kPlaneXY{AX_X, AX_Y, AX_Z, NCE_Z_VALUE_UNSPECIFIED_IN_XY_PLANE_CANNED_CYCLE,
                               NCE_R_LESS_THAN_Z_IN_CYCLE_IN_XY_PLANE};
// Plane 2: positions on Y and Z, depth along X.
constexpr TCyclePlane kPlaneYZ{AX_Y, AX_Z, AX_X, NCE_X_VALUE_UNSPECIFIED_IN_YZ_PLANE_CANNED_CYCLE,
                               NCE_R_LESS_THAN_X_IN_CYCLE_IN_YZ_PLANE};
// Plane 3: positions on Z and X, depth along Y.
constexpr TCyclePlane kPlaneZX{AX_Z, AX_X, AX_Y, NCE_Y_VALUE_UNSPECIFIED_IN_XZ_PLANE_CANNED_CYCLE,
                               NCE_R_LESS_THAN_Y_IN_CYCLE_IN_XZ_PLANE};

// Binds the executor to one plane so that every move in a cycle is written as (first position,
// second position, height) whatever the plane.
struct TCycle {
    TExec& x;
    const TCyclePlane& pl;
    // Starts from all nine s.current values and then overwrites only the plane's three axes, so
    // every other axis keeps its current value during the cycle moves.
    void target(double a, double b, double h, double e[9]) const {
        for (int i = 0; i < 9; ++i)
            e[i] = x.s.current[i];
        e[pl.p1] = a;
        e[pl.p2] = b;
        e[pl.h] = h;
    }
    // Sends the move through canon and returns its status, so callers wrap it in CHP and stop at
    // the first failing move.
    int feed(double a, double b, double h) const {
        double e[9];
        target(a, b, h, e);
        return canon(x, x.nml.STRAIGHT_FEED(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], x.id));
    }
    int rapid(double a, double b, double h) const {
        double e[9];
        target(a, b, h, e);
        return canon(x, x.nml.STRAIGHT_TRAVERSE(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], x.id));
    }
    // Direction 2 restarts clockwise and 3 restarts counterclockwise; any other value leaves the
    // spindle stopped.
    void restart_spindle(int direction) const {
        if (direction == 2)
            x.nml.START_SPINDLE_CLOCKWISE(x.id);
        else if (direction == 3)
            x.nml.START_SPINDLE_COUNTERCLOCKWISE(x.id);
    }
};

// Runs one cycle at (a, b) with the tool already at height r, since the repeat step in
// convert_cycle_plane places it there. Motion is the G number times ten, so 810 is G81. Any
// failing step returns at once.
int run_one(const TCycle& c, int motion, double a, double b, double r, double bottom, double clear, double p,
            double q, double ci, double cj, double ck) {
    TExec& x = c.x;
    TInterpSetup& s = x.s;
    switch (motion) {
    case 810:
        CHP(c.feed(a, b, bottom));
        CHP(c.rapid(a, b, clear));
        return RS274NGC_OK;
    case 820:
        CHP(c.feed(a, b, bottom));
        CHP(canon(x, x.nml.DWELL(p, x.id)));
        CHP(c.rapid(a, b, clear));
        return RS274NGC_OK;
    case 830: {
        // Written as !(q > 0) so that a NaN Q is rejected as well as zero or negative values.
        if (!(q > 0)) return NCE_NEGATIVE_OR_ZERO_Q_VALUE_USED;
        // A peck so small that the depth never reaches the bottom would loop
        // for ever (or emit millions of moves): treat it like a zero peck.
        if ((r - bottom) / q > kMaxPecks) return NCE_NEGATIVE_OR_ZERO_Q_VALUE_USED;
        // 0.254 is 0.01 times 25.4, so this keeps the same retract gap in the other length unit.
        const double clearance = s.length_units == 2 ? 0.254 : 0.01;
        // Trace with r 2, bottom 0 and q 0.75: pecks reach 1.25 and then 0.5; the next depth,
        // -0.25, is not above bottom, so the final feed after the loop goes to 0. Each rapid back
        // down stops a clearance above the depth just cut.
        for (double depth = r - q; depth > bottom; depth -= q) {
            CHP(c.feed(a, b, depth));
            CHP(c.rapid(a, b, clear));
            CHP(c.rapid(a, b, depth + clearance));
        }
        CHP(c.feed(a, b, bottom));
        CHP(c.rapid(a, b, clear));
        return RS274NGC_OK;
    }
    case 840:
        // Tapping needs spindle state 2; the spindle is reversed to back out and set clockwise
        // again at the end.
        if (s.spindle_turning != 2) return NCE_SPINDLE_NOT_TURNING_CLOCKWISE_IN_G84;
        x.nml.START_SPEED_FEED_SYNCH(x.id);
        CHP(c.feed(a, b, bottom));
        x.nml.STOP_SPINDLE_TURNING(x.id);
        x.nml.START_SPINDLE_COUNTERCLOCKWISE(x.id);
        CHP(c.feed(a, b, clear));
        // If speed_feed_mode is 1, synchronisation is left on after the cycle.
        if (s.speed_feed_mode != 1) x.nml.STOP_SPEED_FEED_SYNCH(x.id);
        x.nml.STOP_SPINDLE_TURNING(x.id);
        x.nml.START_SPINDLE_CLOCKWISE(x.id);
        return RS274NGC_OK;
    case 850:
        CHP(c.feed(a, b, bottom));
        CHP(c.feed(a, b, clear));
        return RS274NGC_OK;
    case 860:
        if (s.spindle_turning != 2 && s.spindle_turning != 3) return NCE_SPINDLE_NOT_TURNING_IN_G86;
        CHP(c.feed(a, b, bottom));
        CHP(canon(x, x.nml.DWELL(p, x.id)));
        x.nml.STOP_SPINDLE_TURNING(x.id);
        CHP(c.rapid(a, b, clear));
        c.restart_spindle(s.spindle_turning);
        return RS274NGC_OK;
    case 870: {
        if (s.spindle_turning != 2 && s.spindle_turning != 3) return NCE_SPINDLE_NOT_TURNING_IN_G87;
        // Offsets by the word of each position axis's own letter; the cycle axis's letter gives the middle.
        const double ijk[3] = {ci, cj, ck}; // by X, Y, Z
        const double oa = a + ijk[c.pl.p1], ob = b + ijk[c.pl.p2];
        // In incremental mode the middle height is relative to the bottom: with bottom -1 and K
        // 0.5 it is -0.5.
        const double mid = s.distance_mode == MODE_ABSOLUTE ? ijk[c.pl.h] : bottom + ijk[c.pl.h];
        const int dir = s.spindle_turning;
        // The spindle is stopped and oriented at the offset point so the tool can pass down the
        // bore. It moves back onto centre, cuts up to the middle height and back, and leaves along
        // the same offset path.
        CHP(c.rapid(oa, ob, r));
        x.nml.STOP_SPINDLE_TURNING(x.id);
        x.nml.ORIENT_SPINDLE(0, dir, x.id);
        CHP(c.rapid(oa, ob, bottom));
        CHP(c.rapid(a, b, bottom));
        c.restart_spindle(dir);
        CHP(c.feed(a, b, mid));
        CHP(c.feed(a, b, bottom));
        x.nml.STOP_SPINDLE_TURNING(x.id);
        x.nml.ORIENT_SPINDLE(0, dir, x.id);
        CHP(c.rapid(oa, ob, bottom));
        CHP(c.rapid(oa, ob, clear));
        CHP(c.rapid(a, b, clear));
        c.restart_spindle(dir);
        return RS274NGC_OK;
    }
    case 880:
        // After the dwell the spindle stops and PROGRAM_STOP is issued; no retract move is emitted
        // here.
        if (s.spindle_turning != 2 && s.spindle_turning != 3) return NCE_SPINDLE_NOT_TURNING_IN_G88;
        CHP(c.feed(a, b, bottom));
        CHP(canon(x, x.nml.DWELL(p, x.id)));
        x.nml.STOP_SPINDLE_TURNING(x.id);
        x.nml.PROGRAM_STOP(x.id);
        c.restart_spindle(s.spindle_turning);
        return RS274NGC_OK;
    case 890:
        CHP(c.feed(a, b, bottom));
        CHP(canon(x, x.nml.DWELL(p, x.id)));
        CHP(c.feed(a, b, clear));
        return RS274NGC_OK;
    default:
        return NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED;
    }
}

// A block counts as a new cycle when its motion differs from the modal motion. A new cycle needs
// the height word; a continuing one reuses cycle_cc.
int convert_cycle_plane(TExec& x, int motion, blockStruct& b, const TCyclePlane& pl, double r, int repeats) {
    TInterpSetup& s = x.s;
    const bool newCycle = motion != s.motion_mode;
    const bool hasHeight = axisFlag(b, pl.h);
    if (newCycle && !hasHeight) return pl.missingHeightError;
    const double heightWord = hasHeight ? axisNumber(b, pl.h) : s.cycle_cc;

    double old = s.current[pl.h];
    double a, bb, bottom, incA = 0, incB = 0;
    if (s.distance_mode == MODE_ABSOLUTE) {
        a = axisFlag(b, pl.p1) ? axisNumber(b, pl.p1) : s.current[pl.p1];
        bb = axisFlag(b, pl.p2) ? axisNumber(b, pl.p2) : s.current[pl.p2];
        bottom = heightWord;
    } else if (s.distance_mode == MODE_INCREMENTAL) {
        a = s.current[pl.p1];
        bb = s.current[pl.p2];
        incA = axisFlag(b, pl.p1) ? axisNumber(b, pl.p1) : 0;
        incB = axisFlag(b, pl.p2) ? axisNumber(b, pl.p2) : 0;
        r += old;
        bottom = r + heightWord;
    } else {
        return NCE_BUG_DISTANCE_MODE_NOT_G90_OR_G91;
    }
    // r equal to the bottom is allowed.
    if (r < bottom) return pl.rBelowBottomError;

    TCycle c{x, pl};
    // If the tool starts below R, it first rises straight to R at its current position, and that
    // becomes the old height.
    if (old < r) {
        CHP(c.rapid(s.current[pl.p1], s.current[pl.p2], r));
        s.current[pl.h] = r;
        old = r;
    }
    // Example with old height 3 and r 1: OLD_Z retracts to 3, otherwise to 1.
    const double clear = s.retract_mode == OLD_Z ? old : r;

    const int savedMode = s.control_mode;
    const double savedTol = s.control_tolerence, savedAngle = s.control_angle;
    // Control mode 2 is forced for the cycle. The saved mode is restored after the repeats, on
    // failure as well as on success.
    if (savedMode != 2) x.nml.SET_MOTION_CONTROL_MODE(2, 0, 0, x.id);

    // Sticky values and the checks made once before the repeats.
    double p = s.cycle_p, q = s.cycle_q;
    double ci = s.cycle_i, cj = s.cycle_j, ck = s.cycle_k;
    switch (motion) {
    case 820:
    case 860:
    case 880:
    case 890:
        // A p_number of -1.0 means there was no P word. That is an error only on a new cycle;
        // otherwise the stored P is reused.
        if (b.p_number == -1.0) {
            if (newCycle) {
                return motion == 820   ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G82
                       : motion == 860 ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G86
                       : motion == 880 ? NCE_DWELL_TIME_P_WORD_MISSING_WITH_G88
                                       : NCE_DWELL_TIME_P_WORD_MISSING_WITH_G89;
            }
        } else {
            p = b.p_number;
        }
        s.cycle_p = p;
        break;
    case 830:
        if (b.q_number == -1.0) {
            if (newCycle) return NCE_Q_WORD_MISSING_WITH_G83;
        } else {
            q = b.q_number;
        }
        s.cycle_q = q;
        break;
    case 870:
        // A new G87 needs all of I, J and K; a continuing one lets each given word replace its
        // stored value.
        if (newCycle && !b.i_flag) return NCE_I_WORD_MISSING_WITH_G87;
        if (newCycle && !b.j_flag) return NCE_J_WORD_MISSING_WITH_G87;
        if (newCycle && !b.k_flag) return NCE_K_WORD_MISSING_WITH_G87;
        if (b.i_flag) ci = b.i_number;
        if (b.j_flag) cj = b.j_number;
        if (b.k_flag) ck = b.k_number;
        s.cycle_i = ci;
        s.cycle_j = cj;
        s.cycle_k = ck;
        break;
    case 810:
    case 840:
    case 850:
        break;
    default:
        return NCE_BUG_FUNCTION_SHOULD_NOT_HAVE_BEEN_CALLED;
    }

    // Before every repeat except the first, an interrupt is checked. The increments are always
    // zero in absolute mode, so every repeat drills the same hole. Example: incremental X1 L3
    // starting at x 0 drills at 1, 2 and 3.
    auto repeat = [&](int n) {
        // A huge L keeps one block busy for hours: the operator's stop and
        // e-stop end it between repeats.
        if (n > 0) CHP(x.interp.InterruptResult());
        a += incA;
        bb += incB;
        CHP(c.rapid(a, bb, old));
        if (r != old) CHP(c.rapid(a, bb, r));
        CHP(run_one(c, motion, a, bb, r, bottom, clear, p, q, ci, cj, ck));
        // Later repeats travel between holes at the clear height.
        old = clear;
        return RS274NGC_OK;
    };
    int result = RS274NGC_OK;
    for (int n = 0; n < repeats && result == RS274NGC_OK; ++n)
        result = repeat(n);
    if (savedMode != 2) {
        x.nml.SET_MOTION_CONTROL_MODE(savedMode, savedTol, savedAngle, x.id);
    }
    // After a partial run, the three plane axes are reloaded from the motion endpoint, converted
    // to external units, with the frame offset taken off.
    if (result != RS274NGC_OK) {
        // Ended part way: the position is where the last accepted move ends.
        TNMLPos end;
        x.nml.GetEndpointWithOffsets(end);
        for (const int i : {pl.p1, pl.p2, pl.h})
            s.current[i] = x.nml.TO_EXT_LEN(end[i]) - frame_offset(x, i);
        return result;
    }
    s.current[pl.p1] = a;
    s.current[pl.p2] = bb;
    s.current[pl.h] = clear;
    // The raw height word is stored rather than the bottom, so a following incremental block
    // applies it again relative to its own R.
    s.cycle_cc = heightWord;
    return RS274NGC_OK;
}

} // namespace

// Reads R and L, sends the block to the plane that is in effect, and updates the modal state only
// after success. A failed block therefore leaves motion_mode alone, and the next block is still
// treated as a new cycle.
int convert_cycle(TExec& x, int motion, blockStruct& b) {
    TInterpSetup& s = x.s;
    double r;
    if (!b.r_flag) {
        if (motion != s.motion_mode) return NCE_R_CLEARANCE_PLANE_UNSPECIFIED_IN_CYCLE;
        r = s.cycle_r;
    } else {
        r = b.r_number;
    }
    if (b.l_number == 0) return NCE_CANNOT_DO_ZERO_REPEATS_OF_CYCLE;
    // An l_number of -1 means there was no L word, which gives a single run.
    const int repeats = b.l_number == -1 ? 1 : b.l_number;
    // The R value as given is kept here, because convert_cycle_plane adjusts its own copy in
    // incremental mode.
    const double rIn = r;
    switch (s.plane) {
    case 1:
        CHP(convert_cycle_plane(x, motion, b, kPlaneXY, r, repeats));
        break;
    case 2:
        CHP(convert_cycle_plane(x, motion, b, kPlaneYZ, r, repeats));
        break;
    case 3:
        CHP(convert_cycle_plane(x, motion, b, kPlaneZX, r, repeats));
        break;
    default:
        return NCE_BUG_PLANE_NOT_XY_YZ_OR_XZ;
    }
    s.cycle_l = repeats;
    s.cycle_r = rIn;
    s.motion_mode = motion;
    return RS274NGC_OK;
}

} // namespace diz
