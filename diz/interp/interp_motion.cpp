// Straight moves, arcs, inverse-time feeds and cutter radius compensation.
#include <cmath>

#include "diz/interp/interp_internal.h"

namespace diz {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2 * kPi;
constexpr double kHalfPi = kPi / 2;
constexpr double kTinyAngle = 0.05; // concave-corner tolerance, radian
// Floor for the rate computed in inverse-time mode, so a very short move times F never sends a
// rate below 0.1.
constexpr double kMinInverseTimeRate = 0.1;

// Side codes as stored in cutter_comp_side; 0 there means compensation is off.
constexpr int kLeft = 2;
constexpr int kRight = 1;

// length_units 1 allows 0.0005 and any other value allows 0.01 as the difference between the start
// and end radii of an arc.
double arcTolerance(const TInterpSetup& s) {
    return s.length_units == 1 ? 0.0005 : 0.01;
}

// Counts as on only with both a side and a positive radius, so G41 with a zero-diameter tool
// behaves as if compensation were off.
bool compOn(const TInterpSetup& s) {
    return s.cutter_comp_side != 0 && s.cutter_comp_radius > 0;
}

// program_x holds kEmptyPoint until the first compensated move; that test chooses between the
// comp1 entry move and the comp2 follow-on move.
bool hasProgramPoint(const TInterpSetup& s) {
    return s.program_x != kEmptyPoint;
}

// Swept angle of an arc from (x1,y1) to (x2,y2) around (cx,cy); positive counter-clockwise.
double find_turn(double x1, double y1, double cx, double cy, int turn, double x2, double y2) {
    // turn counts passes with a sign: 1 is one counter-clockwise pass of less than a full circle,
    // -1 the clockwise equivalent. Example: start at angle 0 and end at pi/2 give pi/2 for turn 1,
    // while turn -1 lifts alpha to 2pi and gives -3pi/2. Equal start and end angles give a full
    // circle.
    if (turn == 0) return 0;
    double alpha = std::atan2(y1 - cy, x1 - cx);
    double beta = std::atan2(y2 - cy, x2 - cx);
    if (turn > 0) {
        if (beta <= alpha) beta += kTwoPi;
        return beta - alpha + (turn - 1) * kTwoPi;
    }
    if (alpha <= beta) alpha += kTwoPi;
    return beta - alpha + (turn + 1) * kTwoPi;
}

double arc_length(double x1, double y1, double z1, double cx, double cy, int turn, double x2, double y2,
                  double z2) {
    // The radius is measured from the start point only; when Z changes the path is a helix, whose
    // length is the hypotenuse of the unrolled arc and the Z rise. Example: radius 1, a half turn
    // and a rise of 2 give hypot(pi, 2), about 3.72.
    const double radius = std::hypot(cx - x1, cy - y1);
    const double theta = find_turn(x1, y1, cx, cy, turn, x2, y2);
    if (z2 == z1) return radius * std::fabs(theta);
    return std::hypot(radius * theta, z2 - z1);
}

double straight_length(const double* from, const double* to) {
    // Measures over X Y Z whenever they move or A B C stay put, and over A B C only for a pure
    // rotary move; U V W never count. Example: X 0 to 3 with Y 0 to 4 gives 5, while A 0 to 90
    // alone gives 90.
    const bool xyzMoves = from[AX_X] != to[AX_X] || from[AX_Y] != to[AX_Y] || from[AX_Z] != to[AX_Z];
    const bool abcStay = from[AX_A] == to[AX_A] && from[AX_B] == to[AX_B] && from[AX_C] == to[AX_C];
    if (xyzMoves || abcStay)
        return std::sqrt((to[0] - from[0]) * (to[0] - from[0]) + (to[1] - from[1]) * (to[1] - from[1]) +
                         (to[2] - from[2]) * (to[2] - from[2]));
    return std::sqrt((to[3] - from[3]) * (to[3] - from[3]) + (to[4] - from[4]) * (to[4] - from[4]) +
                     (to[5] - from[5]) * (to[5] - from[5]));
}

void set_inverse_rate(TExec& x, double length, const blockStruct& b) {
    // The length is multiplied by the inverse-time F, so length 2 at F3 gives 6; the result is
    // both sent and kept as the modal feed rate.
    double rate = length * b.f_number;
    if (rate < kMinInverseTimeRate) rate = kMinInverseTimeRate;
    x.nml.SET_FEED_RATE(rate, x.id);
    x.s.feed_rate = rate;
}

void inverse_time_rate_straight(TExec& x, const double* from, const double* to, const blockStruct& b) {
    // Only feed_mode 1 changes the rate; every other mode keeps the modal rate.
    if (x.s.feed_mode == 1) set_inverse_rate(x, straight_length(from, to), b);
}

// Each move gives the canonical layer's result: a refused move ends the block.
int traverse(TExec& x, const double* e) {
    return canon(x, x.nml.STRAIGHT_TRAVERSE(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], x.id));
}

