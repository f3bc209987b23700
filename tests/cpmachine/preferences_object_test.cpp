// The panel settings store: first start, round trip, old key names, number
// texts from other locales, damaged values, window geometry and the lengths'
// display unit.

#include "controlpanel/machine/PreferencesObject.h"
#include "controlpanel/machine/QZV.h"

#include "../common/QStringPrinter.h"
#include "../common/SeparatorScope.h"
#include "common/core/ReplaceFile.h"
#include "ini/ini_file.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace fs = std::filesystem;

namespace {

// Fixture: each test gets a fresh temporary folder for the settings file and the hot key file,
// objects built over them on demand, and a log of every line those objects report.
class PreferencesStore : public ::testing::Test {
protected:
    // ASSERT stops the test before any file is touched if the temporary folder could not be made.
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }

    fs::path folder() const { return fs::path(dir_.path().toStdString()); }
    // Both paths are rebuilt from the same folder on each call, so every object opened in one test
    // reads and writes the same two files.
    PreferencesFiles files() const { return {folder() / "CPPref.ini", folder() / "HotKeys.qzv"}; }

    // Building the object loads both files, and on a first start writes them, so each call sees
    // what the previous object saved; the lambda appends every reported line to log_ for the
    // checks on complaints.
    std::unique_ptr<TPreferencesObject> open(const TQZV* display = nullptr) {
        return std::make_unique<TPreferencesObject>(files(), display, nullptr,
                                                    [this](const QString& line) { log_ << line; });
    }

    // Binary mode keeps the "\n" endings byte for byte; the temporary stream truncates any earlier
    // file and closes at the end of the statement, before open() reads it.
    void writeIni(const std::string& text) { std::ofstream(files().preferences, std::ios::binary) << text; }

    // EXPECT rather than ASSERT because gtest's ASSERT macros work only in functions returning
    // void; a failed load is recorded and an empty IniFile returned, so later reads fall back to
    // their defaults.
    platform::IniFile storedIni() const {
        platform::IniFile ini;
        EXPECT_TRUE(ini.load(files().preferences));
        return ini;
    }

