// CNCAPIInit applies a configuration record to the machine definition;
// CNCAPIGetConfiguration reads it back.
#include <cmath>
#include <cstring>

#include "diz.h"
#include "export_fixture.h"

using namespace diz;
using namespace diz::test;

namespace {

// Each test starts from ExportTest's setup, then Install, and gets a zeroed config record to fill.
class Configuration : public ExportTest {
protected:
    void SetUp() override {
        ExportTest::SetUp();
        Install();
        std::memset(&config, 0, sizeof config);
    }
    TConfigurationStructure config;
};

// Six axes are used, but all nine slots hold distinct values so axes 6 to 8 can be told apart:
// StepsPerMM runs from 200 to 208 and acceleration from 300 to 380.
TConfigurationStructure SixAxisConfig() {
    TConfigurationStructure c;
    std::memset(&c, 0, sizeof c);
    c.NumberOfAxes = 6;
    c.PauseAccelerationInSecondsToDecelerateOneHundredPercent = 0.25;
    c.DivertCtoA = 1;
    for (int i = 0; i < 9; ++i) {
        c.StepsPerMM[i] = 200 + i;
        c.MaxVelocityMM[i] = 20 + i;
        c.MaxAccelerationMM[i] = 300 + 10 * i;
        c.MaxAccelerationMMJog[i] = 150 + i;
        c.SoftLimMinMM[i] = -5 - i;
        c.SoftLimMaxMM[i] = 400 + i;
        c.MotionBacklashMM[i] = 0.01 * i;
    }
    return c;
}

TEST_F(Configuration, RoundTripOfSixAxes) {
    const TConfigurationStructure in = SixAxisConfig();
    ASSERT_EQ(CNCAPIInit(&in), 0);

    TConfigurationStructure out;
    std::memset(&out, 0x5A, sizeof out); // fields the read leaves alone keep this
    // Spindle limits are set on rec.tools after Init and reappear in the read-back, so
    // CNCAPIGetConfiguration takes them from there and not from the record passed to Init.
    rec.tools->spindle = {1000, 24000, 5, 95};
    ASSERT_EQ(CNCAPIGetConfiguration(&out), 0);
    EXPECT_EQ(out.NumberOfAxes, 6);
    EXPECT_EQ(out.PauseAccelerationInSecondsToDecelerateOneHundredPercent, 0.25);
    EXPECT_EQ(out.MinSpindleSpeedInRpm, 1000);
    EXPECT_EQ(out.MaxSpindleSpeedInRpm, 24000);
    EXPECT_EQ(out.MinPwmInPercent, 5);
    EXPECT_EQ(out.MaxPwmInPercent, 95);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(out.StepsPerMM[i], in.StepsPerMM[i]) << i;
        EXPECT_EQ(out.MaxVelocityMM[i], in.MaxVelocityMM[i]) << i;
        EXPECT_EQ(out.MaxAccelerationMM[i], in.MaxAccelerationMM[i]) << i;
        EXPECT_EQ(out.MaxAccelerationMMJog[i], in.MaxAccelerationMMJog[i]) << i;
        EXPECT_EQ(out.SoftLimMinMM[i], in.SoftLimMinMM[i]) << i;
        EXPECT_EQ(out.SoftLimMaxMM[i], in.SoftLimMaxMM[i]) << i;
        EXPECT_EQ(out.MotionBacklashMM[i], in.MotionBacklashMM[i]) << i;
    }
    // U, V, W and the fields the library does not apply stay as the caller set them.
    TConfigurationStructure untouched;
    std::memset(&untouched, 0x5A, sizeof untouched);
    EXPECT_EQ(std::memcmp(&out.StepsPerMM[6], &untouched.StepsPerMM[6], 3 * sizeof(double)), 0);
    EXPECT_EQ(std::memcmp(&out.Max3DVelocityMMSec, &untouched.Max3DVelocityMMSec, 3 * sizeof(double)), 0);
    EXPECT_EQ(out.SdBlockNumber, untouched.SdBlockNumber);
    EXPECT_EQ(out.IgnoreM6, untouched.IgnoreM6);
    EXPECT_EQ(out.DivertCtoA, untouched.DivertCtoA);

