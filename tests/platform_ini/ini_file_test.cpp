// The INI file class: names, values, defaults, numbers, order and line ends.
#include <gtest/gtest.h>

#include <clocale>
#include <filesystem>
#include <fstream>
#include <locale>
#include <unistd.h>

#include "ini/ini_file.h"

using platform::IniFile;

namespace {

// The value is all the text after the first '=', with the spaces around it trimmed, as in "a=b=c".
// An empty value stays empty and does not fall back to the default, and a line that starts with
// ';' defines no key.
TEST(IniFile, NamesAreCaseInsensitiveAndValueIsTextAfterFirstEquals) {
    IniFile ini;
    ini.parse("[Machine]\nName = a=b=c \nEmpty=\n; Comment=1\n[Other]\nName=o\n");
    EXPECT_TRUE(ini.hasSection("MACHINE"));
    EXPECT_TRUE(ini.hasKey("machine", "NAME"));
    EXPECT_EQ(ini.readString("MACHINE", "name", "?"), "a=b=c");
    EXPECT_EQ(ini.readString("machine", "Empty", "?"), "");
    EXPECT_EQ(ini.readString("machine", "; Comment", "?"), "?");
    EXPECT_EQ(ini.readString("other", "name", "?"), "o");
    EXPECT_EQ(ini.readString("missing", "name", "dflt"), "dflt");
    EXPECT_EQ(ini.readString("machine", "missing", "dflt"), "dflt");
}

TEST(IniFile, NumbersWithDefaults) {
    IniFile ini;
    ini.parse("[S]\ni=42\nneg=-7\nplus=+3\nbad=4x\nd=2.5\ne=1e3\ncomma=2,5\nbig=99999999999\nnan=nan\n");
    struct IntCase {
        const char* key;
        long long expected;
    };
    // An integer may carry a sign, and a value beyond 32 bits is kept. Trailing text, a decimal
    // value and a missing key all give the default.
    for (const IntCase& c : {IntCase{"i", 42}, IntCase{"neg", -7}, IntCase{"plus", 3}, IntCase{"bad", -1},
                             IntCase{"d", -1}, IntCase{"big", 99999999999LL}, IntCase{"none", -1}})
        EXPECT_EQ(ini.readInteger("S", c.key, -1), c.expected) << c.key;
    struct DoubleCase {
        const char* key;
        double expected;
    };
    // A double accepts an exponent and plain integer text. A decimal comma and "nan" give the
    // default.
    for (const DoubleCase& c : {DoubleCase{"d", 2.5}, DoubleCase{"e", 1000}, DoubleCase{"i", 42},
                                DoubleCase{"comma", -1}, DoubleCase{"nan", -1}, DoubleCase{"none", -1}})
        EXPECT_EQ(ini.readDouble("S", c.key, -1), c.expected) << c.key;
}

// Installed as the global locale to check that reading and writing do not take their decimal point
// from it.
struct DecimalComma : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
};

TEST(IniFile, NumbersIgnoreTheLocale) {
    // A global locale with a decimal comma must change neither reading nor
    // writing; the C locale is switched too where such a locale is installed.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new DecimalComma));
    // Both locales are put back before any assertion runs, so a failed check cannot leave the
    // locale changed for later tests.
    const std::string savedC = std::setlocale(LC_ALL, nullptr);
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) std::setlocale(LC_ALL, "fr_FR.UTF-8");
    IniFile ini;
    ini.writeDouble("S", "v", 0.1);
    ini.writeDouble("S", "w", -1234.5);
    const std::string v = ini.readString("S", "v", "");
    const std::string w = ini.readString("S", "w", "");
    IniFile again;
    again.parse(ini.text());
    const double back = again.readDouble("S", "v", 0);
    std::setlocale(LC_ALL, savedC.c_str());
    std::locale::global(previous);
    EXPECT_EQ(v, "0.1");
    EXPECT_EQ(w, "-1234.5");
    EXPECT_EQ(back, 0.1);
}

TEST(IniFile, WrittenDoublesReadBackExactly) {
    IniFile ini;
    // Each value, from a repeating fraction to a very small magnitude and negative zero, must
    // compare equal after being written as text and parsed again.
    for (double v : {1.0 / 3, 25.39999999997257, 1e-300, -0.0, 123456789.125}) {
        ini.writeDouble("S", "v", v);
        IniFile again;
        again.parse(ini.text());
        EXPECT_EQ(again.readDouble("S", "v", 7), v);
    }
}

TEST(IniFile, OrderIsKeptAndNewKeysGoToTheEndOfTheirSection) {
    IniFile ini;
    ini.parse("; header\n[B]\nz=1\na=2\n\n[A]\nk=3\n");
    ini.writeString("b", "m", "new");
    ini.writeString("B", "Z", "changed");
    ini.writeString("C", "x", "y");
    // Rewriting "Z" keeps the stored spelling "z" and its place. The new key goes after the last
    // key of its section, before the blank line, and the new section goes at the end.
    EXPECT_EQ(ini.text(), "; header\n[B]\nz=changed\na=2\nm=new\n\n[A]\nk=3\n[C]\nx=y\n");
    EXPECT_EQ(ini.sections(), (std::vector<std::string>{"B", "A", "C"}));
    EXPECT_EQ(ini.keys("B"), (std::vector<std::string>{"z", "a", "m"}));
}

TEST(IniFile, ValuesCannotInjectLines) {
    IniFile ini;
    // The embedded CR and LF must not start new lines, so the parsed text holds section S alone.
    ini.writeString("S", "k", "a\r\n[Evil]\nx=1");
    IniFile again;
    again.parse(ini.text());
    EXPECT_FALSE(again.hasSection("Evil"));
    EXPECT_EQ(again.sections().size(), 1u);
}

TEST(IniFile, CrLfAndMissingFinalLineEnd) {
    IniFile ini;
    // CR before LF is stripped from values, and a last line with no line end is still read.
    ini.parse("[S]\r\nk=v\r\nlast=1");
    EXPECT_EQ(ini.readString("S", "k", ""), "v");
    EXPECT_EQ(ini.readInteger("S", "last", 0), 1);
}

TEST(IniFile, EraseKeysAndSections) {
    IniFile ini;
    ini.parse("[S]\na=1\nb=2\n[T]\nc=3\n");
    ini.eraseKey("s", "A");
    ini.eraseSection("t");
    // Erasing matches names without regard to case, just as reading does.
    EXPECT_EQ(ini.text(), "[S]\nb=2\n");
}

TEST(IniFile, LoadAndSave) {
    const auto path =
        std::filesystem::temp_directory_path() / ("ini_test_" + std::to_string(::getpid()) + ".ini");
    IniFile missing;
    // Loading fails both for a file that does not exist and for a path that is a directory.
    EXPECT_FALSE(missing.load(path));
    EXPECT_FALSE(missing.load(std::filesystem::temp_directory_path()));
    IniFile ini;
    ini.writeInteger("Values", "Count", 12);
    ini.writeBool("Values", "On", true);
    ASSERT_TRUE(ini.save(path));
    IniFile back;
    ASSERT_TRUE(back.load(path));
    EXPECT_EQ(back.readInteger("values", "count", 0), 12);
    EXPECT_TRUE(back.readBool("values", "on", false));
    std::filesystem::remove(path);
    // Saving into a directory that does not exist returns false instead of throwing.
    EXPECT_FALSE(ini.save(std::filesystem::path("/nonexistent-dir/x.ini")));
}

} // namespace
