/*
 * Checks parameter sets kept in an INI file. They are turned into integer machine parameters and
 * saved in a fixed key order, with keys nobody reads kept in place. Names that would break the
 * file are refused, sets can be deleted, and a path that cannot be read is handled. Values survive
 * a switch between inches and millimetres, and hand-off text is split into command, file and
 * folder. The store's reload, save, erase and setLastName return true when they fail, as the
 * folder and bad-name cases show.
 */
#include "platform/ini/ini_file.h"
#include "print3d/config/builtin_config_files.h"
#include "print3d/control/hand_off_text.h"
#include "print3d/control/model_edits.h"
#include "print3d/control/parameter_sets.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

using namespace print3d;
namespace fs = std::filesystem;

namespace {

// The built-in parameter text is read once and dereferenced directly, so that resource has to
// exist.
const std::string kConfigs(*builtinConfigResource("configIni"));

// A per-test folder holding a copy of the built-in parameter file.
class ParameterFile : public ::testing::Test {
protected:
    // The folder name joins the process id and the test name, so parallel runs and tests never
    // share a file. Each test starts from an unchanged binary copy, and the destructor removes the
    // whole folder.
    ParameterFile() {
        dir = fs::temp_directory_path() / ("parameter_sets_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        file = dir / "Configs.ini";
        std::ofstream(file, std::ios::binary) << kConfigs;
    }
    ~ParameterFile() override { fs::remove_all(dir); }

    // Reads the file back in binary so it can be compared byte for byte with kConfigs.
    std::string text() const {
        std::ifstream in(file, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path dir, file;
};

TEST(ParameterSets, TheBuiltInSetsGiveTheirIntegerAndRatioFields) {
    struct Expected {
        const char* set;
        int rasterDpi, layer, first, foundation, topDensity, density, walls, smallFilter, stepOffset, coast,
            initOffset, fillStyle, fillDensity, supportTool;
        double filamentRatio, volumeRatio, volumeRatioRaw, oozy;
    };
    const Expected cases[] = {
        // Inches: 0.016 nozzle, 0.010 layers, 10 % overlap; the coast is
        // Round(14 x 0.75) = Round(10.5), a half going to the even 10.
        {"Test", 1000, 10, 6, 25, 30, 20, 2, 16, 14, 10, 8, 1, 20, 0, 0.0539301093877551, 0.0386245957074653,
         0.0429162174527393, 0.269650546938775},
        // Millimetres, 40 units each: 0.254 -> 10, 1.016 -> Round(40.64) = 41.
        {"TestMM", 40, 10, 0, 41, 30, 20, 3, 16, 16, 12, 8, 1, 20, 1, 0.053824, 0.0421987963397940,
         0.0421987963397940, 0.26912},
    };
    // SetUserPars turns a set into integer units and ratios. For both sets OffsetAdjustI comes out
    // 0 and BrimThickness 3, and the ratios must match within 1e-12.
    for (const Expected& e : cases) {
        SCOPED_TRACE(e.set);
        lx::TVQLXParameters p;
        SetUserPars(TPrintParameterSet::FromIniText(kConfigs, e.set), p);
        EXPECT_EQ(p.RasterDPI, e.rasterDpi);
        EXPECT_EQ(p.Heights.LayerThickness, e.layer);
        EXPECT_EQ(p.Heights.FirstHeight, e.first);
        EXPECT_EQ(p.Foundation.Height, e.foundation);
        EXPECT_EQ(p.Foundation.TopDensity, e.topDensity);
        EXPECT_EQ(p.Foundation.Density, e.density);
        EXPECT_EQ(p.WallThickness, e.walls);
        EXPECT_EQ(p.SmallRegFilterI, e.smallFilter);
        EXPECT_EQ(p.StepOffsetI, e.stepOffset);
        EXPECT_EQ(p.CoastI, e.coast);
        EXPECT_EQ(p.InitOffsetI, e.initOffset);
        EXPECT_EQ(p.OffsetAdjustI, 0);
        EXPECT_EQ(p.DefFillStyle, e.fillStyle);
        EXPECT_EQ(p.DefFillDensity, e.fillDensity);
        EXPECT_EQ(p.SupportTool, e.supportTool);
        EXPECT_EQ(p.BrimThickness, 3);
        EXPECT_NEAR(p.Ratios.FilamentRatio, e.filamentRatio, 1e-12);
        EXPECT_NEAR(p.Ratios.VolumeRatio, e.volumeRatio, 1e-12);
        EXPECT_NEAR(p.Ratios.VolumeRatioRaw, e.volumeRatioRaw, 1e-12);
        EXPECT_NEAR(p.Foundation.Oozy, e.oozy, 1e-12);
    }
}

TEST_F(ParameterFile, SaveWritesTheKeysInTheirOrderBehindKeysNotRead) {
    // Names are listed in the order the built-in file gives them. With no last name recorded, the
    // start set is Test.
    TParameterSetStore store(file);
    ASSERT_FALSE(store.reload());
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Test", "Test2", "TestMM"}));
    EXPECT_EQ(store.startName(), "Test");

    TPrintParameterSet set = store.load("Test");
    // Test is overwritten in place, and then the same values are saved again as a new set named
    // Mine.
    set.values["LayerThickness"] = "0.012";
    ASSERT_FALSE(store.save(set));
    set.name = "Mine";
    ASSERT_FALSE(store.save(set));

    platform::IniFile ini;
    ASSERT_TRUE(ini.load(file));
    std::vector<std::string> expected;
    for (const TParameterKey& k : ParameterSetKeys())
        expected.push_back(k.key);
    // A new section gets exactly the listed keys, in their order. An existing section keeps its
    // unread keys, such as ZLift, in front of the written ones.
    EXPECT_EQ(ini.keys("Mine"), expected);
    // The keys nobody reads stay, in front of the written ones.
    const auto keys = ini.keys("Test");
    ASSERT_GT(keys.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(keys.end() - expected.size(), keys.end()), expected);
    EXPECT_EQ(ini.readString("Test", "ZLift", ""), "0.0");
    EXPECT_EQ(ini.readString("Test", "LayerThickness", ""), "0.012");

    // What was saved comes back; the next start opens the set named last.
    ASSERT_FALSE(store.setLastName("Mine"));
    // A fresh store reading the file starts with the name recorded last, and the saved values come
    // back unchanged.
    TParameterSetStore again(file);
    ASSERT_FALSE(again.reload());
    EXPECT_EQ(again.startName(), "Mine");
    EXPECT_EQ(again.load("Mine").values, set.values);
}

TEST_F(ParameterFile, NamesThatWouldBreakTheFileAreRefusedAndWriteNothing) {
    TParameterSetStore store(file);
    ASSERT_FALSE(store.reload());
    // Blank names, the reserved word last in any case, brackets, line breaks and a leading space
    // are each refused by both save and setLastName, and the file stays byte for byte the same.
    for (const std::string bad : {"", "  ", "last", "LAST", "a]b", "[a", "two\nlines", "cr\rhere", " lead"}) {
        SCOPED_TRACE(bad);
        EXPECT_TRUE(ParameterSetNameError(bad));
        TPrintParameterSet set = store.load("Test");
        set.name = bad;
        EXPECT_TRUE(store.save(set));
        EXPECT_TRUE(store.setLastName(bad));
    }
    EXPECT_EQ(text(), kConfigs);
    EXPECT_FALSE(ParameterSetNameError("My PLA set 0.2"));
    EXPECT_TRUE(store.erase("last")); // never a set
    // Erasing an unknown name fails and writes nothing.
    EXPECT_TRUE(store.erase("Nothing"));
    EXPECT_EQ(text(), kConfigs);
}

TEST_F(ParameterFile, DeletingSetsAndUnreadableFiles) {
    TParameterSetStore store(file);
    ASSERT_FALSE(store.reload());
    // After Test is erased the recorded last name still points at it, so the start name falls back
    // to the first set left.
    ASSERT_FALSE(store.erase("Test"));
    EXPECT_EQ(store.names(), (std::vector<std::string>{"Test2", "TestMM"}));
    // "last" still names the deleted set: the first set opens instead.
    EXPECT_EQ(store.startName(), "Test2");
    TParameterSetStore reread(file);
    ASSERT_FALSE(reread.reload());
    EXPECT_FALSE(reread.has("Test"));

    // A folder where the file should be: a message, and no sets.
    fs::remove(file);
    // With a folder at the file's path, reload fails, there are no names, there is no start name,
    // and save fails too.
    fs::create_directory(file);
    TParameterSetStore folder(file);
    EXPECT_TRUE(folder.reload());
    EXPECT_TRUE(folder.names().empty());
    EXPECT_FALSE(folder.startName());
    TPrintParameterSet set = TPrintParameterSet::Defaults("New");
    EXPECT_TRUE(folder.save(set)); // cannot be written either
}

TEST(ParameterSets, UnitSwitchKeepsEveryValueThroughARoundTrip) {
    TPrintParameterSet set = TPrintParameterSet::FromIniText(kConfigs, "Test");
    // FirstHeight is set to 0.010 so that it converts to 0.254, like the layer thickness.
    set.values["FirstHeight"] = "0.010";
    const TPrintParameterSet inches = set;

    // false means millimetres, and the Inches key becomes "0". Lengths are multiplied by 25.4:
    // 0.016 gives 0.4064, and a feedrate of 100 gives 2540.0. Counts such as FillInterleave and
    // WallThickness stay as they were.
    SwitchParameterUnits(set, false);
    EXPECT_EQ(set.text("Inches"), "0");
    struct Case {
        const char* key;
        const char* mm;
    };
    for (const Case& c :
         {Case{"FirstHeight", "0.254"}, Case{"NozzleDia", "0.4064"}, Case{"LayerThickness", "0.254"},
          Case{"Feedrate", "2540.0"}, Case{"FoundationHeight", "0.635"}, Case{"XOffset2", "25.4"},
          Case{"YOffset2", "25.4"}, Case{"FillInterleave", "20"}, Case{"Adhesion", "10"},
          Case{"WallThickness", "2"}})
        EXPECT_EQ(set.text(c.key), c.mm) << c.key;

    // Switching to the units the set already has changes nothing.
    const TPrintParameterSet mm = set;
    SwitchParameterUnits(set, false);
    EXPECT_EQ(set.values, mm.values);

    // Back in inches, every value parses and matches its first text within 1e-9, and the integer
    // heights equal the ones from the untouched set.
    SwitchParameterUnits(set, true);
    for (const auto& [key, value] : inches.values) {
        const auto before = ParseEditNumber(value), after = ParseEditNumber(set.text(key));
        ASSERT_TRUE(before && after) << key;
        EXPECT_NEAR(*after, *before, 1e-9) << key << ": " << value << " came back as " << set.text(key);
    }
    lx::TVQLXParameters a, b;
    SetUserPars(inches, a);
    SetUserPars(set, b);
    EXPECT_EQ(a.Heights.FirstHeight, b.Heights.FirstHeight);
    EXPECT_EQ(a.Heights.LayerThickness, b.Heights.LayerThickness);
}

TEST(ParameterSets, ConvertedTextsTakeOnlyTheDecimalsTheyNeed) {
    struct Case {
        double value;
        int decimals;
        const char* text;
    };
    // At least the given decimals are kept, and more only where needed to keep the value: 0.01
    // with one decimal keeps two, and 0.4 / 25.4 = 0.0157480314… shows as 0.01574803.
    for (const Case& c : {Case{2540.0, 1, "2540.0"}, Case{0.254, 3, "0.254"}, Case{0.01, 1, "0.01"},
                          Case{0.4 / 25.4, 3, "0.01574803"}, Case{0.0, 1, "0.0"}, Case{-0.5, 1, "-0.5"}})
        EXPECT_EQ(FormatKeepingValue(c.value, c.decimals), c.text) << c.value;
}

TEST(HandOffText, ThePartBehindPathIsTheFile) {
    struct Case {
        const char* text;
        const char* cmd;
        const char* file;
        const char* folder;
        bool opens;
    };
    // FCmd runs from the path key, in any case, to the end of the text. FFile is what follows the
    // equals sign, trimmed, and FPath is its parent folder, or "." for a bare name. FMsg is the
    // whole text, trimmed.
    const Case cases[] = {
        {"  path=/home/u/scan.dzk  ", "path=/home/u/scan.dzk", "/home/u/scan.dzk", "/home/u", true},
        {"open PATH=/tmp/Model.STL", "PATH=/tmp/Model.STL", "/tmp/Model.STL", "/tmp", true},
        {"cmd=load path= /a/b c.stl", "path= /a/b c.stl", "/a/b c.stl", "/a", true},
        {"path=a.b", "path=a.b", "a.b", ".", false}, // 4 characters or less open nothing
        {"no key here", "", "", "", false},
        {"", "", "", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const THandOffText t = ParseHandOffText(c.text);
        EXPECT_EQ(t.FMsg, QString(c.text).trimmed());
        EXPECT_EQ(t.FCmd, c.cmd);
        EXPECT_EQ(t.FFile, c.file);
        EXPECT_EQ(t.FPath, c.folder);
        EXPECT_EQ(t.opensFile(), c.opens);
    }
    // A file counts as a digitizer scan by its last extension only, dzk or txt in any case, so
    // a.dzk.stl does not.
    for (const char* name : {"a.dzk", "A.DZK", "Dig1.TXT", "x.txt"})
        EXPECT_TRUE(IsDigitizerFile(name)) << name;
    for (const char* name : {"a.stl", "a.STL", "txt", "a.dzk.stl"})
        EXPECT_FALSE(IsDigitizerFile(name)) << name;
}

} // namespace
