/*
 * Checks the interpreter's error-text table through two lookups. interp_error_table_entry gives
 * the raw row for any code. interp_error_text gives the user-facing text only for codes 3 through
 * 230, and an empty string for every other code. The tests pin the table size, the exact spelling
 * of chosen messages, and which messages carry a leading or trailing blank, so any edit to the
 * table shows up here.
 */
#include <gtest/gtest.h>

#include "diz/interp/interp_error_codes.h"
#include "diz/interp/interp_error_texts.h"

namespace diz::test {
namespace {

// Counting non-empty rows over codes 0..299 gives 231, so the table holds rows 0 to 230. Rows 0–2
// all read "No error", yet interp_error_text hides them, so the first visible code is 3 and the
// last is 230.
TEST(ErrorTexts, TableHas231EntriesAndLookupCovers3To230) {
    int entries = 0;
    for (int code = 0; code < 300; ++code)
        entries += !interp_error_table_entry(code).empty();
    EXPECT_EQ(entries, 231);
    for (int code : {0, 1, 2}) {
        EXPECT_EQ(interp_error_table_entry(code), u"No error");
        EXPECT_EQ(interp_error_text(code), u"");
    }
    EXPECT_EQ(interp_error_text(3), u"No error");
    EXPECT_EQ(interp_error_text(230), u"The End");
    for (int code : {-1, 231, 100000})
        EXPECT_EQ(interp_error_text(code), u"") << code;
}

TEST(ErrorTexts, SpotChecks) {
    EXPECT_EQ(interp_error_text(gcerr::AttemptToDivideByZero), u"Attempt to divide by zero");
    // Texts are checked as they stand, including the leading blank on 67 and the repeated m63 in
    // 140.
    EXPECT_EQ(interp_error_text(67), u" Concave corner with cutter radius comp");
    EXPECT_EQ(interp_error_text(140),
              u"P word with no g4 g10 g14 g15.7 g33 g65 g82 g86 g88 g89 m10 m63 m63 m64 m65");
    EXPECT_EQ(interp_error_text(201), u"% Missing from O Sub Call");
    EXPECT_EQ(interp_error_text(222), u"User defined Parameter not found.");
    EXPECT_EQ(interp_error_text(223), u"User defined Parameter not available.");
    EXPECT_EQ(interp_error_text(95), u"L word with no canned cycle, g10, or M66");
}

// Walks every visible code. Exactly the 14 listed codes end in a blank, only 67 starts with one,
// and no text holds two blanks in a row. text.back() and text.front() rely on every code from 3 to
// 230 having a non-empty text.
TEST(ErrorTexts, BlanksAtTheEnds) {
    const int trailing[] = {30, 47, 51, 55, 66, 74, 82, 91, 106, 111, 116, 126, 174, 183};
    int found = 0;
    for (int code = 3; code <= 230; ++code) {
        const std::u16string_view text = interp_error_text(code);
        const bool endsBlank = text.back() == u' ';
        const bool listed = std::find(std::begin(trailing), std::end(trailing), code) != std::end(trailing);
        EXPECT_EQ(endsBlank, listed) << code;
        EXPECT_EQ(text.front() == u' ', code == 67) << code;
        EXPECT_EQ(text.find(u"  "), std::u16string_view::npos) << code;
        found += endsBlank;
    }
    EXPECT_EQ(found, 14);
    EXPECT_EQ(interp_error_text(66), u"Command too long ");
    EXPECT_EQ(interp_error_text(174), u"Unknown m code used ");
}

} // namespace
} // namespace diz::test
