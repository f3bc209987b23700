// read_text: length limit, cleaning, block delete and end of file.
#include <gtest/gtest.h>

#include "diz/interp/interp_error_codes.h"
#include "reader_fixture.h"

namespace diz::test {
namespace {

// read_text lowers letters and drops blanks, tabs and the carriage return outside parentheses, but
// keeps comment text as written. raw keeps the untouched input, and lineLength counts the cleaned
// characters, 17 here.
TEST(LineCleaning, DropsBlanksAndLowersOutsideComments) {
    ReaderFixture f;
    ASSERT_EQ(f.read_text("G1 X1\tY2 (Keep Case)\r"), 0);
    EXPECT_EQ(std::u16string(f.line.data()), u"g1x1y2(Keep Case)");
    EXPECT_EQ(std::u16string(f.raw.data()), u"G1 X1\tY2 (Keep Case)\r");
    EXPECT_EQ(f.lineLength, 17);
}

// Every refused line leaves sequence_number at 0 and an empty cleaned line, so a failure is not
// counted as a read line. A newline anywhere but the very end is refused, even inside a comment.
TEST(LineCleaning, RefusesBadLines) {
    struct Bad {
        const char* line;
        int code;
    };
    const Bad cases[] = {
        {"G1 (a (b) c)", gcerr::NestedCommentFound},
        {"G1 (open", gcerr::UnclosedCommentFound},
        {"G1\nX1", gcerr::NullMissingAfterNewline},
        {"(a\nb)", gcerr::NullMissingAfterNewline},
    };
    for (const Bad& c : cases) {
        ReaderFixture f;
        EXPECT_EQ(f.read_text(c.line), c.code) << c.line;
        EXPECT_EQ(f.setup.sequence_number, 0) << c.line;
        EXPECT_EQ(f.line[0], u'\0') << c.line;
    }
}

// A single line feed at the very end is dropped rather than refused.
TEST(LineCleaning, TrailingLineFeedIsDropped) {
    ReaderFixture f;
    ASSERT_EQ(f.read_text("G0 X1\n"), 0);
    EXPECT_EQ(std::u16string(f.line.data()), u"g0x1");
}

// The limit applies to the raw input: 256 blanks fail even though they clean to nothing. 255
// characters pass; "G1 X" plus 251 ones cleans to "g1x" plus 251 digits, 254 characters, and
// parses as about 1.11e250.
TEST(LineCleaning, LengthLimitIs255Characters) {
    ReaderFixture f;
    EXPECT_EQ(f.read_text(std::string(256, ' ')), gcerr::CommandTooLong);
    EXPECT_EQ(f.read_text("G1 X" + std::string(251, '1')), 0);
    EXPECT_EQ(f.lineLength, 254);
    EXPECT_EQ(f.read("G1 X" + std::string(251, '1')), 0);
    EXPECT_DOUBLE_EQ(f.block.x_number, 1.1111111111111111e250);
}

// The empty line, " / " and "/G0 X5" all count as read lines, so sequence_number reaches 3 even
// though two of them gave BlockDelete. The cleaned "/g0x5" still keeps the slash, so its length is
// 5.
TEST(LineCleaning, BlockDeleteAndEmptyLines) {
    ReaderFixture f;
    EXPECT_EQ(f.read_text(""), 0);
    EXPECT_EQ(f.lineLength, 0);
    EXPECT_EQ(f.read_text(" / "), gcerr::BlockDelete);
    EXPECT_EQ(f.lineLength, 0);
    EXPECT_EQ(f.read_text("/G0 X5"), gcerr::BlockDelete);
    EXPECT_EQ(f.lineLength, 5);
    EXPECT_EQ(f.setup.sequence_number, 3);
    // read_items skips the slash.
    clear_block(f.block);
    // A block-deleted line can still be parsed: read_items steps over the slash.
    EXPECT_EQ(f.reader.read_items(f.block, f.line.data(), f.setup), 0);
    EXPECT_EQ(f.block.x_number, 5);
}

// A null source marks the end of the file, and the error depends on whether a "%" line was read
// before it.
TEST(LineCleaning, EndOfFileDependsOnPercent) {
    ReaderFixture f;
    EXPECT_EQ(f.reader.read_text(nullptr, f.line, f.raw, f.lineLength),
              gcerr::FileEndedWithNoPercentSignOrProgramEnd);
    ASSERT_EQ(f.read("%"), 0);
    EXPECT_EQ(f.reader.read_text(nullptr, f.line, f.raw, f.lineLength), gcerr::FileEndedWithNoPercentSign);
}

// Assignments still pending from one line are dropped as soon as read_text takes the next line, so
// they must be applied before reading on.
TEST(LineCleaning, NewLineDropsPendingAssignments) {
    ReaderFixture f;
    ASSERT_EQ(f.read("#1=2 #<a>=3"), 0);
    EXPECT_EQ(f.setup.parameter_occurrence(), 1);
    EXPECT_EQ(f.setup.parameter_occurrence_string(), 1);
    ASSERT_EQ(f.read_text("G0"), 0);
    EXPECT_EQ(f.setup.parameter_occurrence(), 0);
    EXPECT_EQ(f.setup.parameter_occurrence_string(), 0);
}

// Init fills the G and M lookup tables with modal group numbers and -1 for unknown codes. The
// final count adds up the known G entries group by group, so adding or removing a code changes it.
TEST(ModalTables, InitFillsGroups) {
    TReaderSetup setup;
    TInterpReader reader(setup);
    EXPECT_EQ(reader.gees[10], 0); // zero until Init
    reader.Init();
    EXPECT_EQ(reader.gees[0], 1);
    EXPECT_EQ(reader.gees[383], -1);
    EXPECT_EQ(reader.gees[593], 12);
    EXPECT_EQ(reader.gees[650], 17);
    EXPECT_EQ(reader.gees[999], -1);
    EXPECT_EQ(reader.ems[2], 4);
    EXPECT_EQ(reader.ems[85], 11);
    EXPECT_EQ(reader.ems[26], -1);
    EXPECT_EQ(reader.ems[137], 137);
    EXPECT_EQ(reader.ems[200], -1);
    int known = 0;
    for (int g : reader.gees)
        known += g != -1;
    // Codes per group 0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 12, 13, 14, 15, 16, 17.
    EXPECT_EQ(known, 12 + 29 + 3 + 2 + 2 + 2 + 3 + 2 + 2 + 2 + 9 + 3 + 1 + 10 + 1 + 1);
}

} // namespace
} // namespace diz::test