int feed(TExec& x, const double* e) {
    return canon(x, x.nml.STRAIGHT_FEED(e[0], e[1], e[2], e[3], e[4], e[5], e[6], e[7], e[8], x.id));
}

// X and Y come in separately so callers can give the tool's offset end point; every other axis is
// taken from e.
int arc_feed_xy(TExec& x, double ex, double ey, double cx, double cy, int turn, const double* e) {
    return canon(x, x.nml.ARC_FEED(ex, ey, cx, cy, turn, e[AX_Z], e[3], e[4], e[5], e[6], e[7], e[8], x.id));
}

// Where the tool stops for the programmed end point: end with X and Y moved
// by the tool radius r in the direction angle.
void tool_end(const double* end, double r, double angle, double e[9]) {
    for (int i = 0; i < 9; ++i)
        e[i] = end[i];
    // Example: end (10, 0), r 2 and angle pi/2 give (10, 2).
    e[AX_X] = end[AX_X] + r * std::cos(angle);
    e[AX_Y] = end[AX_Y] + r * std::sin(angle);
}

// One straight move from `from` to e in motion mode move: G0 traverses, G1
// sets any inverse-time rate and feeds, mode 60 only sets the rate and
// mode 50 sends nothing.
int straight_move(TExec& x, int move, const double* from, const double* e, const blockStruct& b) {
    switch (move) {
    case 0:
        return traverse(x, e);
    case 10:
        inverse_time_rate_straight(x, from, e, b);
        return feed(x, e);
    case 60:
        inverse_time_rate_straight(x, from, e, b);
        return RS274NGC_OK;
    case 50:
        return RS274NGC_OK;
    default:
        // Every other mode, arcs included, is refused here with a bug code.
        return NCE_BUG_CODE_NOT_G0_OR_G1;
    }
}

int arc_data_ijk(const TInterpSetup& s, int move, double x1, double y1, double x2, double y2, double i,
                 double j, double tol, double& cx, double& cy, int& turn) {
    if (s.arc_center_mode == ARC_MODE_ABSOLUTE) {
        cx = i;
        cy = j;
    } else {
        cx = x1 + i;
        cy = y1 + j;
    }
    const double r1 = std::hypot(cx - x1, cy - y1);
    const double r2 = std::hypot(cx - x2, cy - y2);
    // A zero radius fails before the tolerance test; after that, the start and end radii may
    // differ by at most tol.
    if (r1 == 0.0 || r2 == 0.0) return NCE_ZERO_RADIUS_ARC;
    if (std::fabs(r1 - r2) > tol) return NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START;
    turn = isClockwise(move) ? -1 : 1;
    return RS274NGC_OK;
}

