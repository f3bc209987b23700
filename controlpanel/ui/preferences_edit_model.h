#pragma once

#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/HotKeysFile.h"
#include "controlpanel/machine/PreferencesObject.h"

#include <QString>
#include <QStringList>

#include <array>
#include <filesystem>
#include <optional>
#include <vector>

class TQZV;

namespace millora {

// The length edits of the preferences window, all in the chosen unit.
enum class LengthEdit {
    SafeHeightUp,
    AAxisSafeHeight,
    TouchPlateThickness,
    GridLineSpacing,
    VirtualCutDepthOffset,
    LatheCutDepthOffset,
    BorderSize,
    LatheDistanceToCutPoint,
    LatheChuckRadius,
    LatheChuckRadius2,
};
inline constexpr int kLengthEditCount = 10;

// The limits an edit is checked against when it is left, with the warnings.
struct LengthRange {
    double minInches, maxInches, minMillimeters, maxMillimeters;
    QString tooSmall, tooLarge;
};
std::optional<LengthRange> RangeOf(LengthEdit edit);

// What an empty edit saves, in inches (scaled for millimetres).
double EmptyEditDefaultInches(LengthEdit edit);

// The example texts and questions shown as hints of three edits.
struct UnitHints {
    QString gridText, safeHeightText, touchPlateText;
    QString gridHint, safeHeightHint, touchPlateHint;
};
UnitHints UnitHintsFor(TUnitSize unit);

// A number as typed: any accepted decimal separator; anything else is 0.
double LenientNumber(const QString& text);
// The shortest text of a value with the user's decimal separator.
QString ShortestNumberText(double value);

// Everything the window shows, as plain values.
struct PreferencesFormValues {
    std::uint32_t colorArc = 0, colorLine = 0;
    TUnitSize unit = UsInches;
    std::array<QString, kLengthEditCount> lengths;
    QString stepInches, stepMillimeters, stepAAxis;
    bool multiformDocking = false, pauseCanContinue = false, startupLastFilePrompt = false,
         secondClickToMaterial = false, showUpdatePromptOnStart = false, aAxisMirrorImage = false,
         virtualPrompt = false;
    QString routerMountPosition, latheSide, latheAlignment; // empty: nothing chosen
    int virtualLimitIndex = -1;                             // -1: nothing chosen
    bool imageChecked = false, imageVisible = true, materialChecked = false, deckChecked = false;
    THotKeysRec hotKeys;

    QString& length(LengthEdit e) { return lengths[static_cast<size_t>(e)]; }
    const QString& length(LengthEdit e) const { return lengths[static_cast<size_t>(e)]; }
};

// What saving changed beyond the settings.
struct PreferencesApplyResult {
    bool reprocessFile = false; // the loaded job must be prepared again
    double jogStep = 0;         // the jog step of the chosen unit
};

// The preferences window's logic: fills the form from the store, switches the
// length edits between units, checks ranges and writes the form back.
class PreferencesEditModel {
public:
    explicit PreferencesEditModel(TPreferencesObject& preferences) : p_(preferences) {}

    // Form values from the store (lengths in the stored unit).
    void show();
    // The operator picked a unit: the length edits are converted and the
    // range checks of grid spacing, safe height and touch plate run again;
    // returns their warnings.
    QStringList chooseUnit(TUnitSize unit);
    // The operator left an edit: its warning, or nothing when the value fits
    // (the edit's refusal is set or cleared).
    std::optional<QString> leaveEdit(LengthEdit edit);
    bool refused(LengthEdit edit) const;
    TUnitSize lastUnit() const { return lastUnit_; }

    // The form into the store (the files are written by the caller).
    PreferencesApplyResult apply();

    PreferencesFormValues values;

private:
    TPreferencesObject& p_;
    TUnitSize lastUnit_ = UsInches;
    std::array<bool, kLengthEditCount> refused_{};
};

// Stored virtual readings of the main window's five virtual points.
struct VirtualReadings {
    std::vector<TXyza> points; // at most five, in file order
    QStringList listed;        // "Reading n : X=.. Y=.. Z=.."
    bool fileDeleted = false;
};
inline constexpr int kVirtualPointCount = 5;

// Reads a readings file; a file whose first line is too short, or that holds
// a line without "=", is deleted. Only the first five points are taken.
VirtualReadings LoadVirtualReadings(const std::filesystem::path& file, const TQZV& qzv, bool inchesShown);

} // namespace millora