    // Reads the whole file as raw bytes, for exact comparisons and size checks.
    std::string bytesOf(const fs::path& path) const {
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    QTemporaryDir dir_;
    QStringList log_;
    // Pins the decimal separator to '.' for every test, so expected texts such as "0.375" hold;
    // tests needing ',' open their own nested SeparatorScope.
    SeparatorScope dot_{u'.'};
};

// A position text long enough for the stored offsets to be trusted.
const QString kLongPosition = QStringLiteral("X=12.3456789 Y=-23.4567891 Z=1.2345678");

// With no files present, opening must write every default value to the settings file and a full
// hot key record to its own file.
TEST_F(PreferencesStore, FirstStartWritesTheDefaultsAndTheHotKeyRecord) {
    auto p = open();
    const platform::IniFile ini = storedIni();
    const std::pair<const char*, const char*> values[] = {
        {"ColorArc", "32896"},
        {"ColorLine", "128"},
        {"DefaultStepValueIN", "0.1"},
        {"DefaultStepValueMM", "5"},
        {"DefaultUnit", "0"},
        {"GridLineSpacing", "1"},
        {"MultiformDocking", "1"},
        {"PauseCanContinue", "0"},
        {"SafeHeightUp", "0.375"},
        {"SecondClickToMaterial", "1"},
        {"ShowUpdatePromptOnStart", "1"},
        {"StartupLastFilePrompt", "1"},
        {"TouchPlateThickness", "0.374"},
        {"ScanLimitX", "5"},
        {"ScanLimitY", "5"},
        {"ScanLimitZ", "2"},
        {"ScanStepSizeX", "0.0325"},
        {"ScanStepSizeY", "0.0325"},
        {"ScanVelocity", "100"},
    };
    for (const auto& [key, value] : values)
        EXPECT_EQ(ini.readString("Values", key, "<missing>"), value) << key;
    // Empty file names are still written as keys with empty values, which "<missing>" would
    // expose.
    EXPECT_EQ(ini.readString("File", "CurrentFileTap", "<missing>"), "");
    EXPECT_EQ(ini.readString("File", "CurrentFileTemp", "<missing>"), "");
    const std::pair<const char*, const char*> position[] = {
        {"MainFormTop", "1"},     {"MainFormHeight", "614"}, {"MainFormLeft", "1"},
        {"MainFormWidth", "964"}, {"MainFormMiddle", "440"}, {"MainFormWindowState", "0"}};
    for (const auto& [key, value] : position)
        EXPECT_EQ(ini.readString("Position", key, "<missing>"), value) << key;
    // The zero position texts are too short to be kept: the load removes them again.
    EXPECT_FALSE(ini.hasKey("Position", "CurrentPosition"));
    EXPECT_FALSE(ini.hasKey("Position", "CurrentOffset"));
    // In memory the position keeps its zero text although the file no longer holds it.
    EXPECT_EQ(p->CurrentPosition, "X=0.0 Y=0.0 Z=0.0");

    const std::string keys = bytesOf(files().hotKeys);
    // 208 bytes are 52 slots of four bytes each.
    ASSERT_EQ(keys.size(), 208u);
    // Reads slot k as a little-endian 32-bit integer, so 39 is stored as the bytes 39, 0, 0, 0.
    // b[3] is widened to unsigned before the 24-bit shift because a promoted int shifted into its
    // sign bit would overflow.
    auto at = [&](THotKey k) {
        const auto* b = reinterpret_cast<const unsigned char*>(keys.data()) + 4 * k;
        return static_cast<std::int32_t>(b[0] | b[1] << 8 | b[2] << 16 |
                                         static_cast<std::uint32_t>(b[3]) << 24);
    };
    const std::pair<THotKey, std::int32_t> firsts[] = {
        {JogXPos1, 39},     {JogXNeg1, 37},      {JogYPos1, 38},
        {JogYNeg1, 40},     {JogZPos1, 33},      {JogZNeg1, 34},
        {JogAPos1, 33},     {JogANeg1, 34},      {JogSpeedPos1, 36},
        {JogSpeedNeg1, 35}, {StepPos1, 107},     {StepNeg1, 109},
        {MoveToZero1, 12},  {LoadGCode1, 16460}, {DetectTouchPlate1, 16452},
        {RunFile1, 16466},  {Pause1, 16464},     {Continue1, 16469},
        {EStop1, 16453},
    };
    int named = 0;
    for (const auto& [key, value] : firsts) {
        // Slots come two to an action, so key / 2 names the action in a failure message.
        EXPECT_EQ(at(key), value) << HotKeyActionName(key / 2);
        ++named;
    }
    int nonZero = 0;
    for (int k = 0; k < HotKeyCount; ++k)
        nonZero += at(static_cast<THotKey>(k)) != 0;
    // Every non-zero slot must be one listed above, so the table is the whole set of defaults and
    // all other slots are zero.
    EXPECT_EQ(nonZero, named);
    // The loaded record agrees with the bytes on disk.
    EXPECT_EQ(p->HotKeysInfo[EStop1], 16453);
}

// Sets every stored field to a non-default value, saves through all three save calls, and checks
// that a second object reads each one back.
TEST_F(PreferencesStore, EverySavedValueSurvivesARoundTrip) {
    auto p = open();
    p->ColorArc = 0x123456;
    p->ColorLine = 0xFF00FF;
    p->DefaultStepValueIN = 0.25;
    p->DefaultStepValueMM = 2.5;
    p->DefaultStepValueAAxis = 7.5;
    p->DefaultUnit = EuMillimeter;
    // Lengths go in through the setters and are checked through the raw accessors, which return
    // the stored number without the display unit conversion tested in
    // LengthsReadInTheDisplayUnitAndWriteUnchanged.
    p->setGridLineSpacing(12.7);
    p->setSafeHeightUp(9.525);
    p->setTouchplateThickness(8.5);
    p->setBorderSize(3.25);
    p->setVirtualCutDepthOffset(-1.5);
    p->setLatheDistanceToCutPoint(107.95);
    p->setLatheChuckRadius(40.5);
    p->setLatheChuckRadius2(15.25);
    p->setLatheCutDepthOffset(2.125);
    p->setSafeHeightAAxis(4.5);
    p->MultiformDocking = false;
    p->PauseCanContinue = true;
    p->SecondClickToMaterial = false;
    p->ShowUpdatePromptOnStart = false;
    p->StartupLastFilePrompt = false;
    p->ScanLimitX = 6.5;
    p->ScanLimitY = 7.5;
    p->ScanLimitZ = 1.5;
    p->ScanVelocity = 80;
    p->ScanStepSizeX = 0.05;
    p->ScanStepSizeY = 0.0625;
    p->CollectionArea = 1;
    p->VirtualChecked = true;
    p->VirtualCounter = 3;
    p->VirtualLimit = 4;
    p->VirtualPrompt = false;
    p->AAxisChecked = true;
    p->AAxisMirrorImage = true;
    p->LatheAlignment = "Left to Right (along X)";
    p->LatheSide = "Left";
    p->RouterMountPosition = "Horizontal (Sideways)";
    p->CurrentFileTap = "/home/user/jobs/part one.tap";
    p->CurrentFileTemp = "/home/user/jobs/vTemp.tap";
    // A long position keeps the stored offset and A-axis ends from being dropped on reload, as
    // AShortStoredPositionDropsTheStoredOffsets shows they would be.
    p->CurrentPosition = kLongPosition;
    p->CurrentOffset = "X=1.0000000 Y=2.0000000 Z=3.0000000 A=4.0000000";
    p->AAxisFrontEnd = "X=5.0000000 Y=6.0000000 Z=7.0000000 A=8.0000000";
    p->AAxisRearEnd = "X=9.0000000 Y=10.0000000 Z=11.0000000 A=12.0000000";
    p->HotKeysInfo[ClearXYZ2] = 0x4000 + 'Z';
    // A negative value checks that the sign of a 32-bit slot survives the file.
    p->HotKeysInfo[JogXPos2] = -7;
    p->SavePreferences();
    // Arguments are top, left, height, width, middle and window state, as the checks on q show.
    p->SaveSettings(20, 30, 700, 1200, 500, 2);
    p->SaveHotKeysInfo();

    auto q = open();
    EXPECT_EQ(q->ColorArc, 0x123456u);
    EXPECT_EQ(q->ColorLine, 0xFF00FFu);
    EXPECT_DOUBLE_EQ(q->DefaultStepValueIN, 0.25);
    EXPECT_DOUBLE_EQ(q->DefaultStepValueMM, 2.5);
    EXPECT_DOUBLE_EQ(q->DefaultStepValueAAxis, 7.5);
    EXPECT_EQ(q->DefaultUnit, EuMillimeter);
    EXPECT_DOUBLE_EQ(q->rawGridLineSpacing(), 12.7);
    EXPECT_DOUBLE_EQ(q->rawSafeHeightUp(), 9.525);
    EXPECT_DOUBLE_EQ(q->rawTouchPlateThickness(), 8.5);
    EXPECT_DOUBLE_EQ(q->rawBorderSize(), 3.25);
    EXPECT_DOUBLE_EQ(q->rawVirtualCutDepthOffset(), -1.5);
    EXPECT_DOUBLE_EQ(q->rawLatheDistanceToCutPoint(), 107.95);
    EXPECT_DOUBLE_EQ(q->rawLatheChuckRadius(), 40.5);
    EXPECT_DOUBLE_EQ(q->rawLatheChuckRadius2(), 15.25);
    EXPECT_DOUBLE_EQ(q->rawLatheCutDepthOffset(), 2.125);
    EXPECT_DOUBLE_EQ(q->rawSafeHeightAAxis(), 4.5);
    EXPECT_FALSE(q->MultiformDocking);
    EXPECT_TRUE(q->PauseCanContinue);
    EXPECT_FALSE(q->SecondClickToMaterial);
    EXPECT_FALSE(q->ShowUpdatePromptOnStart);
    EXPECT_FALSE(q->StartupLastFilePrompt);
    EXPECT_DOUBLE_EQ(q->ScanLimitX, 6.5);
    EXPECT_DOUBLE_EQ(q->ScanLimitY, 7.5);
    EXPECT_DOUBLE_EQ(q->ScanLimitZ, 1.5);
    EXPECT_DOUBLE_EQ(q->ScanVelocity, 80);
    EXPECT_DOUBLE_EQ(q->ScanStepSizeX, 0.05);
    EXPECT_DOUBLE_EQ(q->ScanStepSizeY, 0.0625);
    EXPECT_EQ(q->CollectionArea, 1);
    EXPECT_TRUE(q->VirtualChecked);
    EXPECT_EQ(q->VirtualCounter, 3);
    EXPECT_EQ(q->VirtualLimit, 4);
    EXPECT_FALSE(q->VirtualPrompt);
    EXPECT_TRUE(q->AAxisChecked);
    EXPECT_TRUE(q->AAxisMirrorImage);
    EXPECT_EQ(q->LatheAlignment, "Left to Right (along X)");
    EXPECT_EQ(q->LatheSide, "Left");
    EXPECT_EQ(q->RouterMountPosition, "Horizontal (Sideways)");
    EXPECT_EQ(q->CurrentFileTap, p->CurrentFileTap);
    EXPECT_EQ(q->CurrentFileTemp, p->CurrentFileTemp);
    EXPECT_EQ(q->CurrentPosition, p->CurrentPosition);
    EXPECT_EQ(q->CurrentOffset, p->CurrentOffset);
    EXPECT_EQ(q->AAxisFrontEnd, p->AAxisFrontEnd);
    EXPECT_EQ(q->AAxisRearEnd, p->AAxisRearEnd);
    EXPECT_EQ(q->MainFormTop, 20);
    EXPECT_EQ(q->MainFormLeft, 30);
    EXPECT_EQ(q->MainFormHeight, 700);
    EXPECT_EQ(q->MainFormWidth, 1200);
    EXPECT_EQ(q->MainFormMiddle, 500);
    EXPECT_EQ(q->MainFormWindowState, 2);
    EXPECT_EQ(q->HotKeysInfo, p->HotKeysInfo);
    // A clean reload logs nothing: no value fell back to a default.
    EXPECT_TRUE(log_.isEmpty()) << log_.join("\n").toStdString();
}

TEST_F(PreferencesStore, FloatsReadWithEitherDecimalSeparator) {
    for (QChar userSeparator : {QChar(u'.'), QChar(u',')}) {
        SeparatorScope scope(userSeparator);
        // The file mixes ',' and '.' and a plain integer, and each must read the same under either
        // user separator; the long position keeps ImageZeroX and ImageZeroY, which a short one
        // would drop.
        writeIni("[Values]\nSafeHeightUp=0,5\nGridLineSpacing=2.5\nScanVelocity=75\nImageZeroX=1,25\n"
                 "ImageZeroY=-0.75\n[Position]\nCurrentPosition=" +
                 kLongPosition.toStdString() + "\n");
        auto p = open();
        EXPECT_DOUBLE_EQ(p->rawSafeHeightUp(), 0.5);
        EXPECT_DOUBLE_EQ(p->rawGridLineSpacing(), 2.5);
        EXPECT_DOUBLE_EQ(p->ScanVelocity, 75);
        EXPECT_DOUBLE_EQ(p->ImageZeroX, 1.25);
        EXPECT_DOUBLE_EQ(p->ImageZeroY, -0.75);
        // Written back with the user's own separator.
        p->SavePreferences();
        // The key was stored as "0,5" in both runs, so the '.' run shows that the save rewrites it
        // rather than copying the stored text.
        EXPECT_EQ(storedIni().readString("Values", "SafeHeightUp", ""),
                  userSeparator == u',' ? "0,5" : "0.5");
    }
}

// Each unreadable value keeps its default and is logged with its key and text, and the other
// values still load.
TEST_F(PreferencesStore, ABadNumberKeepsThatDefaultIsLoggedAndTheRestLoads) {
    writeIni("[Values]\nSafeHeightUp=abc\nColorArc=red\nScanLimitX=1.2.3\nDefaultUnit=7\n"
             "MultiformDocking=yes\nGridLineSpacing=2\nCollectionArea=x\n");
    auto p = open();
    // 0.375 and 0x008080, that is 32896, are the first-start defaults seen in
    // FirstStartWritesTheDefaultsAndTheHotKeyRecord.
    EXPECT_DOUBLE_EQ(p->rawSafeHeightUp(), 0.375);
    EXPECT_EQ(p->ColorArc, 0x008080u);
    EXPECT_DOUBLE_EQ(p->ScanLimitX, 5.0);
    // 7 is no unit choice, so the default unit stays; "yes" is not read as a boolean, so docking
    // keeps its default of true.
    EXPECT_EQ(p->DefaultUnit, UsInches);
    EXPECT_TRUE(p->MultiformDocking);
    // A good value among bad ones still loads.
    EXPECT_DOUBLE_EQ(p->rawGridLineSpacing(), 2.0);
    // An unreadable area means none of the areas.
    EXPECT_EQ(p->CollectionArea, 255);
    // The log holds each bad key=value text as written; GridLineSpacing=2 is not among them.
    for (const char* key : {"SafeHeightUp=abc", "ColorArc=red", "ScanLimitX=1.2.3", "DefaultUnit=7",
                            "MultiformDocking=yes", "CollectionArea=x"})
        EXPECT_TRUE(log_.join("\n").contains(QLatin1String(key))) << key;
}

// Each older key's value lands in the field of its newer name, and the next save leaves the older
// keys out.
TEST_F(PreferencesStore, OlderKeyNamesAreReadAndRemovedOnSave) {
    writeIni(
        "[Position]\nCurrentPosition=" + kLongPosition.toStdString() +
        "\n[Values]\nArcColor=255\nLineColor=65280\nTouchPlateWidth=0.3\nLatheChuckDepth=5.5\n"
        "SpindleAlignment=Left to Right (along X)\nLatheRadius=1.75\nSpindleRadius=0.5\nBitDiameter=0.25\n");
    auto p = open();
    EXPECT_EQ(p->ColorArc, 255u);
    EXPECT_EQ(p->ColorLine, 65280u);
    EXPECT_DOUBLE_EQ(p->rawTouchPlateThickness(), 0.3);
    EXPECT_DOUBLE_EQ(p->rawLatheDistanceToCutPoint(), 5.5);
    EXPECT_EQ(p->LatheAlignment, "Left to Right (along X)");
    EXPECT_DOUBLE_EQ(p->rawLatheChuckRadius(), 1.75);
    EXPECT_DOUBLE_EQ(p->rawLatheChuckRadius2(), 0.5);

    p->SavePreferences();
    const platform::IniFile ini = storedIni();
    // BitDiameter is checked only for removal; no field is read from it here.
    for (const char* old : {"ArcColor", "LineColor", "TouchPlateWidth", "LatheChuckDepth", "SpindleAlignment",
                            "LatheRadius", "SpindleRadius", "BitDiameter"})
        EXPECT_FALSE(ini.hasKey("Values", old)) << old;
    // The kept values are now written under the newer names.
    EXPECT_EQ(ini.readString("Values", "ColorArc", ""), "255");
    EXPECT_EQ(ini.readString("Values", "TouchPlateThickness", ""), "0.3");
    EXPECT_EQ(ini.readString("Values", "LatheDistanceToCutPoint", ""), "5.5");
}

// A stored position too short to trust resets the offset, the A-axis front end, ImageZeroX and the
// virtual cut depth offset to zero.
TEST_F(PreferencesStore, AShortStoredPositionDropsTheStoredOffsets) {
    writeIni("[Position]\nCurrentPosition=X=0.0 Y=0.0 Z=0.0\nCurrentOffset=X=1.0 Y=1.0 Z=1.0\n"
             "AAxisFrontEnd=X=2.0 Y=2.0 Z=2.0\n[Values]\nImageZeroX=3\nVirtualCutDepthOffset=0.1\n");
    auto p = open();
    EXPECT_EQ(p->CurrentOffset, "X=0.0 Y=0.0 Z=0.0");
    EXPECT_EQ(p->AAxisFrontEnd, "X=0.0 Y=0.0 Z=0.0");
    EXPECT_DOUBLE_EQ(p->ImageZeroX, 0);
    EXPECT_DOUBLE_EQ(p->rawVirtualCutDepthOffset(), 0);
    // No save was called: the load itself rewrote the file without the dropped keys.
    const platform::IniFile ini = storedIni();
    EXPECT_FALSE(ini.hasKey("Position", "CurrentOffset"));
    EXPECT_FALSE(ini.hasKey("Values", "ImageZeroX"));
}

// Each of these stored values comes back as the first-start default for its key, although the
// round trip keeps a width of 1200 and a state of 2 that it saved itself.
TEST_F(PreferencesStore, WindowGeometryIsClampedAsItIsRead) {
    writeIni("[Position]\nMainFormWidth=1200\nMainFormMiddle=1000\nMainFormHeight=100\nMainFormLeft=-5\n"
             "MainFormWindowState=1\n");
    auto p = open();
    EXPECT_EQ(p->MainFormWidth, 964);
    EXPECT_EQ(p->MainFormMiddle, 440);
    EXPECT_EQ(p->MainFormHeight, 614);
    EXPECT_EQ(p->MainFormLeft, 1);
    EXPECT_EQ(p->MainFormWindowState, 0);
}

// Lengths are stored in DefaultUnit and converted to the display's unit when read: 9.525 mm shows
// as 9.525 / 25.4 = 0.375 in an inch display, while the raw value stays 9.525.
TEST_F(PreferencesStore, LengthsReadInTheDisplayUnitAndWriteUnchanged) {
    writeIni("[Values]\nDefaultUnit=1\nSafeHeightUp=9.525\n");
    TQZV display;
    display.UnitSize = UsInches;
    auto p = open(&display);
    EXPECT_NEAR(p->SafeHeightUp(), 0.375, 1e-12);
    EXPECT_DOUBLE_EQ(p->rawSafeHeightUp(), 9.525);
    display.UnitSize = EuMillimeter;
    EXPECT_DOUBLE_EQ(p->SafeHeightUp(), 9.525);
    // With the display and the default unit both in millimetres, the setter stores 10 as given.
    p->setSafeHeightUp(10);
    EXPECT_DOUBLE_EQ(p->rawSafeHeightUp(), 10);

    // Changing DefaultUnit changes how the stored number is read: 10 inches in a millimetre
    // display give 10 × 25.4 = 254.
    p->DefaultUnit = UsInches;
    EXPECT_NEAR(p->SafeHeightUp(), 254, 1e-9);
}

// Each row sets the three texts and checks the router, mount and lathe values derived from them;
// the sideways rows differ only by side and the upright rows only by alignment.
TEST_F(PreferencesStore, MountAndLathePositionsFollowTheTexts) {
    auto p = open();
    struct Case {
        const char *router, *side, *alignment;
        TRouterPosition routerPosition;
        TMountPosition mount;
        int lathe;
    } cases[] = {
        {"Horizontal (Sideways)", "Left", "", MountedSideways, MountedSidewaysLatheOnLeft, 2},
        {"Horizontal (Sideways)", "Right", "", MountedSideways, MountedSidewaysLatheOnRight, 3},
        {"Vertical (Top-Down)", "Left", "Left to Right (along X)", MountedUpright,
         MountedUprightLatheOnDeckAlongX, 0},
        {"Vertical (Top-Down)", "Left", "Front to Back (along Y)", MountedUpright,
         MountedUprightLatheOnDeckAlongY, 1},
        {"Upside down", "Left", "Front to Back (along Y)", NoRouter, UnMounted, 0},
    };
    // The last row's router text matches neither known text and gives no router, unmounted and
    // lathe 0.
    for (const Case& c : cases) {
        p->RouterMountPosition = c.router;
        p->LatheSide = c.side;
        p->LatheAlignment = c.alignment;
        EXPECT_EQ(p->getRouterPosition(), c.routerPosition) << c.router;
        EXPECT_EQ(p->getMountPosition(), c.mount) << c.router << " " << c.side;
        EXPECT_EQ(p->getLathePosition(), c.lathe) << c.router << " " << c.side;
    }
    // strToHex reads hex digits in either case, with or without a leading '$'; getDot("25") gives
    // "0.25".
    EXPECT_EQ(TPreferencesObject::strToHex("$FF00"), 0xFF00);
    EXPECT_EQ(TPreferencesObject::strToHex("1a"), 0x1A);
    EXPECT_EQ(TPreferencesObject::getDot("25"), "0.25");
}

// 100 bytes are fewer than the 208 of a full record, so the load leaves every key at the record's
// default, logs the problem and leaves the short file untouched.
TEST_F(PreferencesStore, AShortHotKeyFileLeavesTheKeysAndIsNotRewritten) {
    std::ofstream(files().hotKeys, std::ios::binary) << std::string(100, '\x01');
    auto p = open();
    THotKeysRec none;
    EXPECT_EQ(p->HotKeysInfo, none);
    EXPECT_EQ(fs::file_size(files().hotKeys), 100u);
    EXPECT_FALSE(log_.isEmpty());
}

TEST_F(PreferencesStore, SavingReplacesTheFileWholeAndLeavesNoTemporaryFiles) {
    auto p = open();
    const std::string before = bytesOf(files().preferences);
    // A reader that opened the file before the save keeps seeing it whole.
    std::ifstream reader(files().preferences, std::ios::binary);
    p->ColorArc = 1;
    p->SavePreferences();
    // The reader opened before the save still gets the old bytes, which holds only if the save
    // puts a new file in place of the old one instead of writing into it.
    const std::string seen{std::istreambuf_iterator<char>(reader), std::istreambuf_iterator<char>()};
    EXPECT_EQ(seen, before);
    EXPECT_EQ(storedIni().readString("Values", "ColorArc", ""), "1");
    int entries = 0;
    for (const auto& e : fs::directory_iterator(folder())) {
        (void)e;
        ++entries;
    }
    // A temporary file left over from the save would show up as a third entry.
    EXPECT_EQ(entries, 2); // CPPref.ini and HotKeys.qzv

    // A folder that is gone: the save reports it and nothing is left behind.
    PreferencesFiles gone{folder() / "missing" / "CPPref.ini", folder() / "missing" / "HotKeys.qzv"};
    EXPECT_THROW(WriteFileReplacing(gone.preferences, "x"), EFileWriteError);
}

} // namespace
