// The machine definition: axis repair, soft-limit middle, footprint, INI files.
#include <gtest/gtest.h>

#include "diz/core/machine_definition.h"
#include "ini/ini_file.h"
#include "temp_dir.h"

using namespace diz;
using diz::test::TempDir;

namespace {

// A fresh definition counts no axes (NUMAXIS 0), and axis W shows the axis defaults of 100
// steps/mm, 1 mm/s and a soft-limit middle of 50.
TEST(MachineDefinition, Defaults) {
    TBaseMechanicalDef def;
    EXPECT_EQ(def.MaxSPS(), 1000000);
    EXPECT_EQ(def.MaxVelocityMMSec(), 5);
    EXPECT_EQ(def.MaxAccelMMSec(), 100);
    EXPECT_EQ(def.NUMAXIS(), 0);
    EXPECT_EQ(def.AxisW().StepsMM(), 100);
    EXPECT_EQ(def.AxisW().MaxVelMMSec(), 1);
    EXPECT_EQ(def.AxisW().SoftLimMidMM(), 50);
}

TEST(MachineDefinition, CheckAllAxisTable) {
    struct Case {
        double steps, vel, accel, jog;
        int maxSPS;
        double expSteps, expVel, expAccel, expJog;
    };
    // Speed is capped at maxSPS / |StepsMM|: 125000 / 400 = 312.5 and 125000 / 200 = 625;
    // resolution 0 becomes 100; speed or acceleration below 0.1, negatives included, becomes 10; a
    // jog below 0.1 takes the repaired acceleration, 200 or 10.
    const Case cases[] = {
        {400, 5000, 100, 50, 125000, 400, 312.5, 100, 50}, // step-rate limit
        {-200, 5000, 100, 50, 125000, -200, 625, 100, 50}, // negative resolution kept, limit uses |.|
        {0, 20, 100, 50, 1000000, 100, 20, 100, 50},       // resolution 0 becomes 100
        {100, 0.05, 0.05, 0, 1000000, 100, 10, 10, 10},    // tiny speed and acceleration repaired
        {100, 0.1, 0.1, 0.1, 1000000, 100, 0.1, 0.1, 0.1}, // 0.1 itself is fine
        {100, 30, 200, 0.09, 1000000, 100, 30, 200, 200},  // jog falls back to the acceleration
        {100, -5, -5, -5, 1000000, 100, 10, 10, 10},       // negatives count as too small
        {1e-3, 50, 10, 10, 75000, 1e-3, 50, 10, 10},       // fine resolution: no limit in practice
    };
    // At 1e-3 steps/mm the cap is 75000 / 0.001 = 7.5e7 mm/s, so 50 stays.
    for (const Case& c : cases) {
        TBaseMechanicalDef def;
        def.SetMaxSPS(c.maxSPS);
        // All nine axes get the same values, so every axis is checked against each row.
        for (int i = 0; i < 9; ++i) {
            TBaseAxisDef& a = def.Axis(i);
            a.SetStepsMM(c.steps);
            a.SetMaxVelMMSec(c.vel);
            a.SetMaxAccel(c.accel);
            a.SetMaxAccelJog(c.jog);
        }
        def.CheckAllAxis();
        for (int i = 0; i < 9; ++i) {
            const TBaseAxisDef& a = def.Axis(i);
            EXPECT_EQ(a.StepsMM(), c.expSteps) << c.steps << "/" << c.vel;
            EXPECT_DOUBLE_EQ(a.MaxVelMMSec(), c.expVel) << c.steps << "/" << c.vel;
            EXPECT_EQ(a.MaxAccel(), c.expAccel) << c.steps << "/" << c.vel;
            EXPECT_EQ(a.MaxAccelJog(), c.expJog) << c.steps << "/" << c.vel;
        }
    }
}

TEST(MachineDefinition, SoftLimitMiddleAndFootprint) {
    TBaseMechanicalDef def;
    // Only the minimum changes, so the middle uses the default maximum 100: (-10 + 100) / 2 = 45;
    // Y gives (0 + 300) / 2 = 150 and Z (-80 + 0) / 2 = -40.
    def.AxisX().SetSoftLimMinMM(-10);
    EXPECT_EQ(def.AxisX().SoftLimMidMM(), 45);
    def.AxisY().SetSoftLimMaxMM(300);
    def.AxisZ().SetSoftLimMinMM(-80);
    def.AxisZ().SetSoftLimMaxMM(0);
    const TVQFootPrint f = def.Footprint();
    EXPECT_EQ(f.XMin, -10);
    EXPECT_EQ(f.XMax, 100);
    EXPECT_EQ(f.XMid, 45);
    EXPECT_EQ(f.YMid, 150);
    EXPECT_EQ(f.ZMid, -40);
    EXPECT_EQ(f.XWidth, 0);
}

TEST(MachineDefinition, IniFileResults) {
    TempDir dir;
    TBaseMechanicalDef def;
    // Missing file -10, [AXIS0] alone -20, [MACHINE] with two axes -3; a full file with [MACHINE]
    // and [AXIS0] to [AXIS5] gives 1.
    EXPECT_EQ(def.LoadFromIniFile((dir.path() / "none.ini").string()), -10);
    EXPECT_EQ(def.LoadFromIniFile(dir.file("a.ini", "[AXIS0]\n").string()), -20);
    EXPECT_EQ(def.LoadFromIniFile(dir.file("b.ini", "[MACHINE]\n[AXIS0]\n[AXIS1]\n").string()), -3);
    // Saving to a path that does not exist returns -10 and creates no file.
    EXPECT_EQ(def.SaveToIniFile((dir.path() / "none.ini").string()), -10);
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "none.ini"));

    const std::string full = dir.file("full.ini", "[MACHINE]\nMaxVelocity=80\nNumAxis=3\n"
                                                  "[AXIS0]\nStepsMM=250\nDisplayName=X\nBacklash=0.02\n"
                                                  "[AXIS1]\n[AXIS2]\nSoftLimMin=-60\nSoftLimMax=0\n"
                                                  "[AXIS3]\n[AXIS4]\n[AXIS5]\n")
                                 .string();
    ASSERT_EQ(def.LoadFromIniFile(full), 1);
    EXPECT_EQ(def.MaxVelocityMMSec(), 80);
    EXPECT_EQ(def.NUMAXIS(), 3);
    EXPECT_EQ(def.AxisX().StepsMM(), 250);
    EXPECT_EQ(def.AxisX().DisplayName(), "X");
    EXPECT_EQ(def.AxisX().BacklashMM(), 0.02);
    // Axes without keys take defaults, such as MaxVel 100 and HomeDirection 1; Z's middle is (-60
    // + 0) / 2 = -30.
    EXPECT_EQ(def.AxisY().MaxVelMMSec(), 100);
    EXPECT_EQ(def.AxisY().HomeDirection(), 1);
    EXPECT_EQ(def.AxisZ().SoftLimMidMM(), -30);

    // Saving writes the same keys back; loading them again gives the same axes.
    def.AxisA().SetStepsMM(17.5);
    // The save overwrites full.ini, and a second definition loaded from it sees the new A
    // resolution and the unchanged values.
    ASSERT_EQ(def.SaveToIniFile(full), 1);
    TBaseMechanicalDef again;
    ASSERT_EQ(again.LoadFromIniFile(full), 1);
    EXPECT_EQ(again.AxisA().StepsMM(), 17.5);
    EXPECT_EQ(again.AxisZ().SoftLimMinMM(), -60);
    EXPECT_EQ(again.AxisX().BacklashMM(), 0.02);
}

} // namespace