int arc_data_r(int move, double x1, double y1, double x2, double y2, double radius, double& cx, double& cy,
               int& turn) {
    // The center lies on the perpendicular through the chord midpoint, at offset
    // R·cos(asin(half/R)) from it, where half is half the chord; G2 with positive R, or G3 with
    // negative R, puts it right of the chord direction, and the other two cases put it left.
    if (x1 == x2 && y1 == y2) return NCE_CURRENT_POINT_SAME_AS_END_POINT_OF_ARC;
    const double absR = std::fabs(radius);
    const double mx = (x1 + x2) / 2.0, my = (y1 + y2) / 2.0;
    double half = std::hypot(mx - x2, my - y2);
    // Ratios above 1 by no more than 1e-12 are snapped to exactly R so asin stays defined.
    // Example: start (0, 0), end (2, 0) and R1 give half 1, offset 0 and center (1, 0).
    if (half / absR > 1.000000000001) return NCE_ARC_RADIUS_TOO_SMALL_TO_REACH_END_POINT;
    if (half / absR > 0.999999999999) half = absR;
    const bool cw = isClockwise(move);
    double theta = std::atan2(y2 - y1, x2 - x1);
    if ((cw && radius > 0) || (!cw && radius < 0))
        theta -= kHalfPi;
    else
        theta += kHalfPi;
    const double turn2 = std::asin(half / absR);
    const double offset = absR * std::cos(turn2);
    cx = mx + offset * std::cos(theta);
    cy = my + offset * std::sin(theta);
    turn = cw ? -1 : 1;
    return RS274NGC_OK;
}

// True when the arc turns towards the side the tool is on.
bool turnsTowardsTool(int side, int move) {
    const bool cw = isClockwise(move);
    return (side == kLeft && !cw) || (side == kRight && cw);
}

int arc_data_comp_ijk(int move, int side, double r, double x1, double y1, double x2, double y2, double i,
                      double j, double tol, double& cx, double& cy, int& turn) {
    cx = x1 + i;
    cy = y1 + j;
    const double radius = std::hypot(i, j);
    double r2 = std::hypot(cx - x2, cy - y2);
    r2 = turnsTowardsTool(side, move) ? r2 - r : r2 + r;
    if (std::fabs(radius - r2) > tol) return NCE_RADIUS_TO_END_OF_ARC_DIFFERS_FROM_RADIUS_TO_START;
    turn = isClockwise(move) ? -1 : 1;
    return RS274NGC_OK;
}

int arc_data_comp_r(int move, int side, double r, double x1, double y1, double x2, double y2, double big,
                    double& cx, double& cy, int& turn) {
    // Solves a triangle in which the center is r2 from the tool start and absR from the programmed
    // end; m is the distance along the chord to the foot of the center and l the perpendicular
    // distance from it. Example: start (0, 0), end (2, 0), R5 and r 1 towards the tool give r2 4,
    // m -1.25 and l about 3.80.
    const double absR = std::fabs(big);
    const bool towards = turnsTowardsTool(side, move);
    if (absR <= r && towards) return NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP;
    const bool cw = isClockwise(move);
    const double alpha = std::atan2(y2 - y1, x2 - x1);
    const double theta = ((!cw && big > 0) || (cw && big < 0)) ? alpha + kHalfPi : alpha - kHalfPi;
    const double r2 = towards ? absR - r : absR + r;
    const double distance = std::hypot(x2 - x1, y2 - y1);
    // When the end is farther away than r2 + absR, the two circles cannot meet.
    if (distance > r2 + absR) return NCE_RADIUS_TOO_SMALL_TO_REACH_END_POINT;
    const double m = (r2 * r2 + distance * distance - big * big) / (2.0 * distance);
    const double mx = x1 + m * std::cos(alpha), my = y1 + m * std::sin(alpha);
    // If r2 squared does not exceed m squared there is no perpendicular offset, and this is
    // reported with a compensation bug code.
    if (r2 * r2 <= m * m) return NCE_BUG_IN_TOOL_RADIUS_COMP;
    const double l = std::sqrt(r2 * r2 - m * m);
    cx = mx + l * std::cos(theta);
    cy = my + l * std::sin(theta);
    turn = cw ? -1 : 1;
    return RS274NGC_OK;
}

