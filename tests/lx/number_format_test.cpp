/*
 * Checks lx::FormatNumber and IsSafeNumberFormat together. Forms judged safe must format to an
 * exact text, forms judged unsafe must give no value from either function, and a decimal-comma
 * locale must not change the dot in the output. The locale test changes the process-wide
 * LC_NUMERIC, possibly after compiling a locale with localedef. It restores that setting and
 * removes its folder before asserting anything.
 */
#include "lx/post/number_format.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using lx::FormatNumber;
using lx::IsSafeNumberFormat;

TEST(NumberFormat, FormatsTheTokenFormsOfAPostDefinition) {
    struct Case {
        const char* form;
        double value;
        const char* text;
    };
    // In the %.4d rows the double is rounded before printing: 2.5 gives 0002 and 3.5 gives 0004,
    // so halves go to even, and NaN gives 0000. Empty and space-only forms come back unchanged,
    // and %% prints a single percent sign.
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
        // value_or turns a refused form into a visible mismatch instead of an exception from
        // reading an empty optional.
        EXPECT_EQ(FormatNumber(c.form, c.value).value_or("<unsafe>"), c.text) << c.form;
    }
}

TEST(NumberFormat, RefusesFormsPrintfWouldMisuse) {
    // The rejected forms cover string, pointer and char conversions, %n, a star width, a length
    // modifier, two conversions in one form, width or precision of 100, and a percent sign with no
    // conversion after it.
    for (const char* form :
         {"%s", "%n", "%1.4f%1.4f", "%*d", "%ld", "%p", "%c", "%100f", "%.100f", "%", "abc%"}) {
        EXPECT_FALSE(IsSafeNumberFormat(form)) << form;
        EXPECT_FALSE(FormatNumber(form, 1.0).has_value()) << form;
    }
}

namespace {

// setlocale returns null when the locale is unavailable; the && stops localeconv from being read
// in that case.
bool commaLocale(const char* name) {
    return std::setlocale(LC_NUMERIC, name) && std::string(std::localeconv()->decimal_point) == ",";
}

} // namespace

// printf follows the C library's LC_NUMERIC, so this needs a real locale
// with a decimal comma: an installed one (scripts/install-deps makes
// de_DE.UTF-8), else one compiled for this run into a folder of its own.
TEST(NumberFormat, AlwaysWritesADotWhateverTheLocale) {
    namespace fs = std::filesystem;
    // The name is copied because the C library may overwrite the buffer setlocale returns on a
    // later call.
    const std::string before = std::setlocale(LC_NUMERIC, nullptr);
    bool switched = false;
    for (const char* name : {"de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8", "fr_FR.utf8"})
        if ((switched = commaLocale(name))) break;
    // The process id in the folder name keeps parallel runs from sharing one locale folder.
    const fs::path dir = fs::temp_directory_path() / ("number_format_locale_" + std::to_string(getpid()));
    if (!switched) {
        fs::create_directories(dir);
        const std::string target = (dir / "de_DE.UTF-8").string();
        std::vector<char*> argv;
        std::string words[] = {"localedef", "-c", "-i", "de_DE", "-f", "UTF-8", target};
        for (std::string& w : words)
            argv.push_back(w.data());
        argv.push_back(nullptr);
        pid_t child = 0;
        int status = -1;
        // If the spawn fails, nothing waits, and the existence check below still decides whether
        // the compiled locale can be used.
        if (posix_spawnp(&child, "localedef", nullptr, nullptr, argv.data(), environ) == 0)
            waitpid(child, &status, 0);
        if (fs::exists(dir / "de_DE.UTF-8" / "LC_NUMERIC")) {
            // LOCPATH points the C library's locale lookup at the folder just filled, so the same
            // name now resolves to the compiled locale.
            setenv("LOCPATH", dir.c_str(), 1);
            switched = commaLocale("de_DE.UTF-8");
        }
    }
    // The number is formatted while the comma locale is active. The locale, LOCPATH and the folder
    // are then restored or removed before the assertions, so a failure cannot leave them behind.
    const auto text = FormatNumber("X%1.4f,", 1.5);
    std::setlocale(LC_NUMERIC, before.c_str());
    unsetenv("LOCPATH");
    std::error_code ignored;
    fs::remove_all(dir, ignored);
    ASSERT_TRUE(switched) << "no locale with a decimal comma could be had: run scripts/install-deps";
    // The trailing comma is literal text in the form; only the decimal separator inside 1.5000 has
    // to stay a dot.
    EXPECT_EQ(text.value_or(""), "X1.5000,");
}
