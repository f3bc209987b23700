// The preferences window's logic without widgets: range checks, unit
// switching of the length edits, saving with refusals and reprocess marks,
// and the stored virtual readings.

#include "hot_key_codes.h"
#include "preferences_edit_model.h"

#include "../common/QStringPrinter.h"
#include "../common/SeparatorScope.h"
#include "controlpanel/machine/QZV.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace millora;
namespace fs = std::filesystem;

namespace {

// Builds a TPreferencesObject over an ini file and a hot key file in a temporary folder, plus an
// edit model over it. dot_ is declared first, so it is constructed before the other members and
// outlives none of them.
class PreferencesEdits : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        prefs_ = std::make_unique<TPreferencesObject>(
            PreferencesFiles{folder() / "CPPref.ini", folder() / "HotKeys.qzv"}, &qzv_, nullptr);
        model_ = std::make_unique<PreferencesEditModel>(*prefs_);
        // show() loads the stored preferences into model_->values; the later checks rely on the
        // defaults it reads, such as grid spacing 1 and safe height 0.375 in inches.
        model_->show();
    }
    fs::path folder() const { return fs::path(dir_.path().toStdString()); }

    SeparatorScope dot_{u'.'};
    QTemporaryDir dir_;
    TQZV qzv_;
    std::unique_ptr<TPreferencesObject> prefs_;
    std::unique_ptr<PreferencesEditModel> model_;
};

TEST_F(PreferencesEdits, RangeChecksOnLeavingAnEdit) {
    const QString safeSmall = "/!\\ Warning SafeHeight is too small. Setting will be ignored!";
    const QString safeLarge =
        "/!\\ Warning SafeHeight is too large. Gantry could hit top of machine and lose Z "
        "position during run or automated jog operation!";
    const QString touchSmall =
        "/!\\ Warning TouchPlate Thickness is too small. Z0.0 will be higher than material "
        "when using your touchplate!";
    const QString touchLarge =
        "/!\\ Warning TouchPlate Thickness is too large. Z0.0 will be below your material "
        "surface when using your touchplate!";
    const QString gridSmall = "/!\\ Warning Grid Line spacing is too small. Setting will be ignored!";
    const QString gridLarge = "/!\\ Warning Grid Line spacing is too large. Setting will be ignored!";
    const QString offsetSmall = "/!\\ Warning Offset is too deep. Setting will be ignored!";
    const QString offsetLarge =
        "/!\\ Warning Offset is too far away from cutting material. Setting will be ignored!";
    struct Case {
        LengthEdit edit;
        TUnitSize unit;
        QString text;
        QString warning; // empty: accepted
    } cases[] = {
        {LengthEdit::SafeHeightUp, UsInches, "0.124", safeSmall},
        {LengthEdit::SafeHeightUp, UsInches, "0.125", ""},
        {LengthEdit::SafeHeightUp, UsInches, "1.06", ""},
        {LengthEdit::SafeHeightUp, UsInches, "2", safeLarge},
        {LengthEdit::SafeHeightUp, EuMillimeter, "2.9", safeSmall},
        {LengthEdit::SafeHeightUp, EuMillimeter, "27", ""},
        {LengthEdit::SafeHeightUp, EuMillimeter, "27,1", safeLarge},
        {LengthEdit::AAxisSafeHeight, UsInches, "", safeSmall},
        {LengthEdit::AAxisSafeHeight, EuMillimeter, "28", safeLarge},
        {LengthEdit::TouchPlateThickness, UsInches, "0.24", touchSmall},
        {LengthEdit::TouchPlateThickness, UsInches, "0.41", touchLarge},
        {LengthEdit::TouchPlateThickness, EuMillimeter, "6.35", ""},
        {LengthEdit::TouchPlateThickness, EuMillimeter, "10.2", touchLarge},
        {LengthEdit::GridLineSpacing, UsInches, "0.039", gridSmall},
        {LengthEdit::GridLineSpacing, UsInches, "4.01", gridLarge},
        {LengthEdit::GridLineSpacing, EuMillimeter, "0.9", gridSmall},
        {LengthEdit::GridLineSpacing, EuMillimeter, "101.6", ""},
        {LengthEdit::VirtualCutDepthOffset, UsInches, "-0.26", offsetSmall},
        {LengthEdit::VirtualCutDepthOffset, UsInches, "-0.25", ""},
        {LengthEdit::LatheCutDepthOffset, EuMillimeter, "6.4", offsetLarge},
        {LengthEdit::LatheCutDepthOffset, EuMillimeter, "abc", ""}, // unreadable counts as 0
        {LengthEdit::BorderSize, UsInches, "500", ""},              // not checked
    };
    // Each case sets the unit and the edit text, then leaves the edit. refused must be set exactly
    // when a warning came back. The rows fix the bounds: inch safe height accepts 0.125 to 1.06
    // and refuses 0.124 and 2; millimetres refuse 2.9 and accept 27. An empty A axis safe height
    // reads as too small, while unreadable offset text passes.
    for (const Case& c : cases) {
        model_->values.unit = c.unit;
        model_->values.length(c.edit) = c.text;
        const std::optional<QString> warning = model_->leaveEdit(c.edit);
        EXPECT_EQ(warning.value_or(QString()), c.warning) << c.text.toStdString();
        EXPECT_EQ(model_->refused(c.edit), !c.warning.isEmpty()) << c.text.toStdString();
    }
}

