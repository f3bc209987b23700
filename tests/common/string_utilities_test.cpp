/*
 * Pins down the number-text helpers under both a comma and a dot locale separator, the locale-free
 * dot formatting, the keystroke filters for edit fields, and the search, split and tidy routines.
 * Each test sets the locale separator with a SeparatorScope that lasts for its own block, so one
 * case table runs once per separator and holds the expectations for both side by side. A key
 * filter is judged only by whether it leaves the key as it was or clears it to a null QChar.
 */
#include "QStringPrinter.h"
#include "SeparatorScope.h"
#include "common/core/StringUtilities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

// One input text with its expected normalized form under each separator and one parsed value,
// since the parse result is checked to be the same in both runs.
struct NumberCase {
    const char* text;
    const char* underComma; // NormalizeNumberText with "," as locale separator
    const char* underDot;
    double value; // StrToFloatNormalized, NaN: conversion error
};

// NaN marks a case that must throw EConvertError; it is tested with std::isnan because NaN never
// compares equal, even to itself.
const double Fails = std::numeric_limits<double>::quiet_NaN();

TEST(NumberTexts, NormalizeAndParseUnderBothSeparators) {
    // The table expects each of '.', ';', ':', '`', '\'' and ',' to become the locale separator,
    // blanks to be trimmed and a bare leading separator to gain a 0, so " .5 " turns into "0,5"
    // under a comma.
    const NumberCase cases[] = {
        {" .5 ", "0,5", "0.5", 0.5},
        {"12;7", "12,7", "12.7", 12.7},
        {"5.", "5,", "5.", 5.0},
        {"-3:25", "-3,25", "-3.25", -3.25},
        {"1`5", "1,5", "1.5", 1.5},
        {"1'5", "1,5", "1.5", 1.5},
        {"2,5", "2,5", "2.5", 2.5},
        {"42", "42", "42", 42.0},
        {"   ", "D", "D", Fails},                 // default "D" is no number
        {"1,234.5", "1,234.5", "1.234.5", Fails}, // only the first separator converts
        {"x1.5", "x1,5", "x1.5", Fails},          // letters are skipped while scanning
    };
    for (const auto& c : cases) {
        for (QChar sep : {QChar(u','), QChar(u'.')}) {
            SeparatorScope scope(sep);
            const QString expected = sep == u',' ? c.underComma : c.underDot;
            // The same text runs under both separators, so the streamed text and separator tell
            // which run failed.
            EXPECT_EQ(NormalizeNumberText(c.text, "D"), expected) << c.text << " sep " << char(sep.unicode());
            if (std::isnan(c.value)) {
                // StrToFloatNormalized gets the same "D" default, so blank input normalizes to "D"
                // and then fails to parse instead of giving a number.
                EXPECT_THROW(StrToFloatNormalized(c.text, "D"), EConvertError) << c.text;
            } else {
                EXPECT_DOUBLE_EQ(StrToFloatNormalized(c.text, "D"), c.value) << c.text;
            }
        }
    }
}

// The dot formatters write '.' under either separator: FloatToDotText with four rounded decimals
// (-0.12345 gives -0.1235), FloatToGeneralDotText with trailing zeros dropped and negative zero
// shown as "0".
TEST(NumberTexts, DotAndGeneralTextsIgnoreTheLocale) {
    for (QChar sep : {QChar(u','), QChar(u'.')}) {
        SeparatorScope scope(sep);
        EXPECT_EQ(FloatToDotText(1.5), "1.5000");
        EXPECT_EQ(FloatToDotText(-0.12345), "-0.1235");
        // The general form keeps fifteen significant digits, so the float error in this product
        // shows as 3047.99999999671 instead of rounding up to 3048.
        EXPECT_EQ(FloatToGeneralDotText(120 * 25.39999999997257), "3047.99999999671");
        EXPECT_EQ(FloatToGeneralDotText(15.0), "15");
        EXPECT_EQ(FloatToGeneralDotText(0.5), "0.5");
        EXPECT_EQ(FloatToGeneralDotText(0.00001), "0.00001");
        EXPECT_EQ(FloatToGeneralDotText(-0.0), "0");
    }
    // FloatToLocaleText takes the decimal count, so 1.5 with 3 decimals under a comma gives
    // "1,500".
    SeparatorScope comma(u',');
    EXPECT_EQ(FloatToLocaleText(1.5, 3), "1,500");
}

