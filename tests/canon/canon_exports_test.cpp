// The command exports through the C interface alone: what each one leaves as
// the last command record, byte for byte.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "diz.h"
#include "diz/api/cnc_system.h"
#include "diz/core/nml_interface.h"

namespace diz::test {
namespace {

using Bytes = std::array<uint8_t, 720>;

// An expected record: all zero except the fields written at their offsets.
class Golden {
public:
    // The value's bytes are copied in host byte order, matching a raw copy of the record on the
    // same machine.
    Golden& Int(size_t at, int32_t v) {
        std::memcpy(fBytes.data() + at, &v, 4);
        return *this;
    }
    Golden& Real(size_t at, double v) {
        std::memcpy(fBytes.data() + at, &v, 8);
        return *this;
    }
    const Bytes& bytes() const { return fBytes; }

private:
    // Value-initialised to zero, so every byte not set through Int or Real, padding included, must
    // be zero in the record.
    Bytes fBytes{};
};

class CanonExports : public ::testing::Test {
protected:
    void SetUp() override {
        // The same reset runs in TearDown, so the replacement is cleared around every test.
        ReplaceCNCSystemForTests(nullptr);
        ASSERT_EQ(DIZInit(), 0);
        TConfigurationStructure config{};
        // Three axes with 100 steps per mm, velocity 50, acceleration 500 and soft limits -10 to
        // 200. The expected speeds, accelerations, jog ends and step conversions below come from
        // these values.
        config.NumberOfAxes = 3;
        for (int i = 0; i < 3; ++i) {
            config.StepsPerMM[i] = 100;
            config.MaxVelocityMM[i] = 50;
            config.MaxAccelerationMM[i] = 500;
            config.SoftLimMinMM[i] = -10;
            config.SoftLimMaxMM[i] = 200;
        }
        ASSERT_EQ(CNCAPIInit(&config), 0);
    }
    void TearDown() override { ReplaceCNCSystemForTests(nullptr); }

    // The record is filled with 0xAA first, so any byte the getter leaves unwritten shows as a
    // mismatch instead of passing as zero.
    static Bytes LastRecord() {
        TNMLCommandRecord rec;
        std::memset(&rec, 0xAA, sizeof rec);
        EXPECT_EQ(DIZGetLastNMLCommand(&rec), 0);
        Bytes b;
        std::memcpy(b.data(), &rec, sizeof rec);
        return b;
    }

