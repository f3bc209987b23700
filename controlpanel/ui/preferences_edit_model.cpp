/*
 * Backs the preferences window with plain data. show copies the store into PreferencesFormValues
 * as texts. leaveEdit and chooseUnit range-check and convert the length texts while the form is
 * open. apply writes the form back and reports whether the loaded job needs reprocessing. refused_
 * is shared among them: a failed range check sets it, show or a passing check clears it, and apply
 * reads it to keep the stored value. LoadVirtualReadings separately reads and checks a file of
 * stored virtual readings.
 */
#include "preferences_edit_model.h"

#include "common/core/StringUtilities.h"
#include "controlpanel/machine/QZV.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <system_error>

namespace millora {

namespace {

// LengthEdit enumerators count up from 0 in declaration order, so the cast indexes refused_ and
// lengths, which both hold kLengthEditCount entries.
size_t Index(LengthEdit e) {
    return static_cast<size_t>(e);
}

const QString kSafeHeightSmall =
    QStringLiteral("/!\\ Warning SafeHeight is too small. Setting will be ignored!");
const QString kSafeHeightLarge = QStringLiteral(
    "/!\\ Warning SafeHeight is too large. Gantry could hit top of machine and lose Z position "
    "during run or automated jog operation!");
const QString kOffsetSmall = QStringLiteral("/!\\ Warning Offset is too deep. Setting will be ignored!");
const QString kOffsetLarge =
    QStringLiteral("/!\\ Warning Offset is too far away from cutting material. Setting will be ignored!");

// Returns the setting in the store's current unit. The trailing 0 is reached only for a value
// outside the listed enumerators.
double Stored(const TPreferencesObject& p, LengthEdit e) {
    switch (e) {
    case LengthEdit::SafeHeightUp:
        return p.rawSafeHeightUp();
    case LengthEdit::AAxisSafeHeight:
        return p.rawSafeHeightAAxis();
    case LengthEdit::TouchPlateThickness:
        return p.rawTouchPlateThickness();
    case LengthEdit::GridLineSpacing:
        return p.rawGridLineSpacing();
    case LengthEdit::VirtualCutDepthOffset:
        return p.rawVirtualCutDepthOffset();
    case LengthEdit::LatheCutDepthOffset:
        return p.rawLatheCutDepthOffset();
    case LengthEdit::BorderSize:
        return p.rawBorderSize();
    case LengthEdit::LatheDistanceToCutPoint:
        return p.rawLatheDistanceToCutPoint();
    case LengthEdit::LatheChuckRadius:
        return p.rawLatheChuckRadius();
    case LengthEdit::LatheChuckRadius2:
        return p.rawLatheChuckRadius2();
    }
    return 0;
}

void Store(TPreferencesObject& p, LengthEdit e, double v) {
    switch (e) {
    case LengthEdit::SafeHeightUp:
        return p.setSafeHeightUp(v);
    case LengthEdit::AAxisSafeHeight:
        return p.setSafeHeightAAxis(v);
    case LengthEdit::TouchPlateThickness:
        return p.setTouchplateThickness(v);
    case LengthEdit::GridLineSpacing:
        return p.setGridLineSpacing(v);
    case LengthEdit::VirtualCutDepthOffset:
        return p.setVirtualCutDepthOffset(v);
    case LengthEdit::LatheCutDepthOffset:
        return p.setLatheCutDepthOffset(v);
    case LengthEdit::BorderSize:
        return p.setBorderSize(v);
    case LengthEdit::LatheDistanceToCutPoint:
        return p.setLatheDistanceToCutPoint(v);
    case LengthEdit::LatheChuckRadius:
        return p.setLatheChuckRadius(v);
    case LengthEdit::LatheChuckRadius2:
        return p.setLatheChuckRadius2(v);
    }
}

// Changing these changes the tool path of a loaded lathe or virtual job.
bool MarksReprocess(LengthEdit e) {
    return e == LengthEdit::LatheDistanceToCutPoint || e == LengthEdit::LatheChuckRadius ||
           e == LengthEdit::LatheChuckRadius2 || e == LengthEdit::VirtualCutDepthOffset ||
           e == LengthEdit::LatheCutDepthOffset;
}

// The window converts its edits with the plain 25.4, so that 1 inch shows
// as 25.4 and not as the stored constant's 25.3999999999726.
constexpr double kEditInch = 25.4;

// The factor that turns a length in from into one in to. For example, 0.5 inches to millimetres
// gives 12.7. The same unit, or any other pair, gives 1.
double UnitFactor(TUnitSize from, TUnitSize to) {
    if (from == UsInches && to == EuMillimeter) return kEditInch;
    if (from == EuMillimeter && to == UsInches) return 1.0 / kEditInch;
    return 1.0;
}

bool SameValue(double a, double b) {
    return std::fabs(a - b) <= 1e-9 * std::max({1.0, std::fabs(a), std::fabs(b)});
}

// A blank step takes the default, but unparseable text still gives 0 through LenientNumber.
double StepOr(const QString& text, double def) {
    return text.trimmed().isEmpty() ? def : LenientNumber(text);
}

} // namespace

// Inch and millimetre limits are separate numbers, not conversions of each other. Safe height
// allows 0.125 to 1.06 inches but 3 to 27 mm. leaveEdit treats both limits as inclusive.
std::optional<LengthRange> RangeOf(LengthEdit edit) {
    switch (edit) {
    case LengthEdit::SafeHeightUp:
    case LengthEdit::AAxisSafeHeight:
        return LengthRange{0.125, 1.06, 3, 27, kSafeHeightSmall, kSafeHeightLarge};
    case LengthEdit::TouchPlateThickness:
        return LengthRange{
            0.25,
            0.4,
            6.35,
            10.16,
            QStringLiteral("/!\\ Warning TouchPlate Thickness is too small. Z0.0 will be higher "
                           "than material when using your touchplate!"),
            QStringLiteral("/!\\ Warning TouchPlate Thickness is too large. Z0.0 will be below "
                           "your material surface when using your touchplate!")};
    case LengthEdit::GridLineSpacing:
        return LengthRange{
            0.03937,
            4,
            1,
            101.6,
            QStringLiteral("/!\\ Warning Grid Line spacing is too small. Setting will be ignored!"),
            QStringLiteral("/!\\ Warning Grid Line spacing is too large. Setting will be ignored!")};
    case LengthEdit::VirtualCutDepthOffset:
    case LengthEdit::LatheCutDepthOffset:
        return LengthRange{-0.25, 0.25, -6.35, 6.35, kOffsetSmall, kOffsetLarge};
    // BorderSize, LatheDistanceToCutPoint and both chuck radii have no range, so leaveEdit never
    // refuses them.
    default:
        return std::nullopt;
    }
}

// apply multiplies these by 25.4 in millimetres, so an empty safe height saves 0.375 × 25.4 =
// 9.525. The offsets and BorderSize save 0.
double EmptyEditDefaultInches(LengthEdit edit) {
    switch (edit) {
    case LengthEdit::SafeHeightUp:
        return 0.375;
    case LengthEdit::AAxisSafeHeight:
        return 0.125;
    case LengthEdit::TouchPlateThickness:
        return 0.374;
    case LengthEdit::GridLineSpacing:
        return 1;
    case LengthEdit::LatheDistanceToCutPoint:
        return 4.25;
    case LengthEdit::LatheChuckRadius:
        return 0.6;
    case LengthEdit::LatheChuckRadius2:
        return 1.5;
    default:
        return 0;
    }
}

UnitHints UnitHintsFor(TUnitSize unit) {
    UnitHints h;
    if (unit == EuMillimeter) {
        h.gridText = QStringLiteral("5.0 mm");
        h.safeHeightText = QStringLiteral("13.5 mm");
        h.touchPlateText = QStringLiteral("9.5 mm");
    } else {
        h.gridText = QStringLiteral("1.0 inches");
        h.safeHeightText = QStringLiteral("0.53 inches");
        h.touchPlateText = QStringLiteral("0.374 inches");
    }
    h.gridHint = QStringLiteral("What should the distance between the grid lines represent, ") + h.gridText +
                 QStringLiteral("?");
    h.safeHeightHint = QStringLiteral("How far from the material is far enough to avoid hitting clamps, ") +
                       h.safeHeightText + QStringLiteral("?");
    h.touchPlateHint =
        QStringLiteral("How thick is the touchplate, ") + h.touchPlateText + QStringLiteral("?");
    return h;
}

// A failed conversion gives 0. For safe height this fails the minimum, since 0 < 0.125, but an
// offset accepts it, since 0 lies inside -0.25 to 0.25.
double LenientNumber(const QString& text) {
    try {
        return StrToFloatNormalized(text, QStringLiteral("0"));
    } catch (const EConvertError&) {
        return 0;
    }
}

// The dot becomes the locale's separator, so 12.7 shows as "12,7" where the separator is a comma.
QString ShortestNumberText(double value) {
    QString s = FloatToGeneralDotText(value);
    s.replace(u'.', LocaleDecimalSeparator());
    return s;
}

void PreferencesEditModel::show() {
    values.colorArc = p_.ColorArc;
    values.colorLine = p_.ColorLine;
    lastUnit_ = p_.DefaultUnit;
    values.unit = p_.DefaultUnit;
    // The stored values are in the stored unit, which the form starts in.
    for (int i = 0; i < kLengthEditCount; ++i)
        values.lengths[static_cast<size_t>(i)] = ShortestNumberText(Stored(p_, static_cast<LengthEdit>(i)));
    values.stepInches = ShortestNumberText(p_.DefaultStepValueIN);
    values.stepMillimeters = ShortestNumberText(p_.DefaultStepValueMM);
    values.stepAAxis = ShortestNumberText(p_.DefaultStepValueAAxis);
    values.multiformDocking = p_.MultiformDocking;
    values.pauseCanContinue = p_.PauseCanContinue;
    values.startupLastFilePrompt = p_.StartupLastFilePrompt;
    values.secondClickToMaterial = p_.SecondClickToMaterial;
    values.showUpdatePromptOnStart = p_.ShowUpdatePromptOnStart;
    values.aAxisMirrorImage = p_.AAxisMirrorImage;
    values.virtualPrompt = p_.VirtualPrompt;
    values.routerMountPosition = p_.RouterMountPosition;
    values.latheSide = p_.LatheSide;
    values.latheAlignment = p_.LatheAlignment;
    values.virtualLimitIndex = p_.VirtualLimit;
    // A CollectionArea other than 0, 1 or 2 leaves all three boxes unchecked.
    values.deckChecked = p_.CollectionArea == 0;
    values.materialChecked = p_.CollectionArea == 1;
    values.imageChecked = p_.CollectionArea == 2;
    values.hotKeys = p_.HotKeysInfo;
    // Freshly shown values are the stored ones: nothing is refused.
    refused_.fill(false);
}

bool PreferencesEditModel::refused(LengthEdit edit) const {
    return refused_[Index(edit)];
}

// Unranged edits return nothing and leave their refusal as it was. The range is chosen by
// values.unit, so with millimetres chosen a safe height of "2" is below 3 and is refused.
std::optional<QString> PreferencesEditModel::leaveEdit(LengthEdit edit) {
    const std::optional<LengthRange> range = RangeOf(edit);
    if (!range) return std::nullopt;
    const double v = LenientNumber(values.length(edit));
    const bool mm = values.unit == EuMillimeter;
    const double lo = mm ? range->minMillimeters : range->minInches;
    const double hi = mm ? range->maxMillimeters : range->maxInches;
    if (v < lo) {
        refused_[Index(edit)] = true;
        return range->tooSmall;
    }
    if (v > hi) {
        refused_[Index(edit)] = true;
        return range->tooLarge;
    }
    refused_[Index(edit)] = false;
    return std::nullopt;
}

QStringList PreferencesEditModel::chooseUnit(TUnitSize unit) {
    // The unit is recorded even when no conversion follows.
    values.unit = unit;
    QStringList warnings;
    if (unit == lastUnit_) return warnings;
    const double factor = UnitFactor(lastUnit_, unit);
    // All ten texts are converted, refused or not, while blank ones stay blank so apply still
    // saves their defaults. Step texts are left as typed, since each unit has its own.
    for (QString& text : values.lengths)
        if (!text.trimmed().isEmpty()) text = ShortestNumberText(LenientNumber(text) * factor);
    // The next switch converts from this unit. Only the three edits below are rechecked, so the
    // offsets keep their earlier refusal. For example, a safe height of 0.1 inches becomes 2.54 mm
    // and warns as too small.
    lastUnit_ = unit;
    for (LengthEdit e :
         {LengthEdit::GridLineSpacing, LengthEdit::SafeHeightUp, LengthEdit::TouchPlateThickness})
        if (std::optional<QString> w = leaveEdit(e)) warnings << *w;
    return warnings;
}

PreferencesApplyResult PreferencesEditModel::apply() {
    PreferencesApplyResult result;
    // Refused values keep the stored value, carried into the chosen unit.
    const double factor = UnitFactor(p_.DefaultUnit, values.unit);
    const double emptyScale = values.unit == EuMillimeter ? kEditInch : 1.0;

    p_.ColorArc = values.colorArc;
    p_.ColorLine = values.colorLine;

    for (int i = 0; i < kLengthEditCount; ++i) {
        const auto e = static_cast<LengthEdit>(i);
        // Stored reads each value before Store replaces it, so the comparison below uses the
        // previous setting.
        const double stored = Stored(p_, e) * factor;
        const QString& text = values.length(e);
        const bool empty = text.trimmed().isEmpty();
        double v;
        // A refusal outranks blank text, which outranks the typed value. Every branch yields the
        // chosen unit, which becomes DefaultUnit below.
        if (refused_[Index(e)])
            v = stored;
        else if (empty)
            v = EmptyEditDefaultInches(e) * emptyScale;
        else
            v = LenientNumber(text);
        // A blank reprocessing edit always marks reprocessing, even when its default equals the
        // stored value. A refused one never does.
        if (MarksReprocess(e) && !refused_[Index(e)] && (empty || !SameValue(v, stored)))
            result.reprocessFile = true;
        Store(p_, e, v);
    }

    // The image box counts only while it is visible. It outranks material, which outranks deck.
    // With none checked, 255 is saved.
    std::uint8_t area = 255;
    if (values.imageChecked && values.imageVisible)
        area = 2;
    else if (values.materialChecked)
        area = 1;
    else if (values.deckChecked)
        area = 0;
    if (area != p_.CollectionArea) result.reprocessFile = true;
    p_.CollectionArea = area;

    p_.MultiformDocking = values.multiformDocking;
    p_.PauseCanContinue = values.pauseCanContinue;
    p_.StartupLastFilePrompt = values.startupLastFilePrompt;
    p_.SecondClickToMaterial = values.secondClickToMaterial;
    p_.ShowUpdatePromptOnStart = values.showUpdatePromptOnStart;
    p_.AAxisMirrorImage = values.aAxisMirrorImage;
    p_.VirtualPrompt = values.virtualPrompt;
    p_.DefaultUnit = values.unit;
    // Blank steps fall back to 0.1 inches, 5 mm and 15 for the A axis.
    p_.DefaultStepValueIN = StepOr(values.stepInches, 0.1);
    p_.DefaultStepValueMM = StepOr(values.stepMillimeters, 5);
    p_.DefaultStepValueAAxis = StepOr(values.stepAAxis, 15);
    if (values.routerMountPosition != p_.RouterMountPosition) result.reprocessFile = true;
    p_.RouterMountPosition = values.routerMountPosition;
    if (values.latheSide != p_.LatheSide) result.reprocessFile = true;
    p_.LatheSide = values.latheSide;
    // An empty alignment means nothing was chosen, so the stored alignment stays.
    if (!values.latheAlignment.isEmpty()) {
        if (values.latheAlignment != p_.LatheAlignment) result.reprocessFile = true;
        p_.LatheAlignment = values.latheAlignment;
    }
    result.jogStep = values.unit == EuMillimeter ? p_.DefaultStepValueMM : p_.DefaultStepValueIN;

    p_.HotKeysInfo = values.hotKeys;
    // -1 (nothing chosen) is saved as index 0 and also written back into the form.
    if (values.virtualLimitIndex < 0) values.virtualLimitIndex = 0;
    p_.VirtualLimit = values.virtualLimitIndex;
    return result;
}

// A missing or unopenable file gives empty readings and stays on disk. Only the content checks
// below delete it.
VirtualReadings LoadVirtualReadings(const std::filesystem::path& file, const TQZV& qzv, bool inchesShown) {
    VirtualReadings r;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) return r;
    QFile f(QString::fromStdString(file.string()));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text)) return r;
    QStringList lines;
    QTextStream in(&f);
    while (!in.atEnd())
        lines << in.readLine();
    f.close();

    // Removal errors go into ec and are not reported, and fileDeleted is set either way.
    auto discard = [&] {
        std::filesystem::remove(file, ec);
        r.fileDeleted = true;
    };
    constexpr int kShortestReading = 38;
    if (lines.isEmpty() || lines.first().size() < kShortestReading) {
        discard();
        return r;
    }
    // The points are kept as read. Only the listed texts are divided by InchFactor when inches are
    // shown.
    const double scale = inchesShown ? 1.0 / InchFactor : 1.0;
    for (const QString& line : lines) {
        // The '=' test comes before the five-point limit, so a sixth line without '=' still
        // deletes the file. Points read before a bad line stay in the result.
        if (!line.contains(u'=')) {
            discard();
            break;
        }
        // The main window holds five points; further lines are not read.
        if (static_cast<int>(r.points.size()) == kVirtualPointCount) break;
        const TXyza point = qzv.getGCode(line);
        r.points.push_back(point);
        r.listed << QStringLiteral("Reading %1 : X=%2 Y=%3 Z=%4")
                        .arg(r.points.size())
                        .arg(qzv.FormatAxis(point.X * scale, true), qzv.FormatAxis(point.Y * scale, true),
                             qzv.FormatAxis(point.Z * scale, true));
    }
    return r;
}

} // namespace millora
