// Long work inside one block (a cycle with a huge L, a body repeated many
// times) ends between its steps when the operator stops or e-stops.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "canon_recorder.h"
#include "diz/interp/gcode_interpreter.h"
#include "diz/interp/tool_library.h"

namespace diz::test {
namespace {

// Calls a hook after every feed it records.
class THookedRecorder : public TCanonRecorder {
public:
    int32_t STRAIGHT_FEED(double X, double Y, double Z, double A, double B, double C, double U, double V,
                          double W, const TNMLid& ID) override {
        const int32_t r = TCanonRecorder::STRAIGHT_FEED(X, Y, Z, A, B, C, U, V, W, ID);
        ++feeds;
        if (afterFeed) afterFeed(feeds);
        return r;
    }
    std::function<void(int)> afterFeed;
    int feeds = 0;
};

class Interrupt : public ::testing::Test {
protected:
    Interrupt() {
        interp.SetNML(&nml);
        interp.SetToolLibrary(&tools);
        interp.rs274ngc_init();
        nml.Recording = false;
    }
    int Run(const char16_t* const* lines, int count) {
        for (int i = 0; i < count; ++i) {
            const std::u16string text(lines[i]);
            const int r = interp.ReadAndExecute(text.c_str(), TNMLid{0, i + 1, 0, 3});
            if (r != 0) return r;
        }
        return 0;
    }

    THookedRecorder nml;
    TBaseToolLibrary tools;
    TGCodeInterpreterNew interp;
};

TEST_F(Interrupt, EstopEndsACycleBetweenRepeats) {
    nml.afterFeed = [&](int n) {
        if (n == 3) interp.SetInEStop(true);
    };
    const char16_t* program[] = {u"F100", u"G0 Z5", u"G91 G81 X1 Y0 Z-2 R1 L1000000000"};
    EXPECT_EQ(Run(program, 3), 10);
    EXPECT_EQ(nml.feeds, 3);
    EXPECT_EQ(nml.Error(), "Interp Execution Error: EStop is Latched at Line No: 3");
    EXPECT_FALSE(interp.IsBusy());
}

TEST_F(Interrupt, StopEndsARepeatedBodyBetweenLines) {
    nml.afterFeed = [&](int n) {
        if (n == 5) interp.RequestStop();
    };
    const char16_t* program[] = {u"F100", u"O1 repeat [1000000000]", u"G91 G1 X1", u"G1 Y1", u"O1 endrepeat"};
    EXPECT_EQ(Run(program, 5), 4);
    EXPECT_EQ(nml.feeds, 5);
    EXPECT_EQ(nml.Error(), "Interp Execution Error: Machine is Not In Position at Line No: 5");
    // The interpreter takes new blocks once the host clears the stop.
    interp.ClearStop();
    EXPECT_EQ(interp.Setup().call_level, 0);
    const char16_t* next[] = {u"G1 X1"};
    EXPECT_EQ(Run(next, 1), 0);
    EXPECT_EQ(nml.feeds, 6);
}

TEST_F(Interrupt, EstopEndsAReplayedSubroutine) {
    nml.afterFeed = [&](int n) {
        if (n == 1) interp.SetInEStop(true);
    };
    const char16_t* program[] = {u"F100", u"O7 sub", u"G1 X1", u"G1 X2", u"G1 X3", u"O7 endsub", u"O7 call"};
    EXPECT_EQ(Run(program, 7), 10);
    EXPECT_EQ(nml.feeds, 1);
}

// A cycle that ends part way leaves the interpreter where the machine is.
TEST_F(Interrupt, PositionAfterAnEndedCycle) {
    nml.afterFeed = [&](int n) {
        if (n == 2) interp.SetInEStop(true);
    };
    const char16_t* program[] = {u"F100", u"G0 Z5", u"G91 G81 X1 Y0 Z-2 R1 L10"};
    EXPECT_EQ(Run(program, 3), 10);
    // Two repeats ran, each ending back at the old Z: the R plane at 6.
    EXPECT_DOUBLE_EQ(interp.Setup().current[0], 2);
    EXPECT_DOUBLE_EQ(interp.Setup().current[2], 6);
}

} // namespace
} // namespace diz::test
