// Bracketed expressions, their operators and the unary functions.
#include "diz/interp/expression_ops.h"
#include "diz/interp/interp_error_codes.h"
#include "diz/interp/item_reader.h"

namespace diz {

// Operands wait on a small stack while an operator of higher precedence
// follows; with four precedence levels the stack never exceeds five entries.
int TItemReader::read_real_expression(double& value) {
    constexpr int kStack = 5;
    double values[kStack] = {};
    int operations[kStack] = {};
    int top = 0;

    // The caller has already checked that this character is "[".
    ++fPos; // "["
    // A lone [5] reads the operand and then "]" here, so the loop never runs.
    if (int rc = read_real_value(values[0]); rc != gcerr::Ok) return rc;
    if (int rc = read_operation(operations[0]); rc != gcerr::Ok) return rc;
    // "]" has the lowest precedence, so it reaches the bottom slot only after every pending
    // operator has been folded into values[0].
    while (operations[0] != OP_RIGHT_BRACKET) {
        if (int rc = read_real_value(values[top + 1]); rc != gcerr::Ok) return rc;
        if (int rc = read_operation(operations[top + 1]); rc != gcerr::Ok) return rc;
        // Take [2+3*4]. "*" outranks "+", so 3 waits one level up. Then 4 arrives with "]", 3*4
        // folds to 12, the level drops and 2+12 folds to 14.
        if (precedence(operations[top + 1]) > precedence(operations[top])) {
            ++top;
            continue;
        }
        // Equal precedence evaluates left to right.
        while (precedence(operations[top + 1]) <= precedence(operations[top])) {
            // The upper operand folds into the lower one with the pending operator. The slot then
            // inherits the newer operator.
            if (int rc = execute_binary(values[top], operations[top], values[top + 1]); rc != gcerr::Ok)
                return rc;
            operations[top] = operations[top + 1];
            // The level drops only while the inherited operator binds no tighter than the one
            // below. That lets the lower operator apply next, as "+" does after 3*4.
            if (top > 0 && precedence(operations[top]) <= precedence(operations[top - 1])) {
                --top;
            } else {
                break;
            }
        }
    }
    value = values[0];
    return gcerr::Ok;
}

int TItemReader::read_operation(int& operation) {
    // Running out of text before "]" means the bracket was never closed.
    if (at_end()) return gcerr::UnclosedExpression;
    const char16_t c = peek();
    // The position moves past the character even when it names no operator.
    ++fPos;
    switch (c) {
    case u'+':
        operation = OP_PLUS;
        return gcerr::Ok;
    case u'-':
        operation = OP_MINUS;
        return gcerr::Ok;
    case u'/':
        operation = OP_DIVIDED_BY;
        return gcerr::Ok;
    case u'*':
        // A second "*" right after makes the operator power.
        operation = match(u"*") ? OP_POWER : OP_TIMES;
        return gcerr::Ok;
    case u']':
        operation = OP_RIGHT_BRACKET;
        return gcerr::Ok;
    case u'a':
        operation = OP_AND;
        // The rest of the name must follow. "a" alone, or "ax", gives the error for its first
        // letter.
        return match(u"nd") ? gcerr::Ok : gcerr::UnknownOperationNameStartingWithA;
    case u'm':
        operation = OP_MODULO;
        return match(u"od") ? gcerr::Ok : gcerr::UnknownOperationNameStartingWithM;
    case u'o':
        operation = OP_OR;
        return match(u"r") ? gcerr::Ok : gcerr::UnknownOperationNameStartingWithO;
    case u'x':
        operation = OP_XOR;
        return match(u"or") ? gcerr::Ok : gcerr::UnknownOperationNameStartingWithX;
    default:
        return gcerr::UnknownOperation;
    }
}

int TItemReader::read_unary(double& value) {
    struct Name {
        std::u16string_view text;
        int operation;
    };
    // No name here is a prefix of another, so the first match is the only possible one.
    static constexpr Name kNames[] = {
        {u"abs", OP_ABS}, {u"acos", OP_ACOS}, {u"asin", OP_ASIN}, {u"atan", OP_ATAN}, {u"cos", OP_COS},
        {u"exp", OP_EXP}, {u"fix", OP_FIX},   {u"fup", OP_FUP},   {u"ln", OP_LN},     {u"round", OP_ROUND},
        {u"sin", OP_SIN}, {u"sqrt", OP_SQRT}, {u"tan", OP_TAN},
    };
    int operation = -1;
    for (const Name& name : kNames) {
        if (match(name.text)) {
            operation = name.operation;
            break;
        }
    }
    if (operation < 0) {
        // When an unknown word starts with a letter that begins some function name, the error
        // names that letter. For example, "foo" gives UnknownWordStartingWithF.
        switch (peek()) {
        case u'a':
            return gcerr::UnknownWordStartingWithA;
        case u'c':
            return gcerr::UnknownWordStartingWithC;
        case u'e':
            return gcerr::UnknownWordStartingWithE;
        case u'f':
            return gcerr::UnknownWordStartingWithF;
        case u'l':
            return gcerr::UnknownWordStartingWithL;
        case u'r':
            return gcerr::UnknownWordStartingWithR;
        case u's':
            return gcerr::UnknownWordStartingWithS;
        case u't':
            return gcerr::UnknownWordStartingWithT;
        default:
            return gcerr::UnknownWordWhereUnaryOperationCouldBe;
        }
    }
    // Every function argument is a bracketed expression, and read_real_expression expects to start
    // at "[".
    if (peek() != u'[') return gcerr::LeftBracketMissingAfterUnaryOperationName;
    if (int rc = read_real_expression(value); rc != gcerr::Ok) return rc;
    if (operation != OP_ATAN) return execute_unary(value, operation);

    // atan has the form atan[y]/[x], with the first expression as y. For example, atan[1]/[-1]
    // gives 135.
    if (peek() != u'/') return gcerr::SlashMissingAfterFirstAtanArgument;
    ++fPos;
    if (peek() != u'[') return gcerr::LeftBracketMissingAfterSlashWithAtan;
    double x = 0;
    if (int rc = read_real_expression(x); rc != gcerr::Ok) return rc;
    value = execute_atan(value, x);
    return gcerr::Ok;
}

} // namespace diz
