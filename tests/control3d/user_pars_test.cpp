/*
 * Checks how a named set of print parameters is read from INI text and turned by SetUserPars into
 * the lx parameter record. The built-in config resource supplies the sets: the inch set "Test" is
 * loaded from a file with LoadLast, and the millimetre set "TestMM" is read straight from text. A
 * missing file gives the "Default" set, and a hand-built set shows the fallbacks used when values
 * are not numbers.
 */
#include "print3d/config/builtin_config_files.h"
#include "print3d/control/user_pars.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <unistd.h>

using namespace print3d;

namespace {

const std::string kConfigs(*builtinConfigResource("configIni"));

TEST(UserPars, TheDefaultFileOpensTheInchSetTest) {
    // The process id keeps test processes that run at the same time from sharing one directory.
    const auto dir = std::filesystem::temp_directory_path() / ("user_pars_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    { std::ofstream(dir / "configs.ini", std::ios::binary) << kConfigs; }
    const TPrintParameterSet set = TPrintParameterSet::LoadLast(dir / "configs.ini");
    // The directory can go before the checks because the loaded set no longer needs the file.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(set.name, "Test");

    lx::TVQLXParameters pars;
    SetUserPars(set, pars);
    EXPECT_EQ(pars.LinearUnits, 25.4);
    EXPECT_EQ(pars.RasterDPI, 1000);
    EXPECT_EQ(pars.Heights.LayerThickness, 10);
    EXPECT_EQ(pars.SmallRegFilterI, 16);
    EXPECT_EQ(pars.WallThickness, 2);
    EXPECT_EQ(pars.BrimThickness, 3);
    EXPECT_TRUE(pars.MakeSupports);
    EXPECT_TRUE(pars.Foundation.MakeFoundation);
    EXPECT_EQ(pars.Foundation.Height, 25);
    EXPECT_TRUE(pars.Heads[0].Ready);
    EXPECT_TRUE(pars.Heads[1].Ready); // Head2=1
    EXPECT_FALSE(pars.Heads[2].Ready);
    EXPECT_TRUE(pars.Inited);
    EXPECT_GT(pars.Ratios.VolumeRatio, 0);
}

TEST(UserPars, MillimetreSetAndMissingKeysTakeTheirDefaults) {
    lx::TVQLXParameters pars;
    SetUserPars(TPrintParameterSet::FromIniText(kConfigs, "TestMM"), pars);
    EXPECT_EQ(pars.LinearUnits, 1.0);
    EXPECT_EQ(pars.RasterDPI, 40);
    EXPECT_EQ(pars.Heights.LayerThickness, 10); // 0.254 mm
    EXPECT_EQ(pars.Foundation.Height, 41);      // 1.016 mm
    EXPECT_FALSE(pars.MakeSupports);
    EXPECT_EQ(pars.BrimThickness, 3); // no "Brim" key in the set

    // A file without the set: every key at its default (inches).
    const TPrintParameterSet none = TPrintParameterSet::LoadLast("/nonexistent/configs.ini");
    EXPECT_EQ(none.name, "Default");
    // pars still holds the millimetre values here, so the checks below show that the defaults
    // overwrite them.
    SetUserPars(none, pars);
    EXPECT_EQ(pars.RasterDPI, 1000);
    EXPECT_EQ(pars.Heights.LayerThickness, 40);
    EXPECT_EQ(pars.WallThickness, 3);
    EXPECT_EQ(pars.Foundation.Height, 50);
}

TEST(UserPars, TextsThatAreNoNumbersTakeTheWindowsFallbacks) {
    TPrintParameterSet set = TPrintParameterSet::FromIniText("", "x");
    set.values["Inches"] = "0";
    set.values["NozzleDia"] = "wide";
    set.values["LayerThickness"] = "?";
    // An empty text counts as not a number, like the others, and gets the default of 3.
    set.values["WallThickness"] = "";
    lx::TVQLXParameters pars;
    SetUserPars(set, pars);
    EXPECT_DOUBLE_EQ(pars.Heads[0].NozDia, 0.015);
    EXPECT_EQ(pars.Heights.LayerThickness, 1); // Round(40 x 0.015) = Round(0.6)
    EXPECT_EQ(pars.WallThickness, 3);
}

} // namespace