    const TBaseMechanicalDef& def = system->MachineDef();
    EXPECT_EQ(def.DivertCtoA(), 1);
    // The largest acceleration among the six used axes is 300 + 10 × 5 = 350; the jog acceleration
    // matches it.
    EXPECT_EQ(def.MaxAccelMMSec(), 350);
    EXPECT_EQ(def.JogAccel(), 350);
    // Only X, Y and Z enter the machine speed: sqrt(400 + 441 + 484) ≈ 36.4.
    EXPECT_DOUBLE_EQ(def.MaxVelocityMMSec(), std::sqrt(20.0 * 20 + 21 * 21 + 22 * 22));
    // Midpoint of axis 2's soft limits −7 and 402: −7 + 409 / 2 = 197.5.
    EXPECT_EQ(def.Axis(2).SoftLimMidMM(), -7 + (402 + 7) / 2.0);
}

TEST_F(Configuration, NoAxesGivesTheResetValues) {
    config.NumberOfAxes = 0;
    config.StepsPerMM[0] = 999; // not applied
    ASSERT_EQ(CNCAPIInit(&config), 0);
    const TBaseMechanicalDef& def = system->MachineDef();
    for (int i = 0; i < 9; ++i) {
        const TBaseAxisDef& a = def.Axis(i);
        EXPECT_EQ(a.StepsMM(), 100) << i;
        EXPECT_EQ(a.MaxVelMMSec(), 10) << i;
        EXPECT_EQ(a.MaxAccel(), 10) << i;
        EXPECT_EQ(a.MaxAccelJog(), 10) << i;
        EXPECT_EQ(a.SoftLimMinMM(), 0) << i;
        EXPECT_EQ(a.SoftLimMaxMM(), 100) << i;
        EXPECT_EQ(a.SoftLimMidMM(), 50) << i;
        EXPECT_EQ(a.BacklashMM(), 0) << i;
    }
    // With no active axis, the machine velocity and both accelerations fall to 1.
    EXPECT_EQ(def.NUMAXIS(), 0);
    EXPECT_EQ(def.MaxAccelMMSec(), 1);
    EXPECT_EQ(def.JogAccel(), 1);
    EXPECT_EQ(def.MaxVelocityMMSec(), 1);

    TConfigurationStructure out;
    std::memset(&out, 0, sizeof out);
    ASSERT_EQ(CNCAPIGetConfiguration(&out), 0);
    EXPECT_EQ(out.NumberOfAxes, 0);
    // The read-back reports the reset values, not the 999 passed in.
    EXPECT_EQ(out.StepsPerMM[0], 100);
    EXPECT_EQ(out.MaxVelocityMM[5], 10);
    EXPECT_EQ(out.SoftLimMaxMM[3], 100);
}

TEST_F(Configuration, MachineVelocityFromTheFirstAxes) {
    struct Case {
        int axes;
        double vel[4];
        double expected;
    };
    const Case cases[] = {
        {1, {-7, 0, 0, 0}, 10},              // a negative speed is repaired to 10 first
        {1, {7, 0, 0, 0}, 7},                //
        {2, {3, 4, 0, 0}, 5},                // sqrt(3² + 4²)
        {3, {2, 3, 6, 0}, 7},                // sqrt(4 + 9 + 36)
        {4, {2, 3, 6, 1000}, 7},             // only X, Y and Z count
        {2, {0, 0, 0, 0}, std::sqrt(200.0)}, // speeds of 0 are repaired before the machine speed
    };
    for (const Case& c : cases) {
        // Reset for each case, so axes from a longer earlier case do not linger in a shorter one.
        std::memset(&config, 0, sizeof config);
        config.NumberOfAxes = c.axes;
        for (int i = 0; i < c.axes; ++i) {
            config.StepsPerMM[i] = 100;
            config.MaxVelocityMM[i] = c.vel[i];
            config.MaxAccelerationMM[i] = 50;
        }
        ASSERT_EQ(CNCAPIInit(&config), 0);
        EXPECT_DOUBLE_EQ(system->MachineDef().MaxVelocityMMSec(), c.expected) << c.axes << " " << c.vel[0];
    }
}