// Entry move right after compensation starts: the tool goes to the point where a line from its
// current position is tangent to a circle of radius r around the programmed end. Example: current
// (0, 0), end (2, 0), r 1 and left side give theta pi/3, alpha 2pi/3 and a tool end of (1.5,
// 0.866).
int convert_straight_comp1(TExec& x, int move, const double* end, const blockStruct& b) {
    TInterpSetup& s = x.s;
    const int side = s.cutter_comp_side;
    const double r = s.cutter_comp_radius;
    const double px = end[AX_X], py = end[AX_Y];
    const double cx = s.current[AX_X], cy = s.current[AX_Y];
    if (side != kLeft && side != kRight) return NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT;
    const double distance = std::hypot(px - cx, py - cy);
    // A start within r of the programmed end would gouge, and acos would also have no angle for
    // it.
    if (distance <= r) return NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP;
    const double theta = std::acos(r / distance);
    double alpha = std::atan2(cy - py, cx - px);
    alpha = side == kLeft ? alpha - theta : alpha + theta;
    double e[9];
    tool_end(end, r, alpha, e);
    CHP(straight_move(x, move, s.current, e, b));
    for (int i = 0; i < 9; ++i)
        s.current[i] = e[i];
    // From here on program_x and program_y hold the programmed point, so the next moves take the
    // comp2 path and resolve_end_point builds on this point.
    s.program_x = px;
    s.program_y = py;
    return RS274NGC_OK;
}

// Follow-on move: the tool end is offset by r perpendicular to the new line, with left adding pi/2
// to the line's direction and right subtracting it, and beta measures the corner between the
// previous offset and the new one. A corner beyond kTinyAngle the wrong way is refused as concave;
// a convex one above kTinyAngle is rounded by an arc of radius r around the old programmed point.
int convert_straight_comp2(TExec& x, int move, const double* end, const blockStruct& b) {
    TInterpSetup& s = x.s;
    const int side = s.cutter_comp_side;
    const double r = s.cutter_comp_radius;
    const double sx = s.program_x, sy = s.program_y;
    const double px = end[AX_X], py = end[AX_Y];
    double e[9];
    for (int i = 0; i < 9; ++i)
        e[i] = end[i];

    // No programmed XY motion: the tool keeps its XY and only the other axes move.
    if (px == sx && py == sy) {
        e[AX_X] = s.current[AX_X];
        e[AX_Y] = s.current[AX_Y];
        CHP(straight_move(x, move, s.current, e, b));
    } else {
        double theta = std::atan2(s.current[AX_Y] - sy, s.current[AX_X] - sx);
        double alpha = std::atan2(py - sy, px - sx);
        double beta, gamma;
        if (side == kLeft) {
            if (theta < alpha) theta += kTwoPi;
            beta = theta - alpha - kHalfPi;
            gamma = kHalfPi;
        } else if (side == kRight) {
            if (alpha < theta) alpha += kTwoPi;
            beta = alpha - theta - kHalfPi;
            gamma = -kHalfPi;
        } else {
            return NCE_BUG_SIDE_NOT_RIGHT_OR_LEFT;
        }
        e[AX_X] = px + r * std::cos(alpha + gamma);
        e[AX_Y] = py + r * std::sin(alpha + gamma);
        const double midX = sx + r * std::cos(alpha + gamma);
        const double midY = sy + r * std::sin(alpha + gamma);
        if (beta < -kTinyAngle || beta > kPi + kTinyAngle) return NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP;
        // G0 goes straight to the offset point with no corner arc.
        if (move == 0) {
            CHP(traverse(x, e));
        } else if (move == 10 || move == 60) {
            // The corner arc ends at midX, midY, the start of the new offset line; in inverse time
            // one rate covers the arc and the line together.
            if (beta > kTinyAngle) {
                const int turn = side == kLeft ? -1 : 1;
                if (s.feed_mode == 1) {
                    double mid[9];
                    for (int i = 0; i < 9; ++i)
                        mid[i] = s.current[i];
                    mid[AX_X] = midX;
                    mid[AX_Y] = midY;
                    const double len = arc_length(s.current[AX_X], s.current[AX_Y], s.current[AX_Z], sx, sy,
                                                  turn, midX, midY, s.current[AX_Z]) +
                                       straight_length(mid, e);
                    set_inverse_rate(x, len, b);
                }
                // Mode 60 stops after setting the rate; only mode 10 sends the corner arc and the
                // feed.
                if (move == 10) {
                    const double* c = s.current;
                    CHP(canon(x, x.nml.ARC_FEED(midX, midY, sx, sy, turn, c[AX_Z], c[3], c[4], c[5], c[6],
                                                c[7], c[8], x.id)));
                    CHP(feed(x, e));
                }
            } else {
                inverse_time_rate_straight(x, s.current, e, b);
                if (move == 10) CHP(feed(x, e));
            }
        } else if (move != 50) {
            return NCE_BUG_CODE_NOT_G0_OR_G1;
        }
    }
    for (int i = 0; i < 9; ++i)
        s.current[i] = e[i];
    s.program_x = px;
    s.program_y = py;
    return RS274NGC_OK;
}

