/*
 * Converts between logical and controller numbering through per-kind tables, and rounds physical
 * values into saturated integers. Kind 2 has its own pin row, output table and PWM formulas, and
 * kind 6 its own pin row; every other kind uses the shared row and the generic formulas.
 */
#include "diz/core/usb/controller_maps.h"

#include <cmath>
#include <limits>

namespace diz {
namespace {

constexpr int kPinBits[3][12] = {
    {8, 9, 10, 11, 12, 13, 2, 3, 4, 5, 6, 7},      // kind 2
    {12, 11, 10, 9, 8, 5, 3, 2, 1, 0, 13, 14},     // kinds 3, 5
    {19, 18, 17, 14, 10, 9, 23, 20, 21, 22, 3, 4}, // kind 6
};

const int* pinRow(int kind) {
    return kind == 2 ? kPinBits[0] : kind == 6 ? kPinBits[2] : kPinBits[1];
}

constexpr int kKind2Outputs[5] = {64, 32, 8, 16, 128};

} // namespace

int32_t RoundSat(double v) {
    if (std::isnan(v)) return 0;
    const double r = std::nearbyint(v);
    // The rounded value is compared with the limits before the cast, so infinities and huge values
    // saturate instead of reaching an undefined conversion.
    if (r >= 2147483647.0) return std::numeric_limits<int32_t>::max();
    if (r <= -2147483648.0) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(r);
}

int32_t RoundSat16(double v) {
    const int32_t r = RoundSat(v);
    // The range is symmetric, so -32768 is never returned.
    return r > 32767 ? 32767 : r < -32767 ? -32767 : r;
}

int32_t PwmConstant(int kind, double f) {
    if (kind == 2) {
        const int32_t c = RoundSat(f * 0.4369);
        return c < 1 ? 1 : c;
    }
    // NaN or a frequency below the floor both take the floor.
    const double hz = f >= 95 ? f : 95;
    // The period falls as the frequency rises: 1000 Hz gives 6000000 / 1000 = 6000.
    return RoundSat(6000000.0 / hz);
}

int32_t DutyValue(int kind, int32_t pwm, double p) {
    if (kind == 2) {
        // Clamping pwm to at least 1 keeps the division below finite.
        if (pwm < 1) pwm = 1;
        // On kind 2 the duty falls as the power rises: with pwm 1, 100 percent gives 32768 / 32768
        // = 1, and 0 percent gives 32768.
        return RoundSat(32768.0 / (p / 100.0 * (32767.0 / pwm) + 1.0));
    }
    // Linear on other kinds: 50 percent of 6000 gives 3000.
    return RoundSat(p / 100.0 * pwm);
}

uint32_t LogicalToControllerPins(int kind, uint32_t logical) {
    const int* row = pinRow(kind);
    uint32_t out = 0;
    for (int i = 0; i < 12; ++i)
        if (logical & (1u << i)) out |= 1u << row[i];
    return out;
}

uint32_t ControllerToLogicalPins(int kind, uint32_t controller) {
    const int* row = pinRow(kind);
    uint32_t out = 0;
    for (int i = 0; i < 12; ++i)
        if (controller & (1u << row[i])) out |= 1u << i;
    return out;
}

int32_t OutputMaskOfPin(int kind, int32_t pin) {
    if (pin <= 0) return 0;
    // Pins 1 to 5 map through the table on kind 2, and pins 1 to 18 map to bit pin-1 on other
    // kinds; out-of-range pins give 0.
    if (kind == 2) return pin <= 5 ? kKind2Outputs[pin - 1] : 0;
    return pin <= 18 ? int32_t(1) << (pin - 1) : 0;
}

int32_t OutputPortMap(int kind, int32_t mask) {
    if (kind != 2) return mask;
    int32_t out = 0;
    for (int i = 0; i < 5; ++i)
        if (mask & (1 << i)) out |= kKind2Outputs[i];
    return out;
}

int32_t ControllerToLogicalOutputs(int kind, int32_t value) {
    if (kind != 2) return value;
    int32_t out = 0;
    for (int i = 0; i < 5; ++i)
        if (value & kKind2Outputs[i]) out |= 1 << i;
    return out;
}

int32_t SentAxisMask(int32_t mask, bool divertCtoA) {
    if (!divertCtoA) return mask;
    // Keeps bits 0, 1, 2 and 4, drops bit 3, and moves bit 5 onto bit 3: 0x3F gives 0x17 | 8 =
    // 0x1F.
    int32_t out = mask & 0x17;
    if (mask & 0x20) out |= 8;
    return out;
}

int32_t AccelerationCode(double feed, double acc) {
    // A feed of 0 (or one that is not a number) would divide by zero: the
    // steepest code is the safe reading of "no time to reach the speed".
    if (!(std::fabs(feed) > 0)) return 32767;
    // Feed 1000 with acc 500 gives 16.3835, rounded to 16; a NaN acc fails the next test and gives
    // 1.
    const double v = 32.767 * std::fabs(acc) / std::fabs(feed);
    if (!(v >= 1)) return 1;
    if (v >= 32767) return 32767;
    const int32_t r = RoundSat(v);
    return r < 1 ? 1 : r > 32767 ? 32767 : r;
}

} // namespace diz
