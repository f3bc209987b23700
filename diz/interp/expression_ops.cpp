/*
 * Evaluates expression operators on doubles, writing the result through the reference argument and
 * returning gcerr::Ok or a gcerr code. precedence ranks binary operators so the expression reader
 * knows when to reduce its stack. Trigonometric functions take and give degrees. Modulo rounds
 * both operands to 64-bit integers before taking the remainder and never gives a negative result.
 */
#include "diz/interp/expression_ops.h"

#include <cmath>
#include <cstdint>
#include <numbers>

#include "diz/interp/interp_error_codes.h"

namespace diz {

namespace {

// Multiplying degrees by this gives radians, and dividing radians by it gives degrees.
constexpr double kDegree = std::numbers::pi / 180.0;

// Rounds half to even into a 64-bit integer; false when the result does not fit.
bool round_to_int64(double x, std::int64_t& out) {
    // Under the default rounding mode 2.5 becomes 2 and 3.5 becomes 4.
    const double r = std::nearbyint(x);
    // 2^63 is exact as a double; the range check also refuses NaN.
    if (!(r >= -9223372036854775808.0 && r < 9223372036854775808.0)) return false;
    out = static_cast<std::int64_t>(r);
    return true;
}

int execute_modulo(double& left, double right) {
    std::int64_t l = 0;
    std::int64_t r = 0;
    // Fractions are rounded rather than refused, so 7.6 mod 2 works as 8 mod 2. Only values beyond
    // the int64 range or NaN give this error.
    if (!round_to_int64(left, l) || !round_to_int64(right, r)) return gcerr::NonIntegerValueForInteger;
    if (r == 0) return gcerr::AttemptToDivideByZero;
    // INT64_MIN % -1 overflows; every remainder by -1 is 0.
    const std::int64_t rem = (r == -1) ? 0 : l % r;
    left = static_cast<double>(rem);
    // The C++ remainder takes the sign of the left operand, and adding the divisor's size lifts
    // it. For example, -7 mod 3 gives -1 and then 2.
    if (left < 0) left += std::fabs(right);
    return gcerr::Ok;
}

} // namespace

// The additive and logical operators all share 2, so [1 + 2 and 0] is (1 + 2) and 0, which is 0.
int precedence(int operation) {
    switch (operation) {
    case OP_POWER:
        return 4;
    case OP_TIMES:
    case OP_DIVIDED_BY:
    case OP_MODULO:
        return 3;
    case OP_RIGHT_BRACKET:
        return 1;
    default:
        return 2;
    }
}

int execute_binary(double& left, int operation, double right) {
    switch (operation) {
    case OP_POWER:
        // pow of a negative base is only real for a whole exponent, so [-2 ** 3] gives -8 while
        // [-2 ** 0.5] is refused.
        if (left < 0.0 && std::floor(right) != right) return gcerr::AttemptToRaiseNegativeToNonIntegerPower;
        left = std::pow(left, right);
        return gcerr::Ok;
    case OP_TIMES:
        left = left * right;
        return gcerr::Ok;
    case OP_DIVIDED_BY:
        // Only an exact zero is refused. A tiny divisor can still give an infinite result.
        if (right == 0.0) return gcerr::AttemptToDivideByZero;
        left = left / right;
        return gcerr::Ok;
    case OP_MODULO:
        return execute_modulo(left, right);
    case OP_PLUS:
        left = left + right;
        return gcerr::Ok;
    case OP_MINUS:
        left = left - right;
        return gcerr::Ok;
    case OP_AND:
        // Any nonzero value counts as true, and every logical result is exactly 1.0 or 0.0.
        left = (left != 0.0 && right != 0.0) ? 1.0 : 0.0;
        return gcerr::Ok;
    case OP_OR:
        left = (left != 0.0 || right != 0.0) ? 1.0 : 0.0;
        return gcerr::Ok;
    case OP_XOR:
        left = ((left != 0.0) != (right != 0.0)) ? 1.0 : 0.0;
        return gcerr::Ok;
    default:
        return gcerr::BugUnknownOperation;
    }
}

int execute_unary(double& value, int operation) {
    switch (operation) {
    case OP_ABS:
        value = std::fabs(value);
        return gcerr::Ok;
    case OP_ACOS:
        if (value < -1.0 || value > 1.0) return gcerr::ArgumentToAcosOutOfRange;
        // The radian result is turned into degrees, so acos[0] gives 90.
        value = std::acos(value) / kDegree;
        return gcerr::Ok;
    case OP_ASIN:
        if (value < -1.0 || value > 1.0) return gcerr::ArgumentToAsinOutOfRange;
        value = std::asin(value) / kDegree;
        return gcerr::Ok;
    case OP_COS:
        // The argument is in degrees, so cos[60] gives 0.5.
        value = std::cos(value * kDegree);
        return gcerr::Ok;
    case OP_EXP:
        value = std::exp(value);
        return gcerr::Ok;
    case OP_FIX:
        // fix rounds toward minus infinity, so fix[-1.5] is -2, while fup[-1.5] is -1.
        value = std::floor(value);
        return gcerr::Ok;
    case OP_FUP:
        value = std::ceil(value);
        return gcerr::Ok;
    case OP_LN:
        if (value <= 0.0) return gcerr::ZeroOrNegativeArgumentToLn;
        value = std::log(value);
        return gcerr::Ok;
    case OP_ROUND:
        // This is half to even under the default mode, so round[2.5] gives 2.
        value = std::nearbyint(value);
        return gcerr::Ok;
    case OP_SIN:
        value = std::sin(value * kDegree);
        return gcerr::Ok;
    case OP_SQRT:
        if (value < 0.0) return gcerr::NegativeArgumentToSqrt;
        value = std::sqrt(value);
        return gcerr::Ok;
    case OP_TAN:
        value = std::tan(value * kDegree);
        return gcerr::Ok;
    default:
        return gcerr::BugUnknownOperation;
    }
}

double execute_atan(double y, double x) {
    // atan2 keeps the quadrant, so atan[-1]/[-1] gives -135 rather than 45.
    return std::atan2(y, x) / kDegree;
}

} // namespace diz
