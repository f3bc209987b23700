#include "lx/post/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>

using lx::FormatNumber;
using lx::IsSafeNumberFormat;

TEST(NumberFormat, FormatsTheTokenFormsOfAPostDefinition) {
    struct Case {
        const char* form;
        double value;
        const char* text;
    };
    const Case cases[] = {
        {"%1.4f", 1.23456, "1.2346"},
        {"%1.4f", -0.5, "-0.5000"},
        {"%.4d", 12, "0012"},
        {"%.4d", 2.5, "0002"},
        {"%.4d", 3.5, "0004"},
        {"%1.0f", 7, "7"},
        {"%1.2f", 100, "100.00"},
        {" ", 3, " "},
        {"", 3, ""},
        {"X%+.1f%%", 2, "X+2.0%"},
        {"%5i", 42, "   42"},
        {"%.4d", NAN, "0000"},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(IsSafeNumberFormat(c.form)) << c.form;
        EXPECT_EQ(FormatNumber(c.form, c.value).value_or("<unsafe>"), c.text) << c.form;
    }
}

TEST(NumberFormat, RefusesFormsPrintfWouldMisuse) {
    for (const char* form :
         {"%s", "%n", "%1.4f%1.4f", "%*d", "%ld", "%p", "%c", "%100f", "%.100f", "%", "abc%"}) {
        EXPECT_FALSE(IsSafeNumberFormat(form)) << form;
        EXPECT_FALSE(FormatNumber(form, 1.0).has_value()) << form;
    }
}

TEST(NumberFormat, AlwaysWritesADotWhateverTheLocale) {
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "C.UTF-8"})
        if (std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",") {
            switched = true;
            break;
        }
    const auto text = FormatNumber("X%1.4f,", 1.5);
    std::setlocale(LC_NUMERIC, before.c_str());
    EXPECT_EQ(text.value_or(""), "X1.5000,");
    if (!switched) GTEST_SKIP() << "no locale with a decimal comma installed";
}
