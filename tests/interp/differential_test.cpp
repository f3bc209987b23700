// Plain RS-274 programs (the subset any interpreter of the language shares)
// against hand-computed motions: end points, arc centres and directions, feeds.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "canon_lines.h"
#include "canon_run.h"

namespace diz::test {
namespace {

struct DiffCase {
    const char* name;
    const char* program;
    std::vector<std::string> expected;
};

void PrintTo(const DiffCase& c, std::ostream* os) {
    *os << c.name;
}

std::u16string u16(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

// Only the motion and feed lines: those are what another interpreter would
// also produce for these programs.
std::vector<std::string> motions(const std::vector<std::string>& lines) {
    std::vector<std::string> out;
    for (const auto& l : lines)
        if (l.rfind("STRAIGHT_", 0) == 0 || l.rfind("ARC_FEED", 0) == 0 || l.rfind("SET_FEED_RATE", 0) == 0)
            out.push_back(l);
    return out;
}

class Differential : public ::testing::TestWithParam<DiffCase> {};

TEST_P(Differential, MatchesHandComputedMotion) {
    TCanonRun run;
    int failed = -1;
    ASSERT_EQ(run.Program(u16(GetParam().program), failed), 0) << run.Nml.Error();
    EXPECT_EQ(motions(run.Nml.Lines), GetParam().expected);
}

const double kPi = 3.14159265358979323846;

INSTANTIATE_TEST_SUITE_P(
    Rs274Subset, Differential,
    ::testing::Values(
        DiffCase{"SquareAbsolute",
                 "G21 G90 G17 F200\nG1 X10\nG1 Y10\nX0\nY0",
                 {Rate(200), Feed(10, 0, 0), Feed(10, 10, 0), Feed(0, 10, 0), Feed(0, 0, 0)}},
        DiffCase{"Incremental",
                 "G91 G1 X5 Y5 F100\nX5\nY-5\nG90 G0 X0 Y0",
                 {Rate(100), Feed(5, 5, 0), Feed(10, 5, 0), Feed(10, 0, 0), Rapid(0, 0, 0)}},
        DiffCase{"RapidThenFeedKeepsZ",
                 "G0 X1 Y2 Z3\nG1 Z-1 F50\nG0 Z5",
                 {Rapid(1, 2, 3), Rate(50), Feed(1, 2, -1), Rapid(1, 2, 5)}},
        DiffCase{"QuarterArcIJKCounterClockwise",
                 "G0 X10 Y0\nG3 X0 Y10 I-10 J0 F100",
                 {Rapid(10, 0, 0), Rate(100), Arc(0, 10, 0, 0, 1, 0)}},
        DiffCase{"FullCircleClockwise",
                 "G0 X10\nG2 X10 Y0 I-10 F100",
                 {Rapid(10, 0, 0), Rate(100), Arc(10, 0, 0, 0, -1, 0)}},
        DiffCase{"IncrementalArcCentreIsRelative",
                 "G91 G0 X10 Y10\nG2 X10 Y-10 I0 J-10 F100",
                 {Rapid(10, 10, 0), Rate(100), Arc(20, 0, 10, 0, -1, 0)}},
        DiffCase{"ArcInXZPlane", "G18 G2 X10 Z0 I5 K0 F100", {Rate(100), Arc(0, 10, 0, 5, -1, 0)}},
        DiffCase{"ArcInYZPlane", "G19 G3 Y10 Z0 J5 F100", {Rate(100), Arc(10, 0, 5, 0, 1, 0)}},
        DiffCase{"Helix", "G17 G2 X10 Y0 Z-5 I5 F100", {Rate(100), Arc(10, 0, 5, 0, -1, -5)}},
        DiffCase{"RadiusArcs",
                 "F100\nG2 X10 Y10 R10\nG0 X0 Y0\nG3 X10 Y10 R10\nG0 X0 Y0\nG2 X10 Y10 R-10",
                 {Rate(100), Arc(10, 10, 10, 0, -1, 0), Rapid(0, 0, 0), Arc(10, 10, 0, 10, 1, 0),
                  Rapid(0, 0, 0), Arc(10, 10, 0, 10, -1, 0)}},
        DiffCase{"RadiusArcXZ",
                 "G18 F100\nG2 X10 Z10 R10",
                 // first axis Z, second X: from (z0, x0) to (z10, x10), clockwise seen from +Y.
                 {Rate(100), Arc(10, 10, 10, 0, -1, 0)}},
        DiffCase{"Inches",
                 "G20\nG1 X1 Y0.5 F10\nG2 X2 Y0.5 I0.5",
                 {Rate(254), Feed(25.4, 12.7, 0), Arc(50.8, 12.7, 38.1, 12.7, -1, 0)}},
        DiffCase{"ExpressionsAndParameters",
                 "#1=2\nG1 X[#1*3] Y[sin[30]*2] Z[0-#1] F[10+5]\n#<depth>=-2.5\nG1 Z#<depth>",
                 {Rate(15), Feed(6, 1, -2), Feed(6, 1, -2.5)}},
        DiffCase{"InverseTime",
                 "G93 G1 X3 Y4 F2\nG2 X13 Y4 I5 F1\nG94 G1 X0 F100",
                 {Rate(10), Feed(3, 4, 0), Rate(5 * kPi), Arc(13, 4, 8, 4, -1, 0), Rate(100), Feed(0, 4, 0)}},
        DiffCase{"RotaryAxes", "G1 A90 B45 C-30 F100", {Rate(100), Feed(0, 0, 0, 90, 45, -30)}},
        DiffCase{
            "MotionModeSurvivesComments", "G1 X1 F10\n(cut)\nY1", {Rate(10), Feed(1, 0, 0), Feed(1, 1, 0)}},
        // Counter-clockwise with negative R in YZ: the long way round, centre
        // right of the chord: mid (10, 4) + sqrt(64 - 50) towards 135 degrees.
        DiffCase{"LongRadiusArcYZ",
                 "G0 Y15 Z9\nG19 G3 Y5 Z-1 R-8 F100",
                 {Rapid(0, 15, 9), Rate(100), Arc(5, -1, 7.354249, 6.645751, 1, 0)}},
        // In inches: the long clockwise arc from (0, 0) to (1, 1) turns about
        // (0, 1); the short counter-clockwise one back about (1, 0).
        DiffCase{"InchRadiusArcs",
                 "G20 F10\nG2 X1 Y1 R-1\nG3 X0 Y0 R1",
                 {Rate(10), Arc(25.4, 25.4, 0, 25.4, -1, 0), Arc(0, 0, 25.4, 0, 1, 0)}},
        // An incremental helix: centre relative to the start, Z relative too.
        DiffCase{"IncrementalHelix",
                 "G0 X5 Y5 Z1\nG91 G3 X0 Y0 Z-2 I-5 F100\nG3 X-5 Y5 Z-1 J5",
                 {Rapid(5, 5, 1), Rate(100), Arc(5, 5, 0, 5, 1, -1), Arc(0, 10, 5, 10, 1, -2)}},
        // Assignments of a line take effect after the whole line is read.
        DiffCase{"AssignmentsAndFunctions",
                 "#1=3 #2=[#1*2+1]\nG1 X#2 Y#1 Z[2**3] F[7 MOD 3*100]\n"
                 "G1 X[FIX[-1.5]] Y[FUP[-1.5]] Z[ROUND[2.6]]\nG1 X[ABS[-2]+SQRT[16]] Y[EXP[0]] Z[LN[1]]",
                 {Rate(100), Feed(1, 3, 8), Feed(-2, -1, 3), Feed(6, 1, 0)}}));

} // namespace
} // namespace diz::test