// One keystroke into an edit field: current text, its selected part, cursor index, the key, and
// whether the filter lets it through.
struct KeyCase {
    const char* text;
    const char* selected;
    int cursor;
    char16_t key;
    bool passes;
};

// Under a comma the signed filter passes digits, one separator (a selected separator does not
// count, as typing replaces it), a minus at cursor 0 of text without one and also after "7" but
// not inside "12", and backspace, return and delete; a dot and letters are cleared.
TEST(KeyFilters, SignedNumberKey) {
    SeparatorScope scope(u',');
    const KeyCase cases[] = {
        {"12", "", 2, u'5', true},   {"12", "", 2, u',', true},
        {"12,", "", 3, u',', false}, // separator as last character still counts
        {"1,5", ",", 1, u',', true}, // selection will be replaced
        {"", "", 0, u'-', true},     {"7", "", 1, u'-', true},
        {"12", "", 1, u'-', false},  {"12", "", 0, u'-', true},
        {"-12", "", 0, u'-', false}, {"12", "", 0, u'.', false}, // not the locale separator
        {"12", "", 0, u'a', false},  {"12", "", 0, u'\b', true},
        {"12", "", 0, u'\r', true},  {"12", "", 0, u'\x7f', true},
    };
    for (const auto& c : cases) {
        QChar key(c.key);
        FilterSignedNumberKey(c.text, c.selected, c.cursor, key);
        // A rejected key comes back null; the second check makes sure the filter never swaps in
        // some other character.
        EXPECT_EQ(key == QChar(c.key), c.passes) << c.text << " key " << int(c.key);
        EXPECT_TRUE(key == QChar(c.key) || key.isNull());
    }
    // The unsigned filter takes no cursor and refuses a minus even in empty text, yet still
    // accepts a separator that replaces the selected one.
    QChar minus(u'-');
    FilterUnsignedNumberKey("", "", minus);
    EXPECT_TRUE(minus.isNull());
    QChar sep(u',');
    FilterUnsignedNumberKey("1,5", ",", sep);
    EXPECT_EQ(sep, u',');
}

// FilterDigitKey passes digits and control keys and clears '/' and ':', which sit just outside '0'
// to '9' in ASCII, so both range edges are hit. FilterLetterKey upper-cases 'x', refuses a fourth
// letter after "ABC" while letting backspace through there, and rejects a digit.
TEST(KeyFilters, DigitAndLetterKeys) {
    for (char16_t k : {u'0', u'9', u'\r', u'\b', u'\x7f'}) {
        QChar key(k);
        FilterDigitKey("", key);
        EXPECT_EQ(key, QChar(k));
    }
    for (char16_t k : {u' ', u'/', u':', u'a', u'.'}) {
        QChar key(k);
        FilterDigitKey("", key);
        EXPECT_TRUE(key.isNull()) << int(k);
    }
    QChar lower(u'x');
    FilterLetterKey("AB", lower);
    EXPECT_EQ(lower, u'X');
    QChar fourth(u'D');
    FilterLetterKey("ABC", fourth);
    EXPECT_TRUE(fourth.isNull());
    QChar back(u'\b');
    FilterLetterKey("ABC", back);
    EXPECT_EQ(back, u'\b');
    QChar digit(u'1');
    FilterLetterKey("", digit);
    EXPECT_TRUE(digit.isNull());
}

// ExtractNumberAfter returns the key with its number, upper-cased; for "F" it cuts a fraction off
// a feed of 1 or more, also in the line, but keeps fractions below 1, so a feed never turns into
// F0. The line rewrite matches the key case-sensitively and touches only the word found, while the
// "S" case keeps its fraction.
TEST(TextSearch, ExtractNumberAfterAndTheFeedWord) {
    struct Case {
        const char* line;
        const char* key;
        const char* result;
        const char* lineAfter;
    } cases[] = {
        {"G1 X1 F50.5", "F", "F50", "G1 X1 F50"},
        {"G1 X1 f50.5", "F", "F50", "G1 X1 f50.5"},              // replacement is case-sensitive
        {"G1 F0.5 X1", "F", "F0.5", "G1 F0.5 X1"},               // never F0
        {"G1 F.5", "F", "F.5", "G1 F.5"},                        //
        {"G1 F5.5 (was F5.55)", "F", "F5", "G1 F5 (was F5.55)"}, // only the word found
        {"G20 S1200.5", "S", "S1200.5", "G20 S1200.5"},          // other keys keep fractions
        {"G20 X1", "G20", "G20", "G20 X1"},
        {"X1", "F", "", "X1"},
    };
    for (const auto& c : cases) {
        QString line = c.line;
        EXPECT_EQ(ExtractNumberAfter(line, c.key), c.result) << c.line;
        EXPECT_EQ(line, c.lineAfter) << c.line;
    }
}