    // memcpy reads at any offset, since the fields of the packed record may not be aligned.
    static int32_t IntAt(const Bytes& b, size_t at) {
        int32_t v;
        std::memcpy(&v, b.data() + at, 4);
        return v;
    }
    static double RealAt(const Bytes& b, size_t at) {
        double v;
        std::memcpy(&v, b.data() + at, 8);
        return v;
    }
};

TEST_F(CanonExports, StraightFeedGolden) {
    const double pos[9] = {10, 20, 30, 0, 0, 0, 0, 0, 0};
    ASSERT_EQ(DIZStartLinearMaskedMove(600, pos, 7, 0, 1), 0);
    Golden g;
    g.Int(0, 32).Int(4, 4);                        // code, type
    g.Int(8, 1).Int(12, -1).Int(16, 0).Int(20, 1); // NMLid, GCid, SubGCid, options
    g.Int(28, 7);                                  // axis mask
    g.Real(104, 10).Real(112, 20).Real(120, 30);   // DeltaPos
    g.Real(216, 10).Real(224, 20).Real(232, 30);   // EndPos
    g.Real(496, 10);                               // 600 mm/min
    g.Real(504, 500);                              // acceleration
    // All 720 bytes are compared, so a stray write anywhere in the record fails the test.
    EXPECT_EQ(LastRecord(), g.bytes());
}

TEST_F(CanonExports, SpindleGolden) {
    ASSERT_EQ(DIZSetSpindleSpeed(1000, 2), 0);
    Golden g;
    g.Int(0, 76).Int(4, 7);
    g.Int(8, 1).Int(12, -1).Int(20, 2);
    g.Int(648, 1); // Generic.PinMask: pin 1
    EXPECT_EQ(LastRecord(), g.bytes());
}

TEST_F(CanonExports, ArcGolden) {
    const double pos[9] = {10, 0, 0, 0, 0, 0, 0, 0, 0};
    // 6000 mm/min is 100 mm/s, twice the configured 50 mm/s, so the arc's expected feed is the
    // capped value.
    ASSERT_EQ(DIZStartLinearMaskedMove(6000, pos, 1, 0, 1), 0);
    // No export issues an arc; the interpreter reaches the layer the same way.
    TNMLInterface* layer = CNCSystem()->NML().Layer();
    ASSERT_NE(layer, nullptr);
    // The arc carries GC id 5, expected at offset 12. Its NML id is 2 because the move before it
    // took 1.
    layer->ARC_FEED(0, 10, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, TNMLid{0, 5, 0, coFileJob});
    Golden g;
    g.Int(0, 63).Int(4, 3);
    g.Int(8, 2).Int(12, 5).Int(20, 3);
    g.Real(224, 10);             // EndPos.y
    g.Real(480, 1);              // Normal.z
    g.Real(496, 50 * 1.0 * 1.0); // limited by the axis velocity: 50 mm/s
    g.Real(504, 500);
    EXPECT_EQ(LastRecord(), g.bytes());
}

TEST_F(CanonExports, RapidDwellAndMessages) {
    ASSERT_EQ(DIZRapidMove(1, 2, 3, 0, 0, 0, 0), 0);
    Bytes b = LastRecord();
    EXPECT_EQ(IntAt(b, 0), 32);
    EXPECT_EQ(IntAt(b, 216 + 104), 1) << "rapid";
    EXPECT_EQ(IntAt(b, 20), 0);

    ASSERT_EQ(DIZDwell(2.5, 1), 0);
    b = LastRecord();
    EXPECT_EQ(IntAt(b, 0), 66);
    EXPECT_EQ(RealAt(b, 664), 2.5);

    ASSERT_EQ(DIZMsg(u"change the bit", 1), 0);
    b = LastRecord();
    EXPECT_EQ(IntAt(b, 0), 85);
    EXPECT_EQ(IntAt(b, 648), 30000);
    EXPECT_EQ(IntAt(b, 688), 0) << "no text reference leaves the library";

    ASSERT_EQ(DIZComment(u"not handed on", 1), 0);
    // Code 85 is still expected here, but the flood command then gets id 5: rapid 1, dwell 2,
    // message 3, comment 4.
    EXPECT_EQ(IntAt(LastRecord(), 0), 85);
    ASSERT_EQ(DIZFloodOn(1), 0);
    EXPECT_EQ(IntAt(LastRecord(), 8), 5) << "the comment used a number";
}

TEST_F(CanonExports, MaskRuleOfMaskedMoves) {
    const double pos[9] = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // In the expected masks, 448 is 64 + 128 + 256, bits 6 to 8 of -1, and 64 is bit 6 of 71 = 64
    // + 7. Those are the two cases where code 72 replaces 32.
    struct Case {
        int32_t mask;
        int32_t code, axisMask;
    } cases[] = {{7, 32, 7},        {71, 72, 64},        {-1, 72, 448},
                 {-512 | 7, 32, 7}, {0x1000 | 2, 32, 0}, {512 | 7, 32, 0}};
    for (const Case& c : cases) {
        // SetUp runs again for each case, so every move starts from the same fresh state and ids.
        SetUp();
        ASSERT_EQ(DIZStartLinearMaskedMoveAbsMM(600, pos, c.mask, 0, 1), 0);
        const Bytes b = LastRecord();
        EXPECT_EQ(IntAt(b, 28), c.axisMask) << c.mask;
        EXPECT_EQ(IntAt(b, 0), c.code) << c.mask;
    }
}

TEST_F(CanonExports, JogRunsToTheSoftLimits) {
    // Jog value 3 is expected to give axis mask 1 ending at 200, the configured soft maximum. 0x20
    // gives mask 4 ending at -10, the soft minimum, in the third slot at 216 + 16.
    ASSERT_EQ(DIZJog(600, 3, 1), 0);
    Bytes b = LastRecord();
    EXPECT_EQ(IntAt(b, 28), 1);
    EXPECT_EQ(RealAt(b, 216), 200);
    ASSERT_EQ(DIZJog(600, 0x20, 1), 0);
    b = LastRecord();
    EXPECT_EQ(IntAt(b, 28), 4);
    EXPECT_EQ(RealAt(b, 216 + 16), -10);
    EXPECT_EQ(RealAt(b, 216), 200) << "X stays where the first jog left it";
}

TEST_F(CanonExports, AxisCoordinates) {
    ASSERT_EQ(DIZSetAxisCoordinatesUVW(1, 2, 3, 0x1FF, 1), 0);
    Bytes b = LastRecord();
    EXPECT_EQ(IntAt(b, 0), 46);
    // 0x1C0 is 448: only bits 6 to 8 of the 0x1FF mask remain. U lands at 216 + 48, the seventh
    // double of the block.
    EXPECT_EQ(IntAt(b, 28), 0x1C0);
    EXPECT_EQ(RealAt(b, 216 + 48), 1);

    ASSERT_EQ(DIZSetAxisCoordinatesSteps(250, 0, 0, 0, 0, 0, 1, 1), 0);
    b = LastRecord();
    EXPECT_EQ(IntAt(b, 524), 250);
    // 250 steps at 100 steps per mm is 2.5 mm.
    EXPECT_EQ(RealAt(b, 216), 2.5);
}

TEST_F(CanonExports, ProbeStatesOtherThanOnAndOffSendNothing) {
    ASSERT_EQ(DIZDwell(1, 1), 0);
    // before is captured after a dwell, so any record the probe call sent would differ from it.
    const Bytes before = LastRecord();
    EXPECT_EQ(DIZSetProbe(3, 2), 0);
    EXPECT_EQ(LastRecord(), before);
    ASSERT_EQ(DIZSetProbe(2, 1), 0);
    EXPECT_EQ(IntAt(LastRecord(), 0), 41);
}

TEST_F(CanonExports, GuardsRefusalsAndBadPointers) {
    ASSERT_EQ(DIZEstop(), 0);
    EXPECT_EQ(IntAt(LastRecord(), 0), 10);
    EXPECT_EQ(DIZRapidMove(1, 0, 0, 0, 0, 0, 1), 10);
    EXPECT_EQ(DIZStartSpindleClockwise(1), 10);
    EXPECT_EQ(DIZDwell(1, 1), 0) << "mask 6 passes under e-stop";
    ASSERT_EQ(DIZResetEstopPin(1), 0);
    EXPECT_EQ(DIZRapidMove(1, 0, 0, 0, 0, 0, 1), 0);

    EXPECT_EQ(DIZSetStopModeNone(1), 3) << "no controller open";
    EXPECT_EQ(DIZStartLinearMaskedMove(600, nullptr, 7, 0, 1), 6);
    // Aggregate initialisation zeroes the eight elements after the first.
    const int32_t steps[9] = {100};
    EXPECT_EQ(DIZStartLinearMaskedMoveSteps(0, 1000, steps, 1, 0, 2), 6) << "a step move without speed";

    // With the system removed, every export tried below returns 1.
    ReplaceCNCSystemForTests(nullptr);
    EXPECT_EQ(DIZRapidMove(1, 0, 0, 0, 0, 0, 1), 1);
    EXPECT_EQ(DIZSetSpindleSpeed(100, 1), 1);
}

// NaN, infinity and negative dwells are refused with 6 and change nothing:
// no record goes out, and later moves and extents are not poisoned.
TEST_F(CanonExports, NonFiniteNumbersAreRefused) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    ASSERT_EQ(DIZRapidMove(1, 2, 3, 0, 0, 0, 1), 0);
    const Bytes before = LastRecord();
    const double pos[9] = {1, 2, nan, 0, 0, 0, 0, 0, 0};
    const double finite[9] = {1, 2, 3, 0, 0, 0, 0, 0, 0};
    // The calls run in order while the array is initialised, so the single record comparison after
    // the loop covers all of them.
    const int32_t results[] = {
        DIZRapidMove(nan, 0, 0, 0, 0, 0, 1),
        DIZRapidMove(0, 0, 0, 0, 0, -inf, 1),
        DIZStartLinearMaskedMove(600, pos, 7, 0, 1),
        DIZStartLinearMaskedMoveAbsMM(600, pos, 7, 0, 1),
        DIZStartLinearMaskedMoveAbsMM(inf, finite, 7, 0, 1),
        DIZJog(nan, 1, 1),
        DIZSetAxisCoordinates(nan, 0, 0, 0, 0, 0, 1, 1),
        DIZSetAxisCoordinatesMM(0, inf, 0, 0, 0, 0, 2, 1),
        DIZSetAxisCoordinatesUVW(nan, 0, 0, 64, 1),
        DIZSetAxisOffsets(nan, 0, 0, 0, 0, 0),
        DIZSetOriginOffsetsMM(0, 0, inf, 0, 0, 0),
        DIZSetFeedrate(nan),
        DIZSetMotionControlMode(3, nan, 0),
        DIZDwell(nan, 1),
        DIZDwell(-1, 1),
        DIZDwell(inf, 1),
        DIZSetSpindleSpeed(inf, 1),
        DIZEnableTerrainFollowPins(1, 1, nan, 1, 1),
    };
    for (size_t i = 0; i < sizeof results / sizeof results[0]; ++i)
        EXPECT_EQ(results[i], 6) << "call " << i;
    EXPECT_EQ(LastRecord(), before);