// a1 and a2 are the plane's axes and a3 the axis normal to it, so one routine serves all three
// planes; off1 and off2 are the matching I J K values. ARC_FEED gets the end in plane order, then
// the normal axis, then A B C U V W.
int convert_arc2(TExec& x, int move, const blockStruct& b, const double* end, int a1, int a2, int a3,
                 double off1, double off2) {
    TInterpSetup& s = x.s;
    const double tol = arcTolerance(s);
    double c1, c2;
    int turn;
    if (b.r_flag)
        CHP(arc_data_r(move, s.current[a1], s.current[a2], end[a1], end[a2], b.r_number, c1, c2, turn));
    else
        CHP(arc_data_ijk(s, move, s.current[a1], s.current[a2], end[a1], end[a2], off1, off2, tol, c1, c2,
                         turn));
    // The inverse-time length is helical, using the normal axis as the rise.
    if (s.feed_mode == 1)
        set_inverse_rate(
            x,
            arc_length(s.current[a1], s.current[a2], s.current[a3], c1, c2, turn, end[a1], end[a2], end[a3]),
            b);
    CHP(canon(x, x.nml.ARC_FEED(end[a1], end[a2], c1, c2, turn, end[a3], end[3], end[4], end[5], end[6],
                                end[7], end[8], x.id)));
    for (int i = 0; i < 9; ++i)
        s.current[i] = end[i];
    return RS274NGC_OK;
}

// Entry arc: the center is solved for the tool's path, and the tool ends r from the programmed end
// on the line through the center, on the center side when turning towards the tool and away from
// it otherwise.
int convert_arc_comp1(TExec& x, int move, const blockStruct& b, const double* end, double i, double j) {
    TInterpSetup& s = x.s;
    const int side = s.cutter_comp_side;
    const double r = s.cutter_comp_radius;
    const double tol = arcTolerance(s);
    const double x1 = s.current[AX_X], y1 = s.current[AX_Y];
    const double px = end[AX_X], py = end[AX_Y];
    if (std::hypot(px - x1, py - y1) <= r) return NCE_CUTTER_GOUGING_WITH_CUTTER_RADIUS_COMP;
    double cx, cy;
    int turn;
    if (b.r_flag)
        CHP(arc_data_comp_r(move, side, r, x1, y1, px, py, b.r_number, cx, cy, turn));
    else
        CHP(arc_data_comp_ijk(move, side, r, x1, y1, px, py, i, j, tol, cx, cy, turn));
    const double gamma =
        turnsTowardsTool(side, move) ? std::atan2(cy - py, cx - px) : std::atan2(py - cy, px - cx);
    s.program_x = px;
    s.program_y = py;
    double e[9];
    tool_end(end, r, gamma, e);
    if (s.feed_mode == 1)
        set_inverse_rate(x, arc_length(x1, y1, s.current[AX_Z], cx, cy, turn, e[AX_X], e[AX_Y], e[AX_Z]), b);
    // Only 20 and 30 send the arc; any other mode still sets the inverse-time rate and moves the
    // position.
    if (move == 20 || move == 30) CHP(arc_feed_xy(x, e[AX_X], e[AX_Y], cx, cy, turn, e));
    for (int i = 0; i < 9; ++i)
        s.current[i] = e[i];
    return RS274NGC_OK;
}