TEST_F(Configuration, MachineAccelerationIsTheLargestAndAtLeastOne) {
    config.NumberOfAxes = 3;
    for (int i = 0; i < 3; ++i)
        config.StepsPerMM[i] = 100;
    config.MaxAccelerationMM[0] = 0.5;
    config.MaxAccelerationMM[1] = 0.7;
    config.MaxAccelerationMM[2] = 0.05;
    ASSERT_EQ(CNCAPIInit(&config), 0);
    // Taken before the axes are repaired, then raised to 1.
    EXPECT_EQ(system->MachineDef().MaxAccelMMSec(), 1);
    EXPECT_EQ(system->MachineDef().Axis(2).MaxAccel(), 10);

    // Once one axis exceeds 1, the largest raw value is used as it stands.
    config.MaxAccelerationMM[1] = 800;
    ASSERT_EQ(CNCAPIInit(&config), 0);
    EXPECT_EQ(system->MachineDef().MaxAccelMMSec(), 800);
}

TEST_F(Configuration, AxisCountOutsideNineIsRefusedAndChangesNothing) {
    const TConfigurationStructure good = SixAxisConfig();
    ASSERT_EQ(CNCAPIInit(&good), 0);
    // −1 and counts above nine are refused with code 6 and the earlier six-axis definition
    // survives: axis 0 keeps 200 steps, not the 1 in the refused record.
    for (int count : {-1, 10, 1000000}) {
        TConfigurationStructure bad = SixAxisConfig();
        bad.NumberOfAxes = count;
        bad.StepsPerMM[0] = 1;
        EXPECT_EQ(CNCAPIInit(&bad), 6) << count;
        EXPECT_EQ(system->MachineDef().NUMAXIS(), 6);
        EXPECT_EQ(system->MachineDef().Axis(0).StepsMM(), 200);
    }
    TConfigurationStructure nine = SixAxisConfig();
    nine.NumberOfAxes = 9;
    EXPECT_EQ(CNCAPIInit(&nine), 0);
    // Nine is accepted and fills the last axis: 200 + 8 = 208.
    EXPECT_EQ(system->MachineDef().Axis(8).StepsMM(), 208);
}

TEST_F(Configuration, StepRateLimitsAxisSpeed) {
    // Each axis speed is capped at step rate / |steps per mm|: 125000 / 400 = 312.5 for X and
    // 125000 / 200 = 625 for Y, whose negative step sign is kept.
    ConnectSim(3); // 125,000 steps/s
    config.NumberOfAxes = 2;
    config.StepsPerMM[0] = 400;
    config.MaxVelocityMM[0] = 5000;
    config.StepsPerMM[1] = -200;
    config.MaxVelocityMM[1] = 5000;
    ASSERT_EQ(CNCAPIInit(&config), 0);
    EXPECT_EQ(system->MachineDef().Axis(0).MaxVelMMSec(), 312.5);
    EXPECT_EQ(system->MachineDef().Axis(1).StepsMM(), -200);
    EXPECT_EQ(system->MachineDef().Axis(1).MaxVelMMSec(), 625);
}

TEST_F(Configuration, WorkingDirectoryIsTheFolderOfThePath) {
    // The directory is the text up to and including the last '/'; without a slash it is empty, and
    // a null path is accepted with 0.
    EXPECT_EQ(CNCAPIWorkingDirectory(u"/home/op/jobs/part.tap"), 0);
    EXPECT_EQ(rec.canonical->workingDirectory, "/home/op/jobs/");
    EXPECT_EQ(CNCAPIWorkingDirectory(u"part.tap"), 0);
    EXPECT_EQ(rec.canonical->workingDirectory, "");
    EXPECT_EQ(CNCAPIWorkingDirectory(nullptr), 0);
    // UTF-16 input is stored as UTF-8, so é becomes the two bytes C3 A9.
    EXPECT_EQ(CNCAPIWorkingDirectory(u"/h\u00e9/"), 0);
    EXPECT_EQ(rec.canonical->workingDirectory, "/h\xc3\xa9/");
}

} // namespace
