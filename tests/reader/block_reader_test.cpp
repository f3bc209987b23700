// Lines read into blocks: result code and the fields each line sets.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "diz/interp/interp_error_codes.h"
#include "reader_fixture.h"

namespace diz::test {
namespace {

// One table row: the line to read, the code read must return (0 on success, otherwise a gcerr
// value) and the fields expected afterwards.
struct Case {
    std::string line;
    int code;
    // Space-separated name=value pairs; see field() for the names.
    std::string fields;
};

// Letters of the words that carry a presence flag.
const std::string kFlagged = "abcijkruvwxyz";

// Any letter not listed, including one outside kFlagged, falls through to z_flag, so callers pass
// only letters from kFlagged.
int* flag_of(blockStruct& b, char letter) {
    switch (letter) {
    case 'a':
        return &b.a_flag;
    case 'b':
        return &b.b_flag;
    case 'c':
        return &b.c_flag;
    case 'i':
        return &b.i_flag;
    case 'j':
        return &b.j_flag;
    case 'k':
        return &b.k_flag;
    case 'r':
        return &b.r_flag;
    case 'u':
        return &b.u_flag;
    case 'v':
        return &b.v_flag;
    case 'w':
        return &b.w_flag;
    case 'x':
        return &b.x_flag;
    case 'y':
        return &b.y_flag;
    default:
        return &b.z_flag;
    }
}

// Like flag_of, an unlisted letter falls through to the z value.
double number_of(const blockStruct& b, char letter) {
    switch (letter) {
    case 'a':
        return b.a_number;
    case 'b':
        return b.b_number;
    case 'c':
        return b.c_number;
    case 'i':
        return b.i_number;
    case 'j':
        return b.j_number;
    case 'k':
        return b.k_number;
    case 'r':
        return b.r_number;
    case 'u':
        return b.u_number;
    case 'v':
        return b.v_number;
    case 'w':
        return b.w_number;
    case 'x':
        return b.x_number;
    case 'y':
        return b.y_number;
    default:
        return b.z_number;
    }
}

// Naming a flagged letter checks two things: its flag must be 1, and its number is returned for
// the value check. "argN" indexes params with at(), so an index past the end throws, and "gN" or
// "mN" read the modal group numbered after the letter.
double field(ReaderFixture& f, const std::string& name) {
    const blockStruct& b = f.block;
    if (name.size() == 1 && kFlagged.find(name[0]) != std::string::npos) {
        EXPECT_EQ(*flag_of(f.block, name[0]), 1) << "flag of " << name;
        return number_of(b, name[0]);
    }
    if (name == "d") return b.d_number;
    if (name == "f") return b.f_number;
    if (name == "p") return b.p_number;
    if (name == "q") return b.q_number;
    if (name == "s") return b.s_number;
    if (name == "h") return b.h_number;
    if (name == "l") return b.l_number;
    if (name == "t") return b.t_number;
    if (name == "n") return b.line_number;
    // "mcount" has to match here, before the generic 'm' prefix at the end, where std::stoi of
    // "count" would throw.
    if (name == "mcount") return b.m_count;
    if (name == "userm") return b.user_m;
    if (name == "otype") return b.o_type;
    if (name == "onumber") return b.o_number;
    if (name == "subrepeat") return f.setup.sub_repeat;
    if (name == "test") return f.setup.test_value;
    if (name == "percent") return f.setup.percent_flag;
    // rfind from position 0 only checks whether the name starts with "arg".
    if (name.rfind("arg", 0) == 0) return b.params.at(std::stoi(name.substr(3)));
    if (name[0] == 'g') return b.g_modes.at(std::stoi(name.substr(1)));
    if (name[0] == 'm') return b.m_modes.at(std::stoi(name.substr(1)));
    ADD_FAILURE() << "unknown field " << name;
    return 0;
}

// read must return exactly the expected code; ASSERT_EQ ends the case there, so fields are never
// checked after an unexpected result. The tolerance is 1e-9 relative to the expected value, or
// absolute below 1: for 12000 it is 1.2e-5.
void check(const Case& c) {
    SCOPED_TRACE("line: " + c.line);
    ReaderFixture f;
    ASSERT_EQ(f.read(c.line), c.code);
    std::istringstream pairs(c.fields);
    std::string pair;
    std::string named;
    while (pairs >> pair) {
        const auto eq = pair.find('=');
        const std::string name = pair.substr(0, eq);
        // Each name is stored with a trailing space, so the later search looks for a letter
        // followed by a space.
        named += name + " ";
        const double want = std::stod(pair.substr(eq + 1));
        EXPECT_NEAR(field(f, name), want, 1e-9 * std::max(1.0, std::fabs(want))) << name;
    }
    // On success, words the case does not name were not read.
    if (c.code != 0) return;
    for (char letter : kFlagged) {
        if (named.find(std::string(1, letter) + " ") == std::string::npos) {
            EXPECT_EQ(*flag_of(f.block, letter), 0) << "unexpected " << letter << " word";
        }
    }
}

// gtest uses this to print a parameter, so a failing row shows its line in quotes instead of a
// byte dump of the struct.
void PrintTo(const Case& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class BlockReaderTable : public testing::TestWithParam<Case> {};

TEST_P(BlockReaderTable, ReadsLine) {
    check(GetParam());
}

// G codes are kept as ten times their value in the g_modes slot of their modal group: G1 gives
// g1=10, G38.2 gives g1=382 and G92.3 gives g0=923, while G1.85, G100 and G99.99 are out of range.
// G80 may share a line with G1 or repeat. M codes land in m_modes by group, and M100 to M199 set
// user_m. Integer words take values a hair from a whole number (H2.99995 reads as 3) but refuse
// H1.5. "Q-2 Q3" is read, yet "Q1 Q3" is an error.
const std::vector<Case> kWords = {
    {"G1 X1 Y2", 0, "g1=10 x=1 y=2"},
    {"g1x1y2", 0, "g1=10 x=1 y=2"},
    {"N10 G0 Z-2.5 F100 S12000 T3 M6", 0, "n=10 g1=0 z=-2.5 f=100 s=12000 t=3 m6=6 mcount=1"},
    {"A1 B2 C3 U4 V5 W6 I7 J8 K9 R10", 0, "a=1 b=2 c=3 u=4 v=5 w=6 i=7 j=8 k=9 r=10"},
    {"D2 H3 L4 P5 Q6", 0, "d=2 h=3 l=4 p=5 q=6"},
    {"%", 0, "percent=1"},
    // Duplicates and negative values.
    {"X1 X2", gcerr::MultipleXWordsOnOneLine, ""},
    {"A1 A2", gcerr::MultipleAWordsOnOneLine, ""},
    {"U1 U2", gcerr::MultipleUWords, ""},
    {"W1 W2", gcerr::MultipleWWords, ""},
    {"F1 F2", gcerr::MultipleFWordsOnOneLine, ""},
    {"T1 T2", gcerr::MultipleTWordsOnOneLine, ""},
    {"B1 B2", gcerr::MultipleBWordsOnOneLine, ""},
    {"C1 C2", gcerr::MultipleCWordsOnOneLine, ""},
    {"D0 D2", gcerr::MultipleDWordsOnOneLine, ""},
    {"H0 H2", gcerr::MultipleHWordsOnOneLine, ""},
    {"I1 I2", gcerr::MultipleIWordsOnOneLine, ""},
    {"J1 J2", gcerr::MultipleJWordsOnOneLine, ""},
    {"K1 K2", gcerr::MultipleKWordsOnOneLine, ""},
    {"L0 L2", gcerr::MultipleLWordsOnOneLine, ""},
    {"P0 P2", gcerr::MultiplePWordsOnOneLine, ""},
    {"R1 R2", gcerr::MultipleRWordsOnOneLine, ""},
    {"S0 S2", gcerr::MultipleSWordsOnOneLine, ""},
    {"V1 V2", gcerr::MultipleVWords, ""},
    {"Y1 Y2", gcerr::MultipleYWordsOnOneLine, ""},
    {"Z1 Z2", gcerr::MultipleZWordsOnOneLine, ""},
    {"D-1", gcerr::NegativeDWordToolRadiusIndexUsed, ""},
    {"F-1", gcerr::NegativeFWordUsed, ""},
    {"H-1", gcerr::NegativeHWordToolLengthOffsetIndexUsed, ""},
    {"L-1", gcerr::NegativeLWordUsed, ""},
    {"P-1", gcerr::NegativePWordUsed, ""},
    {"S-1", gcerr::NegativeSpindleSpeedUsed, ""},
    {"T-1", gcerr::NegativeToolIdUsed, ""},
    {"Q-2", 0, "q=-2"},
    {"Q-2 Q3", 0, "q=3"},
    {"Q1 Q3", gcerr::MultipleQWordsOnOneLine, ""},
    {"H1.5", gcerr::NonIntegerValueForInteger, ""},
    {"H2.99995", 0, "h=3"},
    {"T1.00005", 0, "t=1"},
    // G words.
    {"G1 G0", gcerr::TwoGCodesUsedFromSameModalGroup, ""},
    {"G1 G80", 0, "g1=10"},
    {"G80 G1", 0, "g1=10"},
    {"G80 G80", 0, "g1=800"},
    {"G68 G68", 0, "g16=680"},
    {"G38.2", 0, "g1=382"},
    {"G38.3", gcerr::UnknownGCodeUsed, ""},
    {"G59.3 G61.1 G92.3", 0, "g12=593 g13=611 g0=923"},
    {"G15.9 G1.9", 0, "g15=159 g1=19"},
    {"G1.85", gcerr::GCodeOutOfRange, ""},
    {"G100", gcerr::GCodeOutOfRange, ""},
    {"G99.99", gcerr::GCodeOutOfRange, ""},
    {"G-1", gcerr::NegativeGCodeUsed, ""},
    {"G11", gcerr::UnknownGCodeUsed, ""},
    {"G17 G20 G40 G43 G54 G90 G94 G98 G64 G14 G65 G63", 0,
     "g2=170 g6=200 g7=400 g8=430 g12=540 g3=900 g5=940 g10=980 g13=640 g14=140 g17=650 g9=630"},
    // M words.
    {"M3 M4", gcerr::TwoMCodesUsedFromSameModalGroup, ""},
    {"M3 M8 M48 M62", 0, "m7=3 m8=8 m9=48 m5=62 mcount=4 userm=0"},
    {"M150", 0, "m150=150 userm=1 mcount=1"},
    {"M100 M199", 0, "m100=100 m199=199 userm=1 mcount=2"},
    {"M90 M66 M29", 0, "m11=90 m13=66 m20=29"},
    {"M200", gcerr::MCodeGreaterThan199, ""},
    {"M-1", gcerr::NegativeMCodeUsed, ""},
    {"M26", gcerr::UnknownMCodeUsed, ""},
    {"M3.5", gcerr::NonIntegerValueForInteger, ""},
    // Numbers.
    {"X-.5", 0, "x=-0.5"},
    {"X+5", 0, "x=5"},
    {"X1.", 0, "x=1"},
    {"X007.250", 0, "x=7.25"},
    {"X5.5.5", gcerr::NoWord, "x=5.5"},
    {"X", gcerr::NoCharactersFoundInReadingRealValue, ""},
    {"X.", gcerr::NoDigitsFoundWhereRealNumberShouldBe, ""},
    {"X-", gcerr::NoDigitsFoundWhereRealNumberShouldBe, ""},
    {"X+-1", gcerr::NoDigitsFoundWhereRealNumberShouldBe, ""},
    {"X]", gcerr::BadNumberFormat, ""},
    {"X=1", gcerr::BadNumberFormat, ""},
    // Line numbers and characters that start no word.
    {"N", gcerr::BadFormatUnsignedInteger, ""},
    {"N99999 G0", 0, "n=99999 g1=0"},
    {"N100000", gcerr::LineNumberGreaterThan99999, ""},
    {"N99999999999999999999", gcerr::LineNumberGreaterThan99999, ""},
    {"G0 N10", gcerr::NoWord, "g1=0"},
    {"/G0 X1", gcerr::BlockDelete, ""},
    {"E1", gcerr::NoWord, ""},
    {"1", gcerr::NoWord, ""},
    {"$", gcerr::NoWord, ""},
    {"X1 {", gcerr::BadCharacterUsed, "x=1"},
    {"X1 ~", gcerr::BadCharacterUsed, "x=1"},
    {"\xC3\xA9", gcerr::BadCharacterUsed, ""},
    {"", 0, ""},
};
// Each table is registered under its own prefix, so test names show which table a failing row came
// from.
INSTANTIATE_TEST_SUITE_P(Words, BlockReaderTable, testing::ValuesIn(kWords));

// ** binds tighter than * and groups left to right (2**3**2 is 8**2 = 64), as do - and /. mod
// rounds both operands to integers and gives a result from 0 up to the divisor's size: -7 mod 3 =
// 2, 7 mod -3 = 1, 7.5 mod 2 = 8 mod 2 = 0, and a divisor rounding to 0 divides by zero. and, or
// and xor give 0 or 1. Angles are degrees, and atan[y]/[x] covers the full circle (135 for
// [1]/[-1]). round takes halves to the even neighbour; fix rounds down, fup up. Values too large
// for an integer word are refused.
const std::vector<Case> kExpressions = {
    {"X[1+2*3]", 0, "x=7"},
    {"X[2**3**2]", 0, "x=64"},
    {"X[2*3**2]", 0, "x=18"},
    {"X[10-2-3]", 0, "x=5"},
    {"X[8/2/2]", 0, "x=2"},
    {"X[1+[2-3]*4]", 0, "x=-3"},
    {"X[-7 mod 3]", 0, "x=2"},
    {"X[7 mod -3]", 0, "x=1"},
    {"X[-7.4 mod -3]", 0, "x=2"},
    {"X[7.5 mod 2]", 0, "x=0"}, // 7.5 rounds to 8
    {"X[7 mod 0.4]", gcerr::AttemptToDivideByZero, ""},
    {"X[7 mod 0.5]", gcerr::AttemptToDivideByZero, ""}, // 0.5 rounds to 0
    {"X[[10**19] mod 3]", gcerr::NonIntegerValueForInteger, ""},
    {"X[[0-2**63] mod -1]", 0, "x=0"},
    {"X[1/0]", gcerr::AttemptToDivideByZero, ""},
    {"X[[0-8]**[1/3]]", gcerr::AttemptToRaiseNegativeToNonIntegerPower, ""},
    {"X[[0-2]**3]", 0, "x=-8"},
    {"X[2 and 0] Y[2 or 0] Z[1 xor 1]", 0, "x=0 y=1 z=0"},
    {"X[0 xor 3] Y[3 and -1] Z[0 or 0]", 0, "x=1 y=1 z=0"},
    {"X[1 amd 2]", gcerr::UnknownOperationNameStartingWithA, ""},
    {"X[1 mud 2]", gcerr::UnknownOperationNameStartingWithM, ""},
    {"X[1 ox 2]", gcerr::UnknownOperationNameStartingWithO, ""},
    {"X[1 xar 2]", gcerr::UnknownOperationNameStartingWithX, ""},
    {"X[1 $ 2]", gcerr::UnknownOperation, ""},
    {"X[1+2", gcerr::UnclosedExpression, ""},
    {"X[]", gcerr::BadNumberFormat, ""},
    {"X[1 +", gcerr::NoCharactersFoundInReadingRealValue, ""},
    // Unary functions, angles in degrees.
    {"X abs[-2] Y acos[0.5] Z asin[0.5]", 0, "x=2 y=60 z=30"},
    {"X atan[1]/[1] Y atan[1]/[0-1]", 0, "x=45 y=135"},
    {"X cos[60] Y sin[30] Z tan[45]", 0, "x=0.5 y=0.5 z=1"},
    {"X exp[0] Y ln[1] Z sqrt[16]", 0, "x=1 y=0 z=4"},
    {"X fix[-1.5] Y fup[1.2]", 0, "x=-2 y=2"},
    {"X round[2.5] Y round[3.5] Z round[-2.5]", 0, "x=2 y=4 z=-2"},
    {"X acos[2]", gcerr::ArgumentToAcosOutOfRange, ""},
    {"X asin[-1.5]", gcerr::ArgumentToAsinOutOfRange, ""},
    {"X ln[0]", gcerr::ZeroOrNegativeArgumentToLn, ""},
    {"X sqrt[-1]", gcerr::NegativeArgumentToSqrt, ""},
    {"X atan[1]", gcerr::SlashMissingAfterFirstAtanArgument, ""},
    {"X atan[1]/1", gcerr::LeftBracketMissingAfterSlashWithAtan, ""},
    {"X sin30", gcerr::LeftBracketMissingAfterUnaryOperationName, ""},
    {"X axe[1]", gcerr::UnknownWordStartingWithA, ""},
    {"X cot[1]", gcerr::UnknownWordStartingWithC, ""},
    {"X eps[1]", gcerr::UnknownWordStartingWithE, ""},
    {"X flo[1]", gcerr::UnknownWordStartingWithF, ""},
    {"X log[1]", gcerr::UnknownWordStartingWithL, ""},
    {"X rnd[1]", gcerr::UnknownWordStartingWithR, ""},
    {"X sec[1]", gcerr::UnknownWordStartingWithS, ""},
    {"X tanh[1]", gcerr::LeftBracketMissingAfterUnaryOperationName, ""},
    {"X tri[1]", gcerr::UnknownWordStartingWithT, ""},
    {"X bar[1]", gcerr::UnknownWordWhereUnaryOperationCouldBe, ""},
    // Out-of-range conversions to integers are refused, never converted.
    {"H[10**10]", gcerr::NonIntegerValueForInteger, ""},
    {"T[0-10**10]", gcerr::NonIntegerValueForInteger, ""},
    {"M[10**400]", gcerr::NonIntegerValueForInteger, ""},
    {"L[[10**400]-[10**400]]", gcerr::NonIntegerValueForInteger, ""},
    {"G[10**400]", gcerr::GCodeOutOfRange, ""},
    {"G[[10**400]-[10**400]]", gcerr::GCodeOutOfRange, ""},
    {"G[0-10**400]", gcerr::NegativeGCodeUsed, ""},
    {"X#[10**10]", gcerr::ParameterNumberOutOfRange, ""},
    {"#[10**10]=1", gcerr::ParameterNumberOutOfRange, ""},
    {"O[10**10] SUB", gcerr::NonIntegerValueForInteger, ""},
};
INSTANTIATE_TEST_SUITE_P(Expressions, BlockReaderTable, testing::ValuesIn(kExpressions));

// otype runs from 1 for SUB to 15 for RETURN in table order, with CALL as 3. CALL puts its
// bracketed arguments into params, leaves the rest at 0 and sets sub_repeat to 1; REPEAT rounds
// its count half to even, so 2.5 gives 2 and 3.5 gives 4. The O number also replaces the line
// number: "N5 O2 SUB" leaves n=2.
const std::vector<Case> kOWords = {
    {"O100 CALL [1] [2+3]", 0, "otype=3 onumber=100 n=100 arg0=1 arg1=5 arg2=0 subrepeat=1"},
    {"O100 CALL", 0, "otype=3 arg0=0 subrepeat=1"},
    {"O100 SUB", 0, "otype=1 onumber=100"},
    {"O100 ENDSUB", 0, "otype=2"},
    {"O7 REPEAT [2.5]", 0, "otype=4 subrepeat=2"},
    {"O7 REPEAT [3.5]", 0, "otype=4 subrepeat=4"},
    {"O7 REPEAT [10**10]", gcerr::NonIntegerValueForInteger, ""},
    {"O7 ENDREPEAT", 0, "otype=5"},
    {"O1 DO", 0, "otype=6"},
    {"O1 WHILE [1 and 1]", 0, "otype=7 test=1"},
    {"O1 IF [2-2]", 0, "otype=8 test=0"},
    {"O1 ELSEIF [5]", 0, "otype=9 test=5"},
    {"O1 ELSE", 0, "otype=10"},
    {"O1 ENDIF", 0, "otype=11"},
    {"O1 BREAK", 0, "otype=12"},
    {"O1 CONTINUE", 0, "otype=13"},
    {"O1 ENDWHILE", 0, "otype=14"},
    {"O1 RETURN", 0, "otype=15"},
    {"O1 GOTO", gcerr::UnknownCommandInOCall, ""},
    {"O1", gcerr::UnknownCommandInOCall, ""},
    {"O1 IF 1", gcerr::BugFunctionShouldNotHaveBeenCalled, ""},
    {"O1.5 SUB", gcerr::NonIntegerValueForInteger, ""},
    {"N5 O2 SUB", 0, "otype=1 onumber=2 n=2"},
    {"O1 ENDSUB X1", 0, "otype=2 x=1"},
};
INSTANTIATE_TEST_SUITE_P(OWords, BlockReaderTable, testing::ValuesIn(kOWords));

// Thirty-one bracketed arguments follow "o5call": the first thirty fill params[0] to params[29]
// (params[29] is 30), params[30] stays 0, and reading stops with NoWord at the thirty-first
// bracket.
TEST(BlockReader, CallTakesAtMostThirtyArguments) {
    std::string line = "o5call";
    for (int i = 1; i <= 31; ++i)
        line += "[" + std::to_string(i) + "]";
    // Keeping the line short makes the result about the argument count and not CommandTooLong,
    // which a 300-character line gives below.
    ASSERT_LT(line.size(), 256u);
    ReaderFixture f;
    EXPECT_EQ(f.read(line), gcerr::NoWord); // the 31st "[" starts no word
    EXPECT_EQ(f.block.params[29], 30);
    EXPECT_EQ(f.block.params[30], 0);
}

// With defining_sub set, ENDSUB is still recognised, but other O lines are read as a plain O
// number followed by ordinary words: "o4 x2" gives O_none, number 4 and x 2.
TEST(BlockReader, WhileDefiningOtherKeywordsAreReadAsItems) {
    ReaderFixture f;
    f.setup.defining_sub = 1;
    EXPECT_EQ(f.read("o3 endsub"), 0);
    EXPECT_EQ(f.block.o_type, O_endsub);
    // "d" then reads "o" as the start of a unary function name.
    EXPECT_EQ(f.read("o3 do"), gcerr::UnknownWordWhereUnaryOperationCouldBe);
    EXPECT_EQ(f.read("o4 x2"), 0);
    EXPECT_EQ(f.block.o_type, O_none);
    EXPECT_EQ(f.block.o_number, 4);
    EXPECT_EQ(f.block.x_number, 2);
}

// While skipping_o is 7, "N10 G0" is refused with NoWord, yet the O7 ENDIF that ends the skip
// reads normally.
TEST(BlockReader, LineNumberIsNotTakenWhileSkipping) {
    ReaderFixture f;
    f.setup.skipping_o = 7;
    EXPECT_EQ(f.read("N10 G0"), gcerr::NoWord);
    EXPECT_EQ(f.read("O7 ENDIF"), 0);
}

// clear_block resets flags, modes and feed to -1, the M count and the comment, but leaves axis
// numbers such as x_number and i_number at their last values, so a number may only be trusted when
// its flag is set.
TEST(BlockReader, ClearingKeepsAxisNumbersButNotFlags) {
    ReaderFixture f;
    ASSERT_EQ(f.read("G1 X5 I2 F100 M3 (note)"), 0);
    clear_block(f.block);
    EXPECT_EQ(f.block.x_flag, 0);
    EXPECT_EQ(f.block.x_number, 5);
    EXPECT_EQ(f.block.i_number, 2);
    EXPECT_EQ(f.block.f_number, -1);
    EXPECT_EQ(f.block.g_modes[1], -1);
    EXPECT_EQ(f.block.m_modes[7], -1);
    EXPECT_EQ(f.block.m_count, 0);
    EXPECT_EQ(f.block.comment[0], u'\0');
}

// Comment text keeps its letter case while words are read case-insensitively (as "g1x1y2" shows);
// reading continues after a comment, and a second comment replaces the first.
TEST(BlockReader, CommentKeepsCaseAndLastOneWins) {
    ReaderFixture f;
    ASSERT_EQ(f.read("G1 (Keep Case) X1"), 0);
    EXPECT_EQ(std::u16string(f.block.comment.data()), u"Keep Case");
    EXPECT_EQ(f.block.x_number, 1);
    ASSERT_EQ(f.read("(first)(Second one)"), 0);
    EXPECT_EQ(std::u16string(f.block.comment.data()), u"Second one");
}

TEST(BlockReader, ReadItemsNeverReadsPastAnUncleanedLine) {
    // read_items may be handed text that did not pass the cleaning.
    ReaderFixture f;
    // An unclosed comment is taken up to the end of the text, an embedded NUL ends reading so y2
    // is never seen, and 300 characters return CommandTooLong.
    EXPECT_EQ(f.reader.read_items(f.block, u"(open comment", f.setup), 0);
    EXPECT_EQ(std::u16string(f.block.comment.data()), u"open comment");
    EXPECT_EQ(f.reader.read_items(f.block, std::u16string_view(u"x1\0y2", 5), f.setup), 0);
    EXPECT_EQ(f.block.y_flag, 0);
    EXPECT_EQ(f.reader.read_items(f.block, std::u16string(300, u'x'), f.setup), gcerr::CommandTooLong);
}

} // namespace
} // namespace diz::test