// Follow-on arc: theta is the direction of the tool's present offset, alpha the offset direction
// at the arc's starting tangent, and beta the corner between the two. A convex corner above
// kTinyAngle is first rounded by an arc of radius r around the old programmed point.
int convert_arc_comp2(TExec& x, int move, const blockStruct& b, const double* end, double i, double j) {
    TInterpSetup& s = x.s;
    const int side = s.cutter_comp_side;
    const double r = s.cutter_comp_radius;
    const double tol = arcTolerance(s);
    const double sx = s.program_x, sy = s.program_y;
    const double px = end[AX_X], py = end[AX_Y];
    double cx, cy;
    int turn;
    if (b.r_flag)
        CHP(arc_data_r(move, sx, sy, px, py, b.r_number, cx, cy, turn));
    else
        CHP(arc_data_ijk(s, move, sx, sy, px, py, i, j, tol, cx, cy, turn));

    const bool cw = isClockwise(move);
    double theta = std::atan2(s.current[AX_Y] - sy, s.current[AX_X] - sx);
    theta = side == kLeft ? theta - kHalfPi : theta + kHalfPi;
    double delta = std::atan2(cy - sy, cx - sx);
    const double alpha = cw ? delta + kHalfPi : delta - kHalfPi;
    double beta = side == kLeft ? theta - alpha : alpha - theta;
    // Wraps beta into -pi/2 to 3pi/2; for example 5 becomes about -1.28, which then fails the
    // concave test.
    if (beta > 1.5 * kPi)
        beta -= kTwoPi;
    else if (beta < -kHalfPi)
        beta += kTwoPi;

    double gamma;
    // Turning towards the tool, the tool runs inside the arc, so the programmed radius must exceed
    // r and delta already points from the old point towards the center; otherwise delta is flipped
    // by pi so the corner arc ends on the outside.
    if (turnsTowardsTool(side, move)) {
        gamma = std::atan2(cy - py, cx - px);
        if (std::hypot(px - cx, py - cy) <= r) return NCE_TOOL_RADIUS_NOT_LESS_THAN_ARC_RADIUS_WITH_COMP;
    } else {
        gamma = std::atan2(py - cy, px - cx);
        delta += kPi;
    }
    s.program_x = px;
    s.program_y = py;
    double e[9];
    tool_end(end, r, gamma, e);
    if (beta < -kTinyAngle || beta > kPi + kTinyAngle) return NCE_CONCAVE_CORNER_WITH_CUTTER_RADIUS_COMP;

    // The corner arc keeps the current Z; only the main arc climbs to the end Z, and the
    // inverse-time length is computed the same way.
    const double z = s.current[AX_Z];
    if (beta > kTinyAngle) {
        const double midX = sx + r * std::cos(delta), midY = sy + r * std::sin(delta);
        const int cornerTurn = side == kLeft ? -1 : 1;
        if (s.feed_mode == 1)
            set_inverse_rate(
                x,
                arc_length(s.current[AX_X], s.current[AX_Y], z, sx, sy, cornerTurn, midX, midY, z) +
                    arc_length(midX, midY, z, cx, cy, turn, e[AX_X], e[AX_Y], e[AX_Z]),
                b);
        if (move == 20 || move == 30)
            CHP(canon(x, x.nml.ARC_FEED(midX, midY, sx, sy, cornerTurn, z, s.current[3], s.current[4],
                                        s.current[5], s.current[6], s.current[7], s.current[8], x.id)));
        CHP(arc_feed_xy(x, e[AX_X], e[AX_Y], cx, cy, turn, e));
    } else {
        if (s.feed_mode == 1)
            set_inverse_rate(
                x, arc_length(s.current[AX_X], s.current[AX_Y], z, cx, cy, turn, e[AX_X], e[AX_Y], e[AX_Z]),
                b);
        if (move == 20 || move == 30) CHP(arc_feed_xy(x, e[AX_X], e[AX_Y], cx, cy, turn, e));
    }
    for (int i = 0; i < 9; ++i)
        s.current[i] = e[i];
    return RS274NGC_OK;
}

} // namespace

