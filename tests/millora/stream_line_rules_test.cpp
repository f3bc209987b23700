/*
 * Checks the line rules the run controller streams with, on plain strings and without Qt events or
 * a port. PrepareRunLine inserts any missing distance, unit and feed words before a line's feed
 * word and carries them between calls in RunModalWords. The other functions classify single lines
 * as laser messages, raster data, program ends, spindle starts, axis moves, dwells or probes.
 */
#include "stream_line_rules.h"

#include <gtest/gtest.h>

using namespace millora;

// Each case starts from a fresh RunModalWords, whose defaults G90, G20 and F50 show wherever a
// line lacks those words. For example, "G1 X2 F50.5" is sent as "G1 X2 G90 G20 F50": the fraction
// is dropped. A lowercase "f75.9" stays lowercase in the sent text but is stored as F75.
TEST(StreamLineRules, PrepareRunLine) {
    struct Case {
        const char* line;
        const char* sent;
        const char* unitAfter;
        const char* distanceAfter;
        const char* feedAfter;
    } cases[] = {
        {"G1 X1 F50", "G1 X1 G90 G20 F50", "G20", "G90", "F50"},
        {"G1 X2 F50.5", "G1 X2 G90 G20 F50", "G20", "G90", "F50"},
        // the line's own words count first: a metric job stays metric
        {"G21 G1 X10 F600", "G21 G1 X10 G90 F600", "G21", "G90", "F600"},
        {"G91 G21 G1 X1 F100", "G91 G21 G1 X1 F100", "G21", "G91", "F100"},
        {"G1 X1 f75.9", "G1 X1 G90 G20 f75", "G20", "G90", "F75"},
        // no feed word: nothing inserted, modal words still taken
        {"G21", "G21", "G21", "G90", "F50"},
        {"G1 X5 Y5", "G1 X5 Y5", "G20", "G90", "F50"},
        // G200 is not a unit word
        {"G200 F10", "G200 G90 G20 F10", "G20", "G90", "F10"},
    };
    for (const Case& c : cases) {
        RunModalWords modal;
        EXPECT_EQ(PrepareRunLine(c.line, modal), c.sent) << c.line;
        EXPECT_EQ(modal.unit, c.unitAfter) << c.line;
        EXPECT_EQ(modal.distanceMode, c.distanceAfter) << c.line;
        EXPECT_EQ(modal.feedRate, c.feedAfter) << c.line;
    }
}

// Words taken from a line with no feed still apply to a later feed line.
TEST(StreamLineRules, ModalWordsCarryToLaterLines) {
    RunModalWords modal;
    PrepareRunLine("G21 G91", modal);
    EXPECT_EQ(PrepareRunLine("G1 X1 F300", modal), "G1 X1 G91 G21 F300");
}

TEST(StreamLineRules, LaserMessageRasterAndEnd) {
    EXPECT_EQ(LaserMessageOf("($DLLaser at 50%)"), "Laser at 50%");
    EXPECT_EQ(LaserMessageOf("$DL"), QString());
    EXPECT_EQ(LaserMessageOf("G1 X1"), QString());
    EXPECT_EQ(RasterBufferOf("$BH1AAAA"), QChar('1'));
    EXPECT_TRUE(RasterBufferOf("$BVV1=400").isNull());

    // M2 and M30 count with leading zeros, in lowercase, run together with other words or followed
    // by " ?". M20, M200 and M2.5 do not.
    for (const char* end : {"M2", "M02", "m30", "G1X1M2", "M02 ?"})
        EXPECT_TRUE(IsProgramEndLine(end)) << end;
    for (const char* other : {"M0", "M20", "M200", "M3 S1000", "M2.5"})
        EXPECT_FALSE(IsProgramEndLine(other)) << other;
}

TEST(StreamLineRules, SpindleStartAndAxisMoves) {
    EXPECT_TRUE(StartsSpindleOrLaser("M3 S1000"));
    EXPECT_TRUE(StartsSpindleOrLaser("M30")); // kept: M30 waits too
    EXPECT_FALSE(StartsSpindleOrLaser("M5"));
    EXPECT_FALSE(StartsSpindleOrLaser("G1 X3"));
    EXPECT_TRUE(MovesAnAxis("G1 A10"));
    EXPECT_FALSE(MovesAnAxis("M5"));
}

TEST(StreamLineRules, RasterLinesCarryNoStatusQueryAndWaitsOfDwellsAndProbes) {
    EXPECT_FALSE(MovesAnAxis("$BH0AAAB"));
    EXPECT_FALSE(MovesAnAxis("(X marks the spot)"));
    // The P word is in seconds, so P2.5 gives 2500 ms. Only G4 or G04 lines count, not G40 and not
    // a P on a move.
    EXPECT_EQ(DwellMsOf("G4 P2.5"), 2500);
    EXPECT_EQ(DwellMsOf("g04 p3"), 3000);
    EXPECT_EQ(DwellMsOf("G40 P3"), 0);
    EXPECT_EQ(DwellMsOf("G1 X4 P3"), 0);
    EXPECT_TRUE(IsProbeLine("G38.2 Z-1 F5"));
    EXPECT_TRUE(IsProbeLine("$B[P"));
    EXPECT_FALSE(IsProbeLine("G1 X38"));
}