    TInterpStatusStructure st{};
    ASSERT_EQ(DIZGetInterpreterStatus(&st), 0);
    // Copies: the record is packed, so its doubles may sit unaligned.
    const double originZ = st.ProgramOrigin[2], axisX = st.AxisOrigin[0];
    EXPECT_EQ(originZ, 0);
    EXPECT_EQ(axisX, 0);
    double ext[12];
    ASSERT_EQ(DIZGetExtentsMM(ext), 0);
    // Every extent must be finite, so none of the refused values reached them.
    for (double e : ext)
        EXPECT_TRUE(std::isfinite(e));
    // The next move goes where it is sent.
    ASSERT_EQ(DIZSetFeedrate(600), 0);
    ASSERT_EQ(DIZStartLinearMaskedMoveAbsMM(600, finite, 7, 0, 1), 0);
    // 216 + 16 is the third EndPos double, which should be 3 from finite.
    EXPECT_EQ(RealAt(LastRecord(), 216 + 16), 3);
    // A zero dwell is accepted; of the dwells tried, only negative, NaN and infinite ones were
    // refused.
    EXPECT_EQ(DIZDwell(0, 1), 0);
}

// Texts longer than the documented bound are refused with 6.
TEST_F(CanonExports, TextsBeyondTheBoundAreRefused) {
    std::u16string longest(DIZ_MAX_TEXT_UNITS, u'a');
    std::u16string tooLong(DIZ_MAX_TEXT_UNITS + 1, u'a');
    EXPECT_EQ(DIZComment(longest.c_str(), 1), 0);
    EXPECT_EQ(DIZComment(tooLong.c_str(), 1), 6);
    EXPECT_EQ(DIZMsg(tooLong.c_str(), 1), 6);
    EXPECT_EQ(DIZProgramMessageStop(tooLong.c_str()), 6);
    EXPECT_EQ(DIZLoadConfigFromINI(tooLong.c_str()), 6);
    EXPECT_EQ(DIZLoadLMConfigFromINI(tooLong.c_str()), 6);
    EXPECT_EQ(DIZLoadParameterFile(tooLong.c_str()), 6);
    EXPECT_EQ(CNCAPIWorkingDirectory(tooLong.c_str()), 6);
    EXPECT_EQ(DIZToolLibraryLoad(tooLong.c_str()), 6);
    EXPECT_EQ(DIZToolLibrarySave(tooLong.c_str()), 6);
    EXPECT_EQ(DIZOpenHardwareBuffer(0, 0, tooLong.c_str()), 6);
    EXPECT_EQ(DIZProcessGCodeFile(tooLong.c_str(), 0), 6);
    double v = 0;
    EXPECT_EQ(DIZGetUserParameter(tooLong.c_str(), &v), 6);
    // Only the bound and the terminator past it are read: an unterminated
    // buffer longer than the bound is refused without reading beyond it.
    std::vector<char16_t> unterminated(DIZ_MAX_TEXT_UNITS + 1, u'b');
    EXPECT_EQ(DIZComment(unterminated.data(), 1), 6);
}

TEST_F(CanonExports, StateExports) {
    ASSERT_EQ(DIZUseLengthUnits(1), 0);
    ASSERT_EQ(DIZSetOriginOffsets(1, 0, 0, 0, 0, 0), 0);
    ASSERT_EQ(DIZSetFeedrate(60), 0);
    ASSERT_EQ(DIZRapidMove(1, 0, 0, 0, 0, 0, 1), 0);
    // After DIZUseLengthUnits(1), LinearUnits is 25.4. The origin offset 1 becomes 25.4 mm, and X
    // is 1 + 1 = 2 units, which is 50.8 mm.
    EXPECT_DOUBLE_EQ(RealAt(LastRecord(), 216), 50.8);
    TInterpStatusStructure st{};
    ASSERT_EQ(DIZGetInterpreterStatus(&st), 0);
    EXPECT_DOUBLE_EQ(st.LinearUnits, 25.4);
    EXPECT_DOUBLE_EQ(st.ProgramOrigin[0], 25.4);
    EXPECT_DOUBLE_EQ(st.Position.X, 50.8);

    ASSERT_EQ(DIZSetMotionControlMode(2, 0.05, 45), 0);
    const Bytes b = LastRecord();
    EXPECT_EQ(IntAt(b, 0), 61);
    EXPECT_EQ(IntAt(b, 4), 10);
    // Offset 696 holds the mode value 2 passed to the call.
    EXPECT_EQ(IntAt(b, 696), 2);
}

} // namespace
} // namespace diz::test
