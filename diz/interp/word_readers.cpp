// One reader per word letter; each is entered with the cursor on its letter.
#include <cmath>

#include "diz/interp/interp_error_codes.h"
#include "diz/interp/item_reader.h"

namespace diz {

namespace {

// G codes are held as ten times their number, so 680 is G68 and 800 is G80.
constexpr int kG68 = 680;
constexpr int kG80 = 800;
constexpr int kMaxCallArguments = 30;

} // namespace

int TItemReader::read_flagged_real(int& flag, double& number, int duplicateCode) {
    // The letter is passed before the duplicate check. A flag of 0 means the word has not been
    // seen yet.
    ++fPos;
    if (flag != 0) return duplicateCode;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;
    flag = 1;
    number = value;
    return gcerr::Ok;
}

int TItemReader::read_unsigned_real(double& number, int duplicateCode, int negativeCode) {
    ++fPos;
    // The number is its own flag: anything above -1 means the word is already set. Negatives are
    // refused, so a set value is never below 0.
    if (number > -1.0) return duplicateCode;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;
    if (value < 0.0) return negativeCode;
    number = value;
    return gcerr::Ok;
}

int TItemReader::read_unsigned_integer(int& number, int duplicateCode, int negativeCode) {
    ++fPos;
    if (number > -1) return duplicateCode;
    int value = 0;
    if (int rc = read_integer_value(value, gcerr::NonIntegerValueForInteger); rc != gcerr::Ok) return rc;
    if (value < 0) return negativeCode;
    number = value;
    return gcerr::Ok;
}

// A negative Q is kept, so only a Q above -1 makes a second one a duplicate.
int TItemReader::read_q() {
    ++fPos;
    if (fBlock.q_number > -1.0) return gcerr::MultipleQWordsOnOneLine;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;
    fBlock.q_number = value;
    return gcerr::Ok;
}

int TItemReader::read_g() {
    ++fPos;
    double value = 0;
    if (int rc = read_real_value(value); rc != gcerr::Ok) return rc;
    // Scaling by ten keeps one decimal, so G38.2 becomes 382. A value within 0.001 of a whole
    // tenth is snapped to it, and G1.05 is refused as out of range.
    value *= 10.0;
    const double f = std::floor(value);
    double code = f;
    if (value - f > 0.999) {
        code = std::ceil(value);
    } else if (value - f > 0.001) {
        return gcerr::GCodeOutOfRange;
    }
    // Codes run up to 999, which is G99.9. fGees gives a code's modal group, or a value outside
    // the groups when the code is unknown.
    if (!(code < 1000.0)) return gcerr::GCodeOutOfRange; // also NaN
    if (code < 0.0) return gcerr::NegativeGCodeUsed;
    const int g = static_cast<int>(code);
    const int group = fGees[g];
    if (group < 0 || group >= kGModalGroups) return gcerr::UnknownGCodeUsed;

    int& slot = fBlock.g_modes[group];
    // Within one group, a G80 after another code is ignored and a code after G80 replaces it. G68
    // always takes the slot, and any other pair is an error.
    if (g == kG80 && slot != -1) return gcerr::Ok; // the earlier motion code stays
    if (slot == -1 || slot == kG80 || g == kG68) {
        slot = g;
        return gcerr::Ok;
    }
    return gcerr::TwoGCodesUsedFromSameModalGroup;
}

int TItemReader::read_m() {
    ++fPos;
    int m = 0;
    if (int rc = read_integer_value(m, gcerr::NonIntegerValueForInteger); rc != gcerr::Ok) return rc;
    if (m < 0) return gcerr::NegativeMCodeUsed;
    // m must be below kMModalGroups before it indexes fEms.
    if (m >= kMModalGroups) return gcerr::MCodeGreaterThan199;
    const int group = fEms[m];
    if (group < 0 || group >= kMModalGroups) return gcerr::UnknownMCodeUsed;
    if (fBlock.m_modes[group] != -1) return gcerr::TwoMCodesUsedFromSameModalGroup;
    fBlock.m_modes[group] = m;
    // m_count counts the M words on the line; codes from 100 up also set user_m.
    ++fBlock.m_count;
    if (m >= 100) fBlock.user_m = 1;
    return gcerr::Ok;
}

// The argument of repeat, while, if and elseif must be bracketed.
int TItemReader::read_bracketed(double& value) {
    if (peek() != u'[') return gcerr::BugFunctionShouldNotHaveBeenCalled;
    return read_real_expression(value);
}

int TItemReader::read_o() {
    ++fPos;
    int number = 0;
    if (int rc = read_integer_value(number, gcerr::NonIntegerValueForInteger); rc != gcerr::Ok) return rc;
    fBlock.line_number = number;
    // The O number serves as both the line number and the subroutine or loop label.
    fBlock.o_number = number;

    if (match(u"sub")) {
        fBlock.o_type = O_sub;
        return gcerr::Ok;
    }
    if (match(u"endsub")) {
        fBlock.o_type = O_endsub;
        return gcerr::Ok;
    }
    if (match(u"repeat")) {
        fBlock.o_type = O_repeat;
        double count = 0;
        if (int rc = read_bracketed(count); rc != gcerr::Ok) return rc;
        // The repeat count is rounded to nearest, so [2.6] repeats 3 times; NaN or a count beyond
        // int range is refused.
        if (!double_to_int(std::nearbyint(count), fSetup.sub_repeat)) return gcerr::NonIntegerValueForInteger;
        return gcerr::Ok;
    }
    if (match(u"endrepeat")) {
        fBlock.o_type = O_endrepeat;
        return gcerr::Ok;
    }
    // While a body is recorded, other keywords are left to the following items.
    if (fSetup.defining_sub == 1) {
        fBlock.o_type = O_none;
        return gcerr::Ok;
    }
    if (match(u"call")) {
        fBlock.o_type = O_call;
        // A call resets the repeat count to 1 and zeroes every argument. It then reads up to 30
        // bracketed arguments until a character other than '[' appears, so o100call[1][2] leaves
        // params[0]=1, params[1]=2 and the rest 0.
        fSetup.sub_repeat = 1;
        fBlock.params.fill(0.0);
        for (int i = 0; i < kMaxCallArguments && peek() == u'['; ++i) {
            if (int rc = read_real_expression(fBlock.params[i]); rc != gcerr::Ok) return rc;
        }
        return gcerr::Ok;
    }
    struct Keyword {
        std::u16string_view text;
        OWordType type;
        bool hasTest;
    };
    static constexpr Keyword kKeywords[] = {
        {u"do", O_do, false},         {u"while", O_while, true},        {u"if", O_if, true},
        {u"elseif", O_elseif, true},  {u"else", O_else, false},         {u"endif", O_endif, false},
        {u"break", O_break, false},   {u"continue", O_continue, false}, {u"endwhile", O_endwhile, false},
        {u"return", O_return, false},
    };
    // Keywords are tried in table order, with elseif ahead of else. While, if and elseif then read
    // their bracketed test into fSetup.test_value.
    for (const Keyword& k : kKeywords) {
        if (!match(k.text)) continue;
        fBlock.o_type = k.type;
        if (k.hasTest) return read_bracketed(fSetup.test_value);
        return gcerr::Ok;
    }
    return gcerr::UnknownCommandInOCall;
}

} // namespace diz
