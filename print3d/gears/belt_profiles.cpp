/*
 * Answers timing-belt lookups from a fixed table indexed by the TBeltType value. Each public
 * function first checks the type with IsBeltType and, when it is out of range, returns 0 or
 * appends nothing. PulleyToothProfile builds one tooth outline in one of two ways: it scales the
 * stored MXL trapezoid, or it samples a rounded curve. Both kinds run from (w, kLowest) over the
 * tooth to (-w, kLowest).
 */
#include "print3d/gears/belt_profiles.h"

#include <array>
#include <cmath>
#include <numbers>

namespace print3d {
namespace {

// One row per belt type. points is how many profile points a tooth gets, and trapezoid picks the
// scaled MXL shape over the sampled curve.
struct BeltData {
    double pitch;
    double offset;
    double toothHeight;
    double halfWidth;
    int points;
    bool trapezoid;
};

// Rows must stay in TBeltType order, because every lookup indexes this array directly with the
// type value.
constexpr std::array<BeltData, BeltTypeCount> kBelts{{
    {2.032, 0.254, 0.508, 0.660421, 22, true}, // MXL
    {5.08, 0.254, 1.27, 1.525411, 22, true},   // XL
    {3, 0.381, 1.289, 1.135062, 45, false},    // HTD 3 mm
    {5, 0.5715, 2.199, 1.89036, 45, false},    // HTD 5 mm
    {8, 0.6858, 3.607, 3.301471, 53, false},   // HTD 8 mm
    {2, 0.254, 0.764, 0.747183, 23, false},    // GT2 2 mm
    {3, 0.381, 1.169, 1.155171, 27, false},    // GT2 3 mm
    {5, 0.5715, 1.969, 1.975908, 43, false},   // GT2 5 mm
}};

// The published trapezoidal tooth, MXL size; XL is the same shape scaled.
constexpr std::array<TPoint2, 22> kMxl{{
    {0.660421, -0.5},      {0.660421, 0},         {0.621841, 0.006033},  {0.587516, 0.023037},
    {0.559752, 0.049424},  {0.540808, 0.083609},  {0.416983, 0.424392},  {0.39811, 0.458752},
    {0.370452, 0.48514},   {0.336268, 0.502074},  {0.297744, 0.508035},  {-0.297744, 0.508035},
    {-0.336324, 0.502074}, {-0.370649, 0.48514},  {-0.398413, 0.458752}, {-0.417357, 0.424392},
    {-0.541182, 0.083609}, {-0.560056, 0.049424}, {-0.587714, 0.023037}, {-0.621898, 0.006033},
    {-0.660421, 0},        {-0.660421, -0.5},
}};

// Start and end y of every profile. Once PulleyContours shifts the profile, these points lie
// outside the rim circle, so each gap cut opens through the pulley's outside.
constexpr double kLowest = -0.5;

// Curvilinear teeth (HTD, GT2): a rounded tooth from (w, 0) over its height
// to (-w, 0), flanks steep near the root and a round crown.
void curvilinearTooth(const BeltData& belt, TContour& nodes) {
    const double w = belt.halfWidth, h = belt.toothHeight;
    nodes.push_back({w, kLowest});
    nodes.push_back({w, 0});
    // The four fixed corners are not samples. For example, HTD 3 mm has 45 points, which leaves 41
    // samples at t = pi/42 up to 41pi/42.
    const int inner = belt.points - 4;
    for (int k = 1; k <= inner; ++k) {
        const double t = std::numbers::pi * k / (inner + 1);
        // x = w·cos t runs from near w to near -w, and y reaches h at t = pi/2. Raising sin to 0.6
        // lifts y faster than sine near both ends, which makes the flanks steep at the root.
        nodes.push_back({w * std::cos(t), h * std::pow(std::sin(t), 0.6)});
    }
    nodes.push_back({-w, 0});
    nodes.push_back({-w, kLowest});
}

} // namespace

bool IsBeltType(int32_t type) {
    return type >= 0 && type < BeltTypeCount;
}

double PulleyOutsideDiameter(int32_t type, int32_t teeth) {
    if (!IsBeltType(type)) return 0;
    const BeltData& b = kBelts[type];
    // The pitch circle radius minus the offset, doubled. For MXL with 20 teeth: 20·2.032/(2π) =
    // 6.468, minus 0.254 gives 6.214, so the result is 12.428. teeth is not checked here.
    return 2 * (teeth * b.pitch / (2 * std::numbers::pi) - b.offset);
}

double BeltToothHeight(int32_t type) {
    return IsBeltType(type) ? kBelts[type].toothHeight : 0;
}

double BeltPitch(int32_t type) {
    return IsBeltType(type) ? kBelts[type].pitch : 0;
}

void PulleyToothProfile(int32_t type, TContour& nodes) {
    if (!IsBeltType(type)) return;
    const BeltData& belt = kBelts[type];
    if (!belt.trapezoid) {
        curvilinearTooth(belt, nodes);
        return;
    }
    // The stored points are MXL size, so MXL scales by 1. XL scales x by 1.525411/0.660421 ≈ 2.31
    // and y by 1.27/0.508 = 2.5.
    const double sx = belt.halfWidth / kMxl[0].x;
    const double sy = belt.toothHeight / kBelts[MXL].toothHeight;
    // Only the two end points have y below 0. They keep their y, so every trapezoid profile still
    // ends at kLowest.
    for (const TPoint2& p : kMxl)
        nodes.push_back({p.x * sx, p.y < 0 ? p.y : p.y * sy});
}

} // namespace print3d