// In the true call ExtractBetween returns the text strictly between the markers; the false call
// matches "mpos:" without regard to case and keeps the marker. An empty end marker runs to the
// end, and a missing start gives "".
TEST(TextSearch, Extraction) {
    const QString report = "<Idle,MPos:1.0000,2.0000,-0.5000,0.0000,0>\r\nok";
    EXPECT_EQ(ExtractBetween(report, "MPos:", ">", true), "1.0000,2.0000,-0.5000,0.0000,0");
    EXPECT_EQ(ExtractBetween(report, "mpos:", ">", false), "MPos:1.0000,2.0000,-0.5000,0.0000,0");
    EXPECT_EQ(ExtractBetween("a=b", "a=", "", true), "b");
    EXPECT_EQ(ExtractBetween("abc", "x", ">", true), "");
    // A CR LF pair becomes one <CRLF> tag, while a lone CR or LF gets its own tag.
    EXPECT_EQ(ShowLineEnds("ok\r\nerror\r\n\r"), "ok<CRLF>error<CRLF><CR>");
    EXPECT_EQ(ShowLineEnds("\n"), "<LF>");
    EXPECT_EQ(CopyUntilChar("#sn= 1A2B \r\nok", 5, u'\r'), "1A2B");
    EXPECT_EQ(CopyTrimmed("  abc def", 1, 0), "abc def");
    // Start positions are 1-based and a count past the end is cut short, so 3 and 99 on "abcdef"
    // give "cdef"; a count of 0 takes the rest.
    EXPECT_EQ(CopyTrimmed("abcdef", 3, 99), "cdef");
    EXPECT_EQ(CopyFromKey("xx tp=0 ok", "TP=", 4), "tp=0");
    EXPECT_EQ(CopyFromKey("xx", "tp=", 4), "");
    // LastPosText ignores case and returns a 1-based position, 0 for not found: the last "ok" in
    // "ok ok ok" starts at 7, and an offset of 3 in "ok abc" skips the only match.
    EXPECT_EQ(LastPosText("ok ok ok", "OK", 0), 7);
    EXPECT_EQ(LastPosText("ok ok ok", "error", 0), 0);
    EXPECT_EQ(LastPosText("ok abc", "ok", 3), 0);
}

// Mode 1 trims the pieces and drops empty ones. Mode 0 trims but keeps an inner or leading empty
// piece and drops the one after a trailing separator. All-blank text gives an empty list.
TEST(TextSearch, SplitStringModes) {
    EXPECT_EQ(SplitString(" a , b ,, c ,", ",", 1), (QStringList{"a", "b", "c"}));
    EXPECT_EQ(SplitString(" a , b ,, c ,", ",", 0), (QStringList{"a", "b", "", "c"}));
    EXPECT_EQ(SplitString(",a", ",", 0), (QStringList{"", "a"}));
    EXPECT_TRUE(SplitString("   ", ",", 0).isEmpty());
    EXPECT_EQ(SplitString("abc", ",", 1), (QStringList{"abc"}));
}

// UpCaseAsciiChar leaves é alone. CapitalizeSentences is expected to capitalize the start and the
// words after ". " and after "2 ", but not after a plain word. TidyStringList trims items, folds a
// run of empty ones into one and drops a trailing empty item.
TEST(TextRoutines, CaseAndTidying) {
    QChar c(u'q');
    UpCaseAsciiChar(c);
    EXPECT_EQ(c, u'Q');
    QChar e(u'\u00e9');
    UpCaseAsciiChar(e);
    EXPECT_EQ(e, u'\u00e9');
    EXPECT_EQ(CapitalizeWords("  hello big\tworld "), "Hello Big\tWorld");
    EXPECT_EQ(CapitalizeSentences("first one. second x 2 third"), "First one. Second x 2 Third");
    QStringList list{"  a ", "", "", " b", ""};
    TidyStringList(list);
    EXPECT_EQ(list, (QStringList{"a", "", "b"}));
    TAxisValues v{1, 2, 3, 4};
    EXPECT_EQ(ClearAxisValues(v), (TAxisValues{0, 0, 0, 0}));
    EXPECT_TRUE(IntToBool(-1));
    EXPECT_FALSE(IntToBool(0));
}

} // namespace
