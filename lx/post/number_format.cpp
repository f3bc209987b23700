/*
 * Formats one number through a printf-style form that is checked first. scan accepts a form with
 * at most one conversion, plus any number of "%%". That conversion is made of flags, a width and a
 * precision of at most two digits each, and one of the letters d i u f F e E g G. FormatNumber
 * prints the value with that conversion alone, puts '.' in place of the locale's decimal separator
 * and joins the result with the literal text around it.
 */
#include "lx/post/number_format.h"

#include <cctype>
#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace lx {
namespace {

struct Conversion {
    size_t start = 0; // position of '%'
    size_t end = 0;   // one past the conversion letter
    char letter = 0;
};

// Finds the one conversion of form; false when the form is unsafe.
bool scan(const std::string& form, std::optional<Conversion>& found) {
    found.reset();
    for (size_t i = 0; i < form.size(); ++i) {
        if (form[i] != '%') continue;
        if (i + 1 < form.size() && form[i + 1] == '%') {
            ++i;
            continue;
        }
        // A second conversion fails the form, so snprintf never reads more arguments than the one
        // passed.
        if (found) return false;
        Conversion c;
        c.start = i++;
        while (i < form.size() && std::strchr("-+ #0", form[i]))
            ++i;
        auto digits = [&]() {
            const size_t from = i;
            while (i < form.size() && std::isdigit(static_cast<unsigned char>(form[i])))
                ++i;
            return i - from <= 2; // below 100
        };
        if (!digits()) return false;
        if (i < form.size() && form[i] == '.') {
            ++i;
            if (!digits()) return false;
        }
        // Length modifiers such as "l" are not accepted, and a lone '%' at the end fails here.
        if (i >= form.size() || !std::strchr("diufFeEgG", form[i])) return false;
        c.letter = form[i];
        c.end = i + 1;
        found = c;
    }
    return true;
}

} // namespace

bool IsSafeNumberFormat(const std::string& form) {
    std::optional<Conversion> conversion;
    return scan(form, conversion);
}

std::optional<std::string> FormatNumber(const std::string& form, double value) {
    std::optional<Conversion> conversion;
    if (!scan(form, conversion)) return std::nullopt;

    auto literal = [](const std::string& part) {
        std::string text;
        for (size_t i = 0; i < part.size(); ++i) {
            text += part[i];
            if (part[i] == '%') ++i; // "%%" is the only escape outside the conversion
        }
        return text;
    };
    // A form with no conversion becomes its own text with each "%%" turned to "%".
    if (!conversion) return literal(form);

    std::string conversionText = form.substr(conversion->start, conversion->end - conversion->start);
    // The two-digit limits bound the output: the largest double under %f with 99 decimals takes
    // 309 digits, a sign, a point and 99 decimals, 410 characters.
    char buffer[512];
    int written = 0;
    if (std::strchr("diu", conversion->letter)) {
        // nearbyint rounds in the current mode, which by default rounds halves to even, so 2.5
        // gives 2.
        double rounded = std::nearbyint(value);
        if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) rounded = 0; // NaN and out-of-range values
        // The letter is swapped for "lld" to match the long long passed, so "%5d" becomes "%5lld".
        conversionText = conversionText.substr(0, conversionText.size() - 1) + "lld";
        written =
            std::snprintf(buffer, sizeof buffer, conversionText.c_str(), static_cast<long long>(rounded));
    } else {
        written = std::snprintf(buffer, sizeof buffer, conversionText.c_str(), value);
    }
    if (written < 0) return std::nullopt;
    // The length is capped at the buffer less its terminator, because snprintf reports the full
    // length even when it truncates.
    std::string number(buffer, std::min<size_t>(static_cast<size_t>(written), sizeof buffer - 1));

    // printf follows LC_NUMERIC, which a Qt program sets from the user's locale.
    const char* point = std::localeconv()->decimal_point;
    if (point && *point && std::strcmp(point, ".") != 0) {
        const std::string sep(point);
        // Only the first separator is replaced; "1,50" under a comma locale becomes "1.50".
        if (const auto at = number.find(sep); at != std::string::npos) number.replace(at, sep.size(), ".");
    }
    // "X%.3f;" with 12.3456 gives "X12.346;".
    return literal(form.substr(0, conversion->start)) + number + literal(form.substr(conversion->end));
}

} // namespace lx