// With G53 (g_modes[0] 530) the words are machine coordinates and the result is in the machine
// frame. Otherwise it is in program coordinates, built on the current position, or on the
// programmed point for X and Y while compensation runs, because current then holds the offset tool
// point.
void resolve_end_point(const TExec& x, const blockStruct& b, double end[9]) {
    const TInterpSetup& s = x.s;
    if (b.g_modes[0] == 530) {
        // Machine coordinates: an axis without a word stays where the machine is.
        for (int i = 0; i < 9; ++i)
            end[i] = axisFlag(b, i) ? axisNumber(b, i) : s.current[i] + frame_offset(x, i);
        return;
    }
    double base[9];
    for (int i = 0; i < 9; ++i)
        base[i] = s.current[i];
    if (compOn(s) && hasProgramPoint(s)) {
        base[AX_X] = s.program_x;
        base[AX_Y] = s.program_y;
    }
    // Incremental words add to the base, so base X5 with X2 gives 7, while absolute mode gives 2.
    const bool incremental = s.distance_mode == MODE_INCREMENTAL;
    for (int i = 0; i < 9; ++i) {
        if (!axisFlag(b, i))
            end[i] = base[i];
        else
            end[i] = incremental ? base[i] + axisNumber(b, i) : axisNumber(b, i);
    }
}

int convert_straight(TExec& x, int move, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // Only the feeding modes 10 and 60 need a usable feed; G0 and the other modes skip the test.
    if (move == 10 || move == 60) {
        if (s.feed_mode == 1) {
            if (b.f_number == -1.0) return NCE_F_WORD_MISSING_WITH_INVERSE_TIME_G1_MOVE;
        } else if (s.feed_rate == 0.0) {
            return NCE_CANNOT_DO_G1_WITH_ZERO_FEED_RATE;
        }
    }
    s.motion_mode = move;
    double end[9];
    resolve_end_point(x, b, end);
    const bool g53 = b.g_modes[0] == 530;

    if (compOn(s)) {
        // G53 is refused while compensation is on; otherwise the first compensated move takes
        // comp1 and the ones after it take comp2.
        if (g53) return NCE_CANNOT_USE_G53_WITH_CUTTER_RADIUS_COMP;
        if (!hasProgramPoint(s)) return convert_straight_comp1(x, move, end, b);
        return convert_straight_comp2(x, move, end, b);
    }

    // For G53 the position before the move must be compared in the same frame.
    double from[9];
    for (int i = 0; i < 9; ++i)
        from[i] = g53 ? s.current[i] + frame_offset(x, i) : s.current[i];
    // Mode 330 feeds straight to the end and then ends the speed-feed synchronisation.
    if (move == 330) {
        // The other axes go to the block's end values, which become the position below.
        CHP(canon(x, x.nml.STRAIGHT_FEED(end[0], end[1], end[2], end[3], end[4], end[5], end[6], end[7],
                                         end[8], x.id)));
        x.nml.STOP_SPEED_FEED_SYNCH(x.id);
    } else {
        CHP(straight_move(x, move, from, end, b));
    }
    // Under G53, end is in machine coordinates and frame_offset converts it back, so current
    // always stays in program coordinates; an offset of 10 with a machine end of 25 leaves 15.
    for (int i = 0; i < 9; ++i)
        s.current[i] = g53 ? end[i] - frame_offset(x, i) : end[i];
    return RS274NGC_OK;
}

