// Seeded random lines from the dialect's words: whatever the combination, a
// line gives a result code and never crashes, hangs or leaves the busy flag.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "canon_run.h"

namespace diz::test {
namespace {

// Twenty thousand lines are built from a fixed seed, so any failing line comes back on every run.
// Each line has one to five words, and each word is a G code, an M code or a letter with a value.
// Now and then the whole line is replaced by an O-word sub, call or endsub.
TEST(InterpRobustness, RandomLinesGiveResultCodes) {
    static const char* const gcodes[] = {
        "0",    "1",  "1.8",  "1.9",  "2",  "3",  "4",  "5",    "6",    "7",  "8",  "10", "10.1", "10.2",
        "14",   "15", "15.7", "15.8", "17", "18", "19", "20",   "21",   "27", "28", "30", "33",   "38.2",
        "38.9", "40", "41",   "42",   "43", "49", "53", "54",   "59.3", "61", "64", "66", "68",   "80",
        "81",   "83", "84",   "87",   "90", "91", "92", "92.3", "93",   "94", "98", "99"};
    static const char* const mcodes[] = {"0",  "1",  "2",  "3",  "4",  "5",   "6",  "7",  "8",
                                         "9",  "10", "11", "16", "20", "21",  "22", "29", "30",
                                         "48", "49", "60", "62", "66", "175", "185"};
    // The array includes its terminating null, so the pick below uses sizeof minus one to land
    // only on a letter.
    static const char letters[] = "xyzabcuvwijkrpqdfhlst";
    static const char* const values[] = {"0",   "1",     "-1", "2.5",     "-7.25", "100",  "0.001",
                                         "1e3", "[1/3]", "#1", "[2**10]", "99999", "-0.5", "[sqrt[2]]"};
    std::mt19937 rng(12345);
    // The modulo gives a value from 0 to n-1, so n must be positive; every n passed here is a
    // non-empty array size or a small constant.
    auto pick = [&](int n) { return static_cast<int>(rng() % static_cast<unsigned>(n)); };

    TCanonRun run;
    int passed = 0;
    for (int i = 0; i < 20000; ++i) {
        std::string line;
        const int words = 1 + pick(5);
        for (int w = 0; w < words; ++w) {
            // Cases 2 and 3 fall to the default branch, so half of all words are a letter with a
            // value.
            switch (pick(4)) {
            case 0:
                line += std::string("G") + gcodes[pick(std::size(gcodes))];
                break;
            case 1:
                line += std::string("M") + mcodes[pick(std::size(mcodes))];
                break;
            default:
                line += letters[pick(sizeof letters - 1)];
                line += values[pick(std::size(values))];
            }
            line += ' ';
        }
        // About one line in fifty becomes O1 to O3 with sub or call [1]. The next line can
        // overwrite it again with an endsub, so unbalanced subroutine words get exercised.
        if (pick(50) == 0) line = "O" + std::to_string(1 + pick(3)) + (pick(2) ? " sub" : " call [1]");
        if (pick(50) == 0) line = "O" + std::to_string(1 + pick(3)) + " endsub";
        // Widening each char to char16_t is enough because every word and value above is plain
        // ASCII.
        const std::u16string text(line.begin(), line.end());
        const int r = run.Block(text, i + 1);
        // Only -1 or a code from 0 to 230 is accepted. The message carries the generated line so a
        // failure can be replayed by hand.
        ASSERT_TRUE(r == -1 || (r >= 0 && r <= 230)) << line << " gave " << r;
        ASSERT_FALSE(run.Interp.IsBusy());
        if (r == 0) ++passed;
        // Clearing the collected output keeps memory bounded across 20000 blocks without resetting
        // the interpreter.
        if (run.Nml.Lines.size() > 100000) run.Nml.Lines.clear();
    }
    // Enough lines get through the checks to exercise the executors too.
    EXPECT_GT(passed, 2000) << passed;
}

} // namespace
} // namespace diz::test
