// G-code lines split into the tokens the editors colour.

#include "common/core/GCodeTokenizer.h"

#include "QStringPrinter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using K = TtkTokenKind;
using Expected = std::vector<std::pair<K, QString>>;

// Pairs each token's kind with the text that its start and length cut from the line, so a wrong
// span shows up as wrong text.
Expected Tokens(const QString& line) {
    Expected out;
    for (const TGCodeToken& t : TokenizeGCodeLine(line))
        out.emplace_back(t.kind, line.mid(t.start, t.length));
    return out;
}

// Prints kinds as their integer values for the failure message.
std::string Show(const Expected& tokens) {
    std::string s;
    for (const auto& [kind, text] : tokens)
        s += std::to_string(static_cast<int>(kind)) + ":'" + text.toStdString() + "' ";
    return s;
}

TEST(GCodeTokenizer, LinesSplitIntoTokens) {
    // An unclosed parenthesis runs to the end of the line. A leading slash makes the whole line a
    // comment, and a star opens a comment that the next closing parenthesis ends. A semicolon
    // starts no comment, so the letters after it are classed one by one. G1.8 splits after G1,
    // control characters count as space, a NUL character gets its own kind, and an empty line
    // gives no tokens.
    const std::pair<QString, Expected> cases[] = {
        {"N10 G01 X-1.5 F30.0",
         {{K::tkLineNo, "N10"},
          {K::tkSpace, " "},
          {K::tkGCode, "G01"},
          {K::tkSpace, " "},
          {K::tkAxis, "X"},
          {K::tkNumber, "-1.5"},
          {K::tkSpace, " "},
          {K::tkTSF, "F30.0"}}},
        {"(cut outline) G0", {{K::tkComment, "(cut outline)"}, {K::tkSpace, " "}, {K::tkGCode, "G0"}}},
        {"G1 (no end", {{K::tkGCode, "G1"}, {K::tkSpace, " "}, {K::tkComment, "(no end"}}},
        {"M3 S12000", {{K::tkMCode, "M3"}, {K::tkSpace, " "}, {K::tkTSF, "S12000"}}},
        {"#1=5", {{K::tkUnknown, "#"}, {K::tkNumber, "1"}, {K::tkUnknown, "="}, {K::tkNumber, "5"}}},
        {"O100", {{K::tkUnknown, "O"}, {K::tkNumber, "100"}}},
        {"G1.8", {{K::tkGCode, "G1"}, {K::tkNumber, ".8"}}},
        {"g0 x1 m5 n2 t1,5",
         {{K::tkGCode, "g0"},
          {K::tkSpace, " "},
          {K::tkAxis, "x"},
          {K::tkNumber, "1"},
          {K::tkSpace, " "},
          {K::tkMCode, "m5"},
          {K::tkSpace, " "},
          {K::tkLineNo, "n2"},
          {K::tkSpace, " "},
          {K::tkTSF, "t1,5"}}},
        {"; note",
         {{K::tkUnknown, ";"},
          {K::tkSpace, " "},
          {K::tkLineNo, "n"},
          {K::tkUnknown, "o"},
          {K::tkTSF, "t"},
          {K::tkUnknown, "e"}}},
        {"/ skip G0", {{K::tkComment, "/ skip G0"}}},
        {"*x)y", {{K::tkComment, "*x)"}, {K::tkAxis, "y"}}},
        {"$1Fg", {{K::tkNumber, "$1F"}, {K::tkGCode, "g"}}},
        // A number stops before two points; the next one starts at the first.
        {"1e5..2", {{K::tkNumber, "1e5"}, {K::tkNumber, "..2"}}},
        {"0x1fz", {{K::tkNumber, "0x1f"}, {K::tkAxis, "z"}}},
        {QString("\t \x01X"), {{K::tkSpace, QString("\t \x01")}, {K::tkAxis, "X"}}},
        {QString("A\r\nB"), {{K::tkAxis, "A"}, {K::tkSpace, "\r\n"}, {K::tkAxis, "B"}}},
        {QString(QChar(0)) + "G", {{K::tkNull, QString(QChar(0))}, {K::tkGCode, "G"}}},
        {"[E]", {{K::tkUnknown, "["}, {K::tkUnknown, "E"}, {K::tkUnknown, "]"}}},
        {"", {}},
    };
    // Every case is checked even if one fails, and both token lists are printed.
    for (const auto& [line, expected] : cases) {
        const Expected got = Tokens(line);
        EXPECT_EQ(got, expected) << line.toStdString() << "\n got: " << Show(got)
                                 << "\n want: " << Show(expected);
    }
}

TEST(GCodeTokenizer, KeywordsAreCaseFoldedAndFound) {
    // Keywords are stored in lower case and listed in sorted order, so lookups ignore case.
    TGCodeWords words;
    words.SetKeyWords({"M30", "G0", "Feed"});
    EXPECT_TRUE(words.IsKeyword("g0"));
    EXPECT_TRUE(words.IsKeyword("FEED"));
    EXPECT_FALSE(words.IsKeyword("G1"));
    EXPECT_EQ(words.KeyWords(), QStringList({"feed", "g0", "m30"}));
    EXPECT_TRUE(TGCodeWords::IsIdentChar(u'_'));
    EXPECT_FALSE(TGCodeWords::IsIdentChar(u'.'));
    EXPECT_EQ(TGCodeWords::GetLanguageName(), "General");
}

} // namespace