int convert_arc(TExec& x, int move, const blockStruct& b) {
    TInterpSetup& s = x.s;
    // R and I J K are mutually exclusive, and one of the two forms must be given.
    const bool ijk = b.i_flag || b.j_flag || b.k_flag;
    if (!b.r_flag && !ijk) return NCE_R_I_J_K_WORDS_ALL_MISSING_FOR_ARC;
    if (b.r_flag && ijk) return NCE_MIXED_RADIUS_IJK_FORMAT_FOR_ARC;
    if (s.feed_mode == 1) {
        if (b.f_number == -1.0) return NCE_F_WORD_MISSING_WITH_INVERSE_TIME_ARC_MOVE;
    } else if (s.feed_rate == 0.0) {
        return NCE_CANNOT_MAKE_ARC_WITH_ZERO_FEED_RATE;
    }
    double i = b.i_flag ? b.i_number : 0;
    double j = b.j_flag ? b.j_number : 0;
    double k = b.k_flag ? b.k_number : 0;
    // Plane 1 is XY, 2 is YZ and 3 is XZ, so the word along the plane's normal is refused.
    if (ijk) {
        if (s.plane == 1 && b.k_flag) return NCE_K_WORD_GIVEN_FOR_ARC_IN_XY_PLANE;
        if (s.plane == 2 && b.i_flag) return NCE_I_WORD_GIVEN_FOR_ARC_IN_YZ_PLANE;
        if (s.plane == 3 && b.j_flag) return NCE_J_WORD_GIVEN_FOR_ARC_IN_XZ_PLANE;
    }
    switch (s.plane) {
    case 1:
        if (!b.x_flag && !b.y_flag) return NCE_X_AND_Y_WORDS_MISSING_FOR_ARC_IN_XY_PLANE;
        break;
    case 2:
        if (!b.y_flag && !b.z_flag) return NCE_Y_AND_Z_WORDS_MISSING_FOR_ARC_IN_YZ_PLANE;
        break;
    case 3:
        if (!b.x_flag && !b.z_flag) return NCE_X_AND_Z_WORDS_MISSING_FOR_ARC_IN_XZ_PLANE;
        break;
    default:
        return NCE_BUG_PLANE_NOT_XY_YZ_OR_XZ;
    }
    double end[9];
    resolve_end_point(x, b, end);
    s.motion_mode = move;
    // Only the XY plane supports compensation; XZ passes Z then X with K and I, and YZ passes Y
    // then Z with J and K.
    switch (s.plane) {
    case 1:
        if (compOn(s)) {
            // I and J keep the last line's values when absent; the arc uses 0.
            if (!hasProgramPoint(s)) return convert_arc_comp1(x, move, b, end, i, j);
            return convert_arc_comp2(x, move, b, end, i, j);
        }
        return convert_arc2(x, move, b, end, AX_X, AX_Y, AX_Z, i, j);
    case 3:
        return convert_arc2(x, move, b, end, AX_Z, AX_X, AX_Y, k, i);
    default:
        return convert_arc2(x, move, b, end, AX_Y, AX_Z, AX_X, j, k);
    }
}

int convert_cutter_compensation(TExec& x, int g, const blockStruct&) {
    TInterpSetup& s = x.s;
    // G40 clears the side and the programmed point, so the next G41 or G42 starts with an entry
    // move; the stored radius is left as it is.
    if (g == 400) {
        x.nml.COMMENT("interpreter: cutter radius compensation off", x.id);
        s.cutter_comp_side = 0;
        s.program_x = kEmptyPoint;
        s.program_y = kEmptyPoint;
        return RS274NGC_OK;
    }
    if (g != 410 && g != 420) return NCE_BUG_CODE_NOT_G40_G41_OR_G42;
    // Compensation turns on only in the XY plane and only from off, so switching sides needs a G40
    // between.
    if (s.plane != 1) return NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_OUT_OF_XY_PLANE;
    if (s.cutter_comp_side != 0) return NCE_CANNOT_TURN_CUTTER_RADIUS_COMP_ON_WHEN_ON;
    int side = g == 410 ? kLeft : kRight;
    double radius = 0;
    // The radius is half the diameter of the tool in current_slot; without a tool library it stays
    // 0, which compOn treats as off.
    if (x.tools) radius = x.tools->GetToolByIndex(s.current_slot)->Description.Diameter / 2.0;
    // A negative diameter swaps the side, so G41 with a diameter of -4 runs on the right with
    // radius 2.
    if (radius < 0) {
        radius = -radius;
        side = side == kLeft ? kRight : kLeft;
    }
    x.nml.COMMENT(side == kRight ? "interpreter: cutter radius compensation ON Right"
                                 : "interpreter: cutter radius compensation ON Left",
                  x.id);
    s.cutter_comp_radius = radius;
    s.cutter_comp_side = side;
    return RS274NGC_OK;
}

} // namespace diz