TEST_F(PreferencesEdits, SwitchingUnitsConvertsEveryLengthEditOnce) {
    EXPECT_EQ(model_->values.length(LengthEdit::GridLineSpacing), "1");
    EXPECT_EQ(model_->values.length(LengthEdit::SafeHeightUp), "0.375");
    model_->values.length(LengthEdit::BorderSize) = "";
    // No warnings come back because every default is in range. Conversion multiplies by 25.4: a
    // grid spacing of 1 inch becomes 25.4 and a safe height of 0.375 becomes 9.525.
    EXPECT_TRUE(model_->chooseUnit(EuMillimeter).isEmpty());
    EXPECT_EQ(model_->values.length(LengthEdit::GridLineSpacing), "25.4");
    EXPECT_EQ(model_->values.length(LengthEdit::SafeHeightUp), "9.525");
    // 9.4996 is 0.374 inches times 25.4 with every digit kept; 107.95 on the next line is 4.25
    // inches.
    EXPECT_EQ(model_->values.length(LengthEdit::TouchPlateThickness), "9.4996");
    EXPECT_EQ(model_->values.length(LengthEdit::LatheDistanceToCutPoint), "107.95");
    EXPECT_EQ(model_->values.length(LengthEdit::BorderSize), ""); // empty stays empty
    // Picking the same unit again changes nothing.
    model_->chooseUnit(EuMillimeter);
    EXPECT_EQ(model_->values.length(LengthEdit::GridLineSpacing), "25.4");

    // Converting back divides by 25.4 and restores the short inch texts, so a round trip adds no
    // digits.
    model_->chooseUnit(UsInches);
    EXPECT_EQ(model_->values.length(LengthEdit::GridLineSpacing), "1");
    EXPECT_EQ(model_->values.length(LengthEdit::SafeHeightUp), "0.375");

    // A switch re-checks the three checked edits in the new unit.
    model_->values.length(LengthEdit::SafeHeightUp) = "0.1";
    const QStringList warnings = model_->chooseUnit(EuMillimeter);
    ASSERT_EQ(warnings.size(), 1);
    EXPECT_EQ(warnings.first(), "/!\\ Warning SafeHeight is too small. Setting will be ignored!");
    EXPECT_TRUE(model_->refused(LengthEdit::SafeHeightUp));
}

TEST_F(PreferencesEdits, SavingInTheNewUnitStoresEveryLengthInIt) {
    // Stores 0.5 inch and reloads it into the form with show(), so this stored value, not the
    // refused edit, is what apply keeps.
    prefs_->setSafeHeightUp(0.5);
    model_->show();
    model_->values.length(LengthEdit::SafeHeightUp) = "2"; // refused in inches
    ASSERT_TRUE(model_->leaveEdit(LengthEdit::SafeHeightUp).has_value());
    // The refused 2 inches would convert to 50.8 mm, beyond the refused 27,1, so the edit stays
    // refused after the switch.
    model_->chooseUnit(EuMillimeter);
    // Still refused after the switch (50.8 mm is too large as well).
    model_->values.length(LengthEdit::LatheDistanceToCutPoint) = "";
    const PreferencesApplyResult r = model_->apply();
    EXPECT_EQ(prefs_->DefaultUnit, EuMillimeter);
    // 0.5 inch is kept and stored as 12.7 in millimetres, and the grid spacing of 1 inch as 25.4.
    EXPECT_NEAR(prefs_->rawSafeHeightUp(), 0.5 * 25.4, 1e-9); // the kept value, in millimetres
    EXPECT_NEAR(prefs_->rawGridLineSpacing(), 25.4, 1e-9);
    EXPECT_NEAR(prefs_->rawLatheDistanceToCutPoint(), 107.95, 1e-9);
    EXPECT_TRUE(r.reprocessFile);
    EXPECT_DOUBLE_EQ(r.jogStep, 5);

    // Shown in millimetres now, the stored lengths read back unchanged.
    qzv_.UnitSize = EuMillimeter;
    EXPECT_NEAR(prefs_->SafeHeightUp(), 12.7, 1e-9);
    // A second pass without edits changes nothing and marks nothing.
    model_->show();
    EXPECT_EQ(model_->values.length(LengthEdit::SafeHeightUp), "12.7");
    EXPECT_FALSE(model_->refused(LengthEdit::SafeHeightUp));
    model_->values.length(LengthEdit::SafeHeightUp) = "12.7";
    EXPECT_FALSE(model_->leaveEdit(LengthEdit::SafeHeightUp).has_value());
    const PreferencesApplyResult again = model_->apply();
    EXPECT_FALSE(again.reprocessFile);
    EXPECT_NEAR(prefs_->rawSafeHeightUp(), 12.7, 1e-9);
}

