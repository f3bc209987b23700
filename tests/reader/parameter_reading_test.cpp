// Parameter references and assignments: pending until applied, slots for names.
#include <gtest/gtest.h>

#include "diz/interp/interp_error_codes.h"
#include "reader_fixture.h"

namespace diz::test {
namespace {

// Assignments on a line are only recorded as pending, so X#5 on the same line still sees 1.5.
// apply_pending then writes 3 and empties the pending list.
TEST(ParameterReading, WordsSeeValuesFromBeforeTheLine) {
    ReaderFixture f;
    f.setup.parameters[5].Value = 1.5;
    ASSERT_EQ(f.read("#5=3 G1 X#5"), 0);
    EXPECT_EQ(f.block.x_number, 1.5);
    ASSERT_EQ(f.setup.parameter_occurrence(), 1);
    EXPECT_EQ(f.setup.parameter_numbers[0], 5);
    EXPECT_EQ(f.setup.parameter_values[0], 3);
    f.setup.apply_pending();
    EXPECT_EQ(f.setup.parameters[5].Value, 3);
    EXPECT_EQ(f.setup.parameter_occurrence(), 0);
}

// Assignment accepts numbers 1..7998, while reading also accepts #0. The number must be an
// integer, and an assignment needs both '=' and a value after it.
TEST(ParameterReading, NumberedRanges) {
    struct Case {
        const char* line;
        int code;
    };
    const Case cases[] = {
        {"#0=1", gcerr::ParameterNumberOutOfRange},
        {"#7999=1", gcerr::ParameterNumberOutOfRange},
        {"#-1=1", gcerr::ParameterNumberOutOfRange},
        {"#7998=1", 0},
        {"X#0", 0},
        {"X#7998", 0},
        {"X#7999", gcerr::ParameterNumberOutOfRange},
        {"X#-1", gcerr::ParameterNumberOutOfRange},
        {"#1 2", gcerr::EqualSignMissingInParameterSetting},
        {"#1.5=2", gcerr::NonIntegerValueForInteger},
        {"#1=", gcerr::NoCharactersFoundInReadingRealValue},
    };
    for (const Case& c : cases) {
        ReaderFixture f;
        EXPECT_EQ(f.read(c.line), c.code) << c.line;
    }
}

// Parameter numbers may be indirect or computed: ##2 reads #7, which is 42; #[1+1] reads #2, which
// is 7; and #[#2+1] assigns to #8.
TEST(ParameterReading, IndirectAndExpressionNumbers) {
    ReaderFixture f;
    f.setup.parameters[2].Value = 7;
    f.setup.parameters[7].Value = 42;
    ASSERT_EQ(f.read("X##2 Y#[1+1] #[#2+1]=5"), 0);
    EXPECT_EQ(f.block.x_number, 42);
    EXPECT_EQ(f.block.y_number, 7);
    EXPECT_EQ(f.setup.parameter_numbers.at(0), 8);
}

// Sixty four-character assignments make a 240-character line, and the pending list holds all 60.
// Applying them in order lets the last write to a number win: i = 59 writes '1'+59%9 = #6 with
// 59%10 = 9.
TEST(ParameterReading, PendingListsGrowPastFifty) {
    ReaderFixture f;
    std::string line;
    for (int i = 0; i < 60; ++i) {
        line += '#';
        line += char('1' + i % 9);
        line += '=';
        line += char('0' + i % 10);
    }
    ASSERT_LT(line.size(), 256u);
    ASSERT_EQ(f.read(line), 0);
    EXPECT_EQ(f.setup.parameter_occurrence(), 60);
    f.setup.apply_pending();
    EXPECT_EQ(f.setup.parameters[6].Value, 9); // the last #6 of the line wins

    // The shortest named assignment has an empty name; 51 fill a whole line.
    std::string named;
    for (int i = 0; i < 51; ++i)
        named += "#<>=1";
    ASSERT_EQ(named.size(), 255u);
    ASSERT_EQ(f.read(named), 0);
    EXPECT_EQ(f.setup.parameter_occurrence_string(), 51);
}

// Each new name takes the slot after total_user_pars, starting at 8001, and is stored lowercased.
// A name is not readable until its assignment is applied, so X#<depth> fails on the next read.
TEST(ParameterReading, NamedParametersTakeSlotsFrom8001) {
    ReaderFixture f;
    ASSERT_EQ(f.read("#<Depth>=2.5 #<feed>=100"), 0);
    EXPECT_EQ(f.setup.total_user_pars, 8002);
    EXPECT_EQ(f.setup.parameter_string_numbers, (std::vector<int>{8001, 8002}));
    EXPECT_EQ(f.setup.parameter_string_vars[0], u"depth");
    // Not assigned until applied.
    EXPECT_EQ(f.read("X#<depth>"), gcerr::UserDefinedParameterNotFound);
    ASSERT_EQ(f.read("#<depth>=2.5 #<feed>=100"), 0);
    EXPECT_EQ(f.setup.total_user_pars, 8004) << "each unapplied read takes new slots";
    f.setup.apply_pending();
    // After applying, depth keeps slot 8003 and feed keeps 8004, both taken by the second read, so
    // no new slot is taken here. The right side sees the applied 2.5, so the pending value is 5.
    ASSERT_EQ(f.read("X#<depth> Y#<feed> #<depth>=[#<depth>*2]"), 0);
    EXPECT_EQ(f.block.x_number, 2.5);
    EXPECT_EQ(f.block.y_number, 100);
    EXPECT_EQ(f.setup.parameter_string_numbers.at(0), 8003);
    EXPECT_EQ(f.setup.parameter_string_values.at(0), 5);
    EXPECT_EQ(f.setup.total_user_pars, 8004);
}

// A name repeated on one line shares a single slot, and on apply the later value, 2, wins.
TEST(ParameterReading, SameNameTwiceOnALineKeepsOneSlot) {
    ReaderFixture f;
    ASSERT_EQ(f.read("#<a>=1 #<a>=2"), 0);
    EXPECT_EQ(f.setup.total_user_pars, 8001);
    f.setup.apply_pending();
    ASSERT_EQ(f.read("X#<a>"), 0);
    EXPECT_EQ(f.block.x_number, 2);
}

// A missing '>' or '=' or an unknown name fails without taking a slot, so total_user_pars stays at
// 8000 in every case.
TEST(ParameterReading, NamedErrors) {
    struct Case {
        const char* line;
        int code;
    };
    const Case cases[] = {
        {"#<a>1", gcerr::EqualSignMissingInParameterSetting},
        {"#<a=1", gcerr::EqualSignMissingInParameterSetting},
        {"#<a", gcerr::EqualSignMissingInParameterSetting},
        {"X#<nothere>", gcerr::UserDefinedParameterNotFound},
        {"X#<open", gcerr::UserDefinedParameterNotFound},
        {"X[#<open + 1]", gcerr::UserDefinedParameterNotFound},
    };
    for (const Case& c : cases) {
        ReaderFixture f;
        EXPECT_EQ(f.read(c.line), c.code) << c.line;
        EXPECT_EQ(f.setup.total_user_pars, 8000) << c.line;
    }
}

// A slot taken before a later word fails is not given back.
TEST(ParameterReading, FailedLineKeepsItsNewSlot) {
    ReaderFixture f;
    EXPECT_EQ(f.read("#<a>=1 X"), gcerr::NoCharactersFoundInReadingRealValue);
    EXPECT_EQ(f.setup.total_user_pars, 8001);
}

// Named slots end at 9999. Past it, a new name fails with UserDefinedParameterNotAvailable, while
// a known name still reuses its slot. X sees the applied 1, not the pending 2.
TEST(ParameterReading, NamedSlotsRunOutAt9999) {
    ReaderFixture f;
    f.setup.total_user_pars = 9998;
    ASSERT_EQ(f.read("#<last>=1"), 0);
    EXPECT_EQ(f.setup.parameter_string_numbers.at(0), 9999);
    f.setup.apply_pending();
    EXPECT_EQ(f.read("#<more>=1"), gcerr::UserDefinedParameterNotAvailable);
    EXPECT_EQ(f.setup.total_user_pars, 9999);
    // Known names still work.
    ASSERT_EQ(f.read("#<last>=2 X#<last>"), 0);
    EXPECT_EQ(f.block.x_number, 1);
    EXPECT_EQ(f.setup.parameter_string_numbers.at(0), 9999);
}

// find_named gives a name's slot, or -1 when absent. reset returns total_user_pars to 8000, clears
// names and values, and drops pending assignments.
TEST(ParameterStore, ResetAndLookup) {
    TParameterStore store;
    ASSERT_EQ(store.parameters.size(), 10000u);
    store.parameters[8001].ID.push_back(u'x');
    store.total_user_pars = 8001;
    store.parameters[8001].Value = 4;
    EXPECT_EQ(store.find_named(u"x"), 8001);
    EXPECT_EQ(store.find_named(u"y"), -1);
    store.parameter_numbers.push_back(3);
    store.parameter_values.push_back(1);
    store.reset();
    EXPECT_EQ(store.total_user_pars, 8000);
    EXPECT_EQ(store.find_named(u"x"), -1);
    EXPECT_EQ(store.parameters[8001].Value, 0);
    EXPECT_EQ(store.parameter_occurrence(), 0);
}

} // namespace
} // namespace diz::test
