// Values of words: numbers, parameter references, expressions and unary
// functions, all evaluated while the line is read.
#include <charconv>
#include <cmath>

#include "diz/interp/interp_error_codes.h"
#include "diz/interp/item_reader.h"

namespace diz {

namespace {

bool is_digit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

} // namespace

bool double_to_int(double x, int& out) {
    // Both bounds are exact doubles; the test also refuses NaN.
    if (!(x >= -2147483648.0 && x <= 2147483647.0)) return false;
    out = static_cast<int>(x);
    return true;
}

int TItemReader::read_real_value(double& value) {
    if (at_end()) return gcerr::NoCharactersFoundInReadingRealValue;
    const char16_t c = peek();
    // The first character picks the form: '#<' is a named parameter, '#' a numbered one, '[' an
    // expression, and a lowercase letter a unary function. Anything else is read as a literal
    // number.
    if (c == u'#') {
        if (peek(1) == u'<') return read_named_reference(value);
        return read_numbered_reference(value);
    }
    if (c == u'[') return read_real_expression(value);
    if (c >= u'a' && c <= u'z') return read_unary(value);
    return read_real_number(value);
}

int TItemReader::read_integer_value(int& value, int outOfRangeCode) {
    double x = 0;
    if (int rc = read_real_value(x); rc != gcerr::Ok) return rc;
    const double f = std::floor(x);
    double whole = f;
    // Values within 0.0001 of a whole number count as that number: 2.99995 becomes 3 and 3.00005
    // becomes 3, while 2.5 is refused.
    if (x - f > 0.9999) {
        whole = std::ceil(x);
    } else if (x - f > 0.0001) {
        return gcerr::NonIntegerValueForInteger;
    }
    // The caller chooses the error code for a whole value outside int range.
    if (!double_to_int(whole, value)) return outOfRangeCode;
    return gcerr::Ok;
}

// Sign, digits and at most one "."; always "." whatever the locale says.
int TItemReader::read_real_number(double& value) {
    char text[kLineBufferLength + 1];
    std::size_t n = 0;
    const char16_t first = peek();
    if (first == u'+') {
        ++fPos;
    } else if (first == u'-') {
        text[n++] = '-';
        ++fPos;
    } else if (first != u'.' && !is_digit(first)) {
        return gcerr::BadNumberFormat;
    }
    bool point = false;
    bool digits = false;
    // Digits and the first '.' are copied. A second '.' or any other character ends the number and
    // stays under the cursor, so 1.2.3 reads as 1.2.
    while (!at_end() && n < kLineBufferLength) {
        const char16_t c = peek();
        if (is_digit(c)) {
            digits = true;
        } else if (c == u'.' && !point) {
            point = true;
        } else {
            break;
        }
        text[n++] = static_cast<char>(c);
        ++fPos;
    }
    // A lone sign or a lone '.' has no digits and is refused.
    if (!digits) return gcerr::NoDigitsFoundWhereRealNumberShouldBe;
    double parsed = 0;
    const auto result = std::from_chars(text, text + n, parsed);
    value = (result.ec == std::errc()) ? parsed : 0.0;
    return gcerr::Ok;
}

int TItemReader::read_numbered_reference(double& value) {
    ++fPos; // "#"
    int number = 0;
    // The number is itself a value, so #[1+2] or ##2 picks the parameter indirectly.
    if (int rc = read_integer_value(number, gcerr::ParameterNumberOutOfRange); rc != gcerr::Ok) return rc;
    if (number < 0 || number > kLastNumberedParameter) return gcerr::ParameterNumberOutOfRange;
    value = fParameters.parameters[number].Value;
    return gcerr::Ok;
}

bool TItemReader::read_parameter_name(std::u16string_view& name) {
    fPos += 2; // "#<"
    const std::size_t close = fLine.find(u'>', fPos);
    // Without a closing '>', the cursor moves to the end of the line, so nothing more is read from
    // it.
    if (close == std::u16string_view::npos) {
        fPos = fLine.size();
        return false;
    }
    // The name is taken exactly as it stands between the brackets, with no trimming here.
    name = fLine.substr(fPos, close - fPos);
    fPos = close + 1;
    return true;
}

int TItemReader::read_named_reference(double& value) {
    std::u16string_view name;
    if (!read_parameter_name(name)) return gcerr::UserDefinedParameterNotFound;
    const int slot = fParameters.find_named(name);
    if (slot < 0) return gcerr::UserDefinedParameterNotFound;
    value = fParameters.parameters[slot].Value;
    return gcerr::Ok;
}

} // namespace diz
