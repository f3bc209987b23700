#pragma once

namespace diz {

enum TBinaryOperation : int {
    OP_RIGHT_BRACKET, // "]" ends an expression
    OP_POWER,
    OP_TIMES,
    OP_DIVIDED_BY,
    OP_MODULO,
    OP_PLUS,
    OP_MINUS,
    OP_AND,
    OP_OR,
    OP_XOR,
};

enum TUnaryOperation : int {
    OP_ABS,
    OP_ACOS,
    OP_ASIN,
    OP_ATAN,
    OP_COS,
    OP_EXP,
    OP_FIX,
    OP_FUP,
    OP_LN,
    OP_ROUND,
    OP_SIN,
    OP_SQRT,
    OP_TAN,
};

// 4 for power, 3 for times, divided by and modulo, 2 for the rest, 1 for "]".
int precedence(int operation);

// left := left op right. Gives 0 or an error code.
int execute_binary(double& left, int operation, double right);

// value := op(value); angles in degrees. Gives 0 or an error code. OP_ATAN
// is two-argument and handled by execute_atan.
int execute_unary(double& value, int operation);
double execute_atan(double y, double x);

} // namespace diz
