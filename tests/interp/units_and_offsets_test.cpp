// Unit changes with origins, G92 offsets and tool offsets set: the machine
// position a program ends at. Offsets stay where they are on the machine;
// only the numbers read after G20 or G21 change their unit.
#include <gtest/gtest.h>

#include <string>

#include "canon_run.h"

namespace diz::test {
namespace {

struct EndCase {
    const char* name;
    const char* program;
    double x, y, z; // machine mm
};

void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

std::u16string u16(const char* s) {
    std::u16string out;
    for (; *s; ++s)
        out.push_back(static_cast<unsigned char>(*s));
    return out;
}

class UnitsWithOffsets : public ::testing::TestWithParam<EndCase> {};

TEST_P(UnitsWithOffsets, EndsAtTheMachinePosition) {
    TCanonRun run;
    int failed = 0;
    ASSERT_EQ(run.Program(u16(GetParam().program), failed), 0) << run.Nml.Error();
    TNMLPos end;
    run.Nml.GetEndpointWithOffsets(end);
    EXPECT_NEAR(end.x, GetParam().x, 1e-9);
    EXPECT_NEAR(end.y, GetParam().y, 1e-9);
    EXPECT_NEAR(end.z, GetParam().z, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(
    Programs, UnitsWithOffsets,
    ::testing::Values(
        EndCase{"OriginSetInMmThenInches", "G21\nG10 L2 P1 X10 Y5\nG0 X0 Y0 Z0\nG20\nG0 X0.5", 22.7, 5, 0},
        EndCase{"OriginSetInInchesThenMm", "G20\nG10 L2 P2 X1\nG55\nG0 X0.5 Y0 Z0\nG21\nG0 X10", 35.4, 0, 0},
        EndCase{"G92OffsetAcrossUnits", "G21\nG0 X10\nG92 X0\nG20\nG0 X1", 35.4, 0, 0},
        // A stored origin applied after the unit changed keeps its place too.
        EndCase{"SystemSelectedAfterTheChange", "G21\nG10 L2 P2 X10\nG20\nG55\nG0 X0", 10, 0, 0},
        EndCase{"OriginWrittenInBothUnits", "G21\nG10 L2 P1 X10\nG20\nG10 L2 P1 Y1\nG0 X0 Y0", 10, 25.4, 0},
        EndCase{"G92OffsetsRestoredAfterTheChange", "G21\nG0 X10\nG92 X0\nG92.2\nG20\nG92.3 X0\nG0 X0", 10, 0,
                0},
        EndCase{"ToolLengthInInchesWithAnOrigin",
                "G15.7 L5 P1\nG21\nG10 L1 P1 Z-5\nG10 L2 P1 X10\nG43 H1\nG0 X0 Y0 Z0\nG20\nG0 Z1", 10, 0,
                20.4},
        EndCase{"BackToMmKeepsEverything",
                "G15.7 L5 P1\nG20\nG10 L2 P1 X1 Y1\nG10 L1 P1 Z-1\nG43 H1\nG0 X0 Y0 Z0\nG21\nG0 X0 Y0 Z0",
                25.4, 25.4, -25.4}));

// A rotary axis is not moved by a unit change either: the canonical layer
// scales A to C with the unit like every axis.
TEST(UnitsWithOffsets, RotaryAxisStaysWhereItWasAcrossTheChange) {
    TCanonRun run;
    int failed = 0;
    ASSERT_EQ(run.Program(u16("G21\nG0 X10 A90\nG20\nG0 X1"), failed), 0) << run.Nml.Error();
    TNMLPos end;
    run.Nml.GetEndpointWithOffsets(end);
    EXPECT_NEAR(end.x, 25.4, 1e-9);
    EXPECT_NEAR(end.a, 90, 1e-9);
}

} // namespace
} // namespace diz::test