TEST_F(PreferencesEdits, ReprocessMarksAndOtherChoices) {
    struct Case {
        const char* what;
        std::function<void(PreferencesFormValues&)> change;
        bool reprocess;
    } cases[] = {
        {"nothing", [](PreferencesFormValues&) {}, false},
        {"border", [](PreferencesFormValues& v) { v.length(LengthEdit::BorderSize) = "2"; }, false},
        {"chuck radius", [](PreferencesFormValues& v) { v.length(LengthEdit::LatheChuckRadius) = "1.5"; },
         true},
        {"empty offset", [](PreferencesFormValues& v) { v.length(LengthEdit::VirtualCutDepthOffset) = ""; },
         true},
        {"area",
         [](PreferencesFormValues& v) {
             v.imageChecked = false;
             v.materialChecked = true;
         },
         true},
        {"hidden image area", [](PreferencesFormValues& v) { v.imageVisible = false; }, true},
        {"router", [](PreferencesFormValues& v) { v.routerMountPosition = "Horizontal (Sideways)"; }, true},
        {"side", [](PreferencesFormValues& v) { v.latheSide = "Left"; }, true},
        {"no alignment chosen", [](PreferencesFormValues& v) { v.latheAlignment.clear(); }, false},
    };
    // SetUp runs again for each case, rebuilding prefs_ and model_ over the same files before
    // applying one change. Border size and an unchanged form ask for no reprocess. Lathe, area,
    // router, visibility and offset changes do, even an emptied offset.
    for (const Case& c : cases) {
        SetUp();
        c.change(model_->values);
        EXPECT_EQ(model_->apply().reprocessFile, c.reprocess) << c.what;
    }
    // After the last case cleared the alignment and applied, the stored alignment still reads
    // Front to Back (along Y).
    EXPECT_EQ(prefs_->LatheAlignment, "Front to Back (along Y)");
    // An index of -1 is stored as a limit of 0, and the form index is set back to 0 as well.
    model_->values.virtualLimitIndex = -1;
    model_->apply();
    EXPECT_EQ(prefs_->VirtualLimit, 0);
    EXPECT_EQ(model_->values.virtualLimitIndex, 0);
}

TEST(PreferencesHints, FollowTheUnit) {
    const UnitHints mm = UnitHintsFor(EuMillimeter);
    // The hints quote sample values in the chosen unit: 13.5 mm for safe height, 1.0 inch for grid
    // spacing and 0.374 inch for the touch plate.
    EXPECT_EQ(mm.safeHeightHint, "How far from the material is far enough to avoid hitting clamps, 13.5 mm?");
    const UnitHints in = UnitHintsFor(UsInches);
    EXPECT_EQ(in.gridHint, "What should the distance between the grid lines represent, 1.0 inches?");
    EXPECT_EQ(in.touchPlateHint, "How thick is the touchplate, 0.374 inches?");
}

class VirtualReadingsFile : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir_.isValid()); }
    // Each call rewrites the same vtc.qzv in the temporary folder, one line per string.
    fs::path write(const std::vector<std::string>& lines) {
        const fs::path path = fs::path(dir_.path().toStdString()) / "vtc.qzv";
        std::ofstream out(path);
        for (const std::string& l : lines)
            out << l << "\n";
        return path;
    }
    SeparatorScope dot_{u'.'};
    QTemporaryDir dir_;
    TQZV qzv_;
};

