/*
 * Gives the nine-axis position records indexed access by axis number, builds and copies positions,
 * and rounds doubles to saturated 32-bit integers. TNMLPos and TNMLPosInt map an index straight to
 * a member through tables of pointers-to-member in AxisIndex order. EmcPose keeps X, Y and Z
 * inside its tran record, so its operator[] handles those three in a switch and uses its table
 * only for A to W. Indices must lie in 0..AxisCount-1, and none is checked.
 */
#include "diz/core/nml_types.h"

#include <cmath>
#include <limits>

namespace diz {

namespace {
constexpr double TNMLPos::*kPosMembers[AxisCount] = {&TNMLPos::x, &TNMLPos::y, &TNMLPos::z,
                                                     &TNMLPos::a, &TNMLPos::b, &TNMLPos::c,
                                                     &TNMLPos::u, &TNMLPos::v, &TNMLPos::w};
constexpr int32_t TNMLPosInt::*kPosIntMembers[AxisCount] = {&TNMLPosInt::x, &TNMLPosInt::y, &TNMLPosInt::z,
                                                            &TNMLPosInt::a, &TNMLPosInt::b, &TNMLPosInt::c,
                                                            &TNMLPosInt::u, &TNMLPosInt::v, &TNMLPosInt::w};
// The X, Y and Z entries are null because EmcPose::operator[] returns tran members for those axes
// before it reads this table.
constexpr double EmcPose::*kPoseMembers[AxisCount] = {
    nullptr, nullptr, nullptr, &EmcPose::a, &EmcPose::b, &EmcPose::c, &EmcPose::u, &EmcPose::v, &EmcPose::w};
} // namespace

double& EmcPose::operator[](int axis) {
    switch (axis) {
    case axX:
        return tran.x;
    case axY:
        return tran.y;
    case axZ:
        return tran.z;
    default:
        return this->*kPoseMembers[axis];
    }
}

// Reuses the non-const lookup through const_cast; it only reads, and it returns the value by copy.
double EmcPose::operator[](int axis) const {
    return const_cast<EmcPose&>(*this)[axis];
}

double& TNMLPos::operator[](int axis) {
    return this->*kPosMembers[axis];
}
double TNMLPos::operator[](int axis) const {
    return this->*kPosMembers[axis];
}
TNMLPos MakePos(double X, double Y, double Z, double A, double B, double C, double U, double V, double W) {
    TNMLPos p;
    p.x = X;
    p.y = Y;
    p.z = Z;
    p.a = A;
    p.b = B;
    p.c = C;
    p.u = U;
    p.v = V;
    p.w = W;
    return p;
}

void ToPose(const TNMLPos& p, EmcPose& pose) {
    for (int i = 0; i < AxisCount; ++i)
        pose[i] = p[i];
}

int32_t& TNMLPosInt::operator[](int axis) {
    return this->*kPosIntMembers[axis];
}
int32_t TNMLPosInt::operator[](int axis) const {
    return this->*kPosIntMembers[axis];
}

int32_t RoundToInt32(double value) {
    if (std::isnan(value)) return 0;
    // std::nearbyint rounds in the current rounding mode. Checking the rounded value against the
    // limits keeps the int32_t cast in range, so 3e9 gives 2147483647 and -3e9 gives -2147483648.
    const double r = std::nearbyint(value);
    if (r >= double(std::numeric_limits<int32_t>::max())) return std::numeric_limits<int32_t>::max();
    if (r <= double(std::numeric_limits<int32_t>::min())) return std::numeric_limits<int32_t>::min();
    return int32_t(r);
}

} // namespace diz