std::string Reading(int i) {
    // X is the index followed by 5.4, so Reading(1) gives X=15.4 and Reading(5) gives X=55.4, with
    // Y, Z and A fixed.
    return "X=" + std::to_string(i) + "5.4000000 Y=50.8000000 Z=-2.5400000 A=0.0000000";
}

TEST_F(VirtualReadingsFile, MoreThanFivePointsReadOnlyTheFirstFive) {
    std::vector<std::string> lines;
    for (int i = 1; i <= 7; ++i)
        lines.push_back(Reading(i));
    const fs::path path = write(lines);
    // Only the first five of seven lines are read, and the points keep millimetres. Passing true
    // lists them in inches: 15.4/25.4 gives 0.606, 50.8 gives 2.000 and -2.54 gives -0.100.
    const VirtualReadings r = LoadVirtualReadings(path, qzv_, true);
    ASSERT_EQ(r.points.size(), 5u);
    EXPECT_DOUBLE_EQ(r.points[4].X, 55.4);
    ASSERT_EQ(r.listed.size(), 5);
    EXPECT_EQ(r.listed[0], "Reading 1 : X=0.606 Y=2.000 Z=-0.100");
    EXPECT_FALSE(r.fileDeleted);
    EXPECT_TRUE(fs::exists(path));
    // Millimetres are listed as they are.
    EXPECT_EQ(LoadVirtualReadings(path, qzv_, false).listed[1], "Reading 2 : X=25.400 Y=50.800 Z=-2.540");
}

TEST_F(VirtualReadingsFile, DamagedFilesAreDeleted) {
    // First line of 37 characters.
    const fs::path shortFirst = write({"X=1.0000000 Y=2.0000000 Z=3.000000000", Reading(1)});
    VirtualReadings r = LoadVirtualReadings(shortFirst, qzv_, false);
    // A first line of that length makes the loader delete the file and return no points, even
    // though the next line is valid.
    EXPECT_TRUE(r.fileDeleted);
    EXPECT_TRUE(r.points.empty());
    EXPECT_FALSE(fs::exists(shortFirst));

    // A line without '=' after two good readings keeps the two points read before it, drops the
    // rest and deletes the file.
    const fs::path noEquals = write({Reading(1), Reading(2), "garbage", Reading(3)});
    r = LoadVirtualReadings(noEquals, qzv_, false);
    EXPECT_TRUE(r.fileDeleted);
    EXPECT_EQ(r.points.size(), 2u);
    EXPECT_FALSE(fs::exists(noEquals));

    // Loading a file that no longer exists returns no points and reports no deletion.
    r = LoadVirtualReadings(noEquals, qzv_, false); // missing: nothing
    EXPECT_FALSE(r.fileDeleted);
    EXPECT_TRUE(r.points.empty());
}

} // namespace

namespace {

TEST(HotKeyCodes, StoredShortcutsMapToKeysAndBack) {
    const std::pair<std::int32_t, QKeyCombination> cases[] = {
        {39, QKeyCombination(Qt::Key_Right)},
        {16460, QKeyCombination(Qt::ControlModifier, Qt::Key_L)},
        {107, QKeyCombination(Qt::KeypadModifier, Qt::Key_Plus)},
        {109, QKeyCombination(Qt::KeypadModifier, Qt::Key_Minus)},
        {12, QKeyCombination(Qt::Key_Clear)},
        {0x2000 + 0x8000 + 113, QKeyCombination(Qt::ShiftModifier | Qt::AltModifier, Qt::Key_F2)},
        {101, QKeyCombination(Qt::KeypadModifier, Qt::Key_5)},
        {'7', QKeyCombination(Qt::Key_7)},
    };
    // Each stored code must map to its key combination and back to the same code. The rows include
    // keypad keys, plain keys, and a code with two values added to 113 for Shift+Alt+F2.
    for (const auto& [shortcut, keys] : cases) {
        EXPECT_EQ(KeyCombinationOfShortcut(shortcut), keys) << shortcut;
        EXPECT_EQ(ShortcutOfKeyCombination(keys), shortcut) << shortcut;
    }
    // Code 0 maps to Key_unknown, and a key with no stored code, such as Key_Eacute, maps to 0.
    EXPECT_EQ(KeyCombinationOfShortcut(0).key(), Qt::Key_unknown);
    EXPECT_EQ(ShortcutOfKeyCombination(QKeyCombination(Qt::Key_Eacute)), 0);
}

} // namespace
