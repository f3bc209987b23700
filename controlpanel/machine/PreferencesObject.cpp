/*
 * Loads and saves the control panel settings: an INI file read key by key into the fields, and the
 * binary hot-key record. The constructor loads the hot keys, resets the window geometry and then
 * runs Load. Load reads the file, or seeds an empty one with defaults when it is missing. It also
 * drops position keys when the stored position is too short, clamps the window geometry and writes
 * the file back only when it changed. SavePreferences and SaveSettings each reread the file on
 * disk, overwrite their own keys, erase old ones and write it whole, so keys owned by the other
 * save are kept.
 */
#include "controlpanel/machine/PreferencesObject.h"

#include "common/core/MessageDialogs.h"
#include "common/core/ReplaceFile.h"
#include "common/core/StringUtilities.h"
#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/QZV.h"
#include "ini/ini_file.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace {

// Section names used in CPPref.ini.
constexpr const char* kValues = "Values";
constexpr const char* kFile = "File";
constexpr const char* kPosition = "Position";
constexpr const char* kTest = "Test";

// A stored current position of this length or less is a zero or damaged
// text; the offsets saved with it are not trusted then.
constexpr int kShortestStoredPosition = 38;
// The window width must exceed MainFormMiddle by more than this, or the stored width and split are
// reset (Load) or not written (SaveSettings).
constexpr int kMinimumMiddleGap = 223;

// Texts from the INI layer are taken as UTF-8.
QString FromUtf8(const std::string& s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

// After trimming, "$FF" and "0xFF" read as hexadecimal (255) and anything else as decimal; empty
// text or bad digits give false.
bool ParseWhole(QString text, std::int64_t& out) {
    text = text.trimmed();
    bool ok = false;
    if (text.startsWith(u'$'))
        out = text.mid(1).toLongLong(&ok, 16);
    else if (text.startsWith(QStringLiteral("0x"), Qt::CaseInsensitive))
        out = text.mid(2).toLongLong(&ok, 16);
    else
        out = text.toLongLong(&ok, 10);
    return ok;
}

} // namespace

// Load runs last, so values from the file override both the hot-key defaults and the geometry set
// by resetPosition.
TPreferencesObject::TPreferencesObject(PreferencesFiles files, const TQZV* display, TMessageDialogs* dialogs,
                                       Log log)
    : files_(std::move(files)), display_(display), dialogs_(dialogs), log_(std::move(log)) {
    LoadHotKeysInfo();
    resetPosition();
    Load();
}

void TPreferencesObject::log(const QString& line) const {
    // A default-constructed Log is empty, and the line is then dropped.
    if (log_) log_(line);
}

TUnitSize TPreferencesObject::displayUnit() const {
    // Without a display object, lengths are shown in inches.
    return display_ ? display_->UnitSize : UsInches;
}

// Stored lengths are in DefaultUnit; a value is divided by InchFactor for millimetres shown as
// inches and multiplied by it the other way, and returned unchanged when the units match.
double TPreferencesObject::toDisplay(double stored) const {
    const TUnitSize shown = displayUnit();
    if (DefaultUnit == EuMillimeter && shown == UsInches) return stored / InchFactor;
    if (DefaultUnit == UsInches && shown == EuMillimeter) return stored * InchFactor;
    return stored;
}

void TPreferencesObject::resetPosition() {
    // Same values as the field initializers; Load later raises height, left, width and middle back
    // to these minimums, but not top.
    MainFormTop = 1;
    MainFormHeight = 614;
    MainFormLeft = 1;
    MainFormWidth = 964;
    MainFormMiddle = 440;
    MainFormWindowState = 0;
}

// --- Positions and texts -------------------------------------------------------

QString TPreferencesObject::getReal(const QString& pWholeNumber, const QString& pDecimal) {
    // Joins the trimmed whole part to the decimal digits with the locale's separator, e.g. "0" and
    // "0" give "0.0" where the separator is a point.
    return pWholeNumber.trimmed() + LocaleDecimalSeparator() + pDecimal;
}

QString TPreferencesObject::getXyzStringOfZero() {
    // Gives "X=0.0 Y=0.0 Z=0.0" in the locale form; the position and offset fields start from it.
    const QString z = getReal(QStringLiteral("0"), QStringLiteral("0"));
    return QStringLiteral("X=") + z + QStringLiteral(" Y=") + z + QStringLiteral(" Z=") + z;
}

std::int64_t TPreferencesObject::strToHex(const QString& parHexStr) {
    // Unlike ParseWhole, this does not report failure: bad text gives 0, the same as "0".
    QString t = parHexStr.trimmed();
    if (t.startsWith(u'$')) t.remove(0, 1);
    bool ok = false;
    const std::int64_t v = t.toLongLong(&ok, 16);
    return ok ? v : 0;
}

TRouterPosition TPreferencesObject::getRouterPosition() const {
    // Exact text compare; any other text, including other letter case, means no router.
    if (RouterMountPosition == QLatin1String("Horizontal (Sideways)")) return MountedSideways;
    if (RouterMountPosition == QLatin1String("Vertical (Top-Down)")) return MountedUpright;
    return NoRouter;
}

TMountPosition TPreferencesObject::getMountPosition() const {
    // A lathe side or alignment text that does not fit the router position gives UnMounted.
    switch (getRouterPosition()) {
    case MountedSideways:
        if (LatheSide == QLatin1String("Left")) return MountedSidewaysLatheOnLeft;
        if (LatheSide == QLatin1String("Right")) return MountedSidewaysLatheOnRight;
        break;
    case MountedUpright:
        if (LatheAlignment == QLatin1String("Left to Right (along X)"))
            return MountedUprightLatheOnDeckAlongX;
        if (LatheAlignment == QLatin1String("Front to Back (along Y)"))
            return MountedUprightLatheOnDeckAlongY;
        break;
    case NoRouter:
        break;
    }
    return UnMounted;
}

int TPreferencesObject::getLathePosition() const {
    // MountedUprightLatheOnDeckAlongX shares code 0 with UnMounted, so callers cannot tell them
    // apart by this number.
    switch (getMountPosition()) {
    case MountedSidewaysLatheOnLeft:
        return 2;
    case MountedSidewaysLatheOnRight:
        return 3;
    case MountedUprightLatheOnDeckAlongY:
        return 1;
    default:
        return 0;
    }
}

// --- Hot keys ------------------------------------------------------------------

void TPreferencesObject::LoadHotKeysDefault() {
    ::LoadHotKeysDefault(HotKeysInfo);
}

// Three cases: no path keeps the defaults in memory without saving; an existing file is decoded; a
// missing file gets the defaults and is written once.
void TPreferencesObject::LoadHotKeysInfo() {
    if (files_.hotKeys.empty()) return LoadHotKeysDefault(); // no data folder: defaults only
    std::error_code ec;
    // An error from exists() is treated like a missing file, so the defaults are loaded and a save
    // is tried.
    if (std::filesystem::exists(files_.hotKeys, ec)) {
        std::ifstream in(files_.hotKeys, std::ios::binary);
        std::string bytes;
        // The whole file is read; DecodeHotKeys uses only its first record.
        if (in) bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        // A short or unreadable file leaves the keys as they are.
        if (!DecodeHotKeys(bytes, HotKeysInfo))
            log(QStringLiteral("/!\\ HotKeys file ") + FromUtf8(files_.hotKeys.string()) +
                QStringLiteral(" could not be read; keys unchanged"));
        return;
    }
    LoadHotKeysDefault();
    // A failed save is logged and shown instead of thrown, so start-up continues with the defaults
    // in memory.
    try {
        SaveHotKeysInfo();
    } catch (const std::exception& e) {
        const QString text =
            QStringLiteral("Could not save HotKeys File. ") + QString::fromLocal8Bit(e.what());
        log(text);
        if (dialogs_) dialogs_->ShowMessage(text);
    }
}

void TPreferencesObject::SaveHotKeysInfo() {
    // An empty path means no data folder; the throw reaches the caller, which LoadHotKeysInfo
    // catches.
    if (files_.hotKeys.empty()) throw EFileWriteError("No folder for the hot-key file");
    WriteFileReplacing(files_.hotKeys, EncodeHotKeys(HotKeysInfo));
}

// --- INI reading ---------------------------------------------------------------

void TPreferencesObject::readInt(const platform::IniFile& ini, const char* section, const char* key,
                                 std::int32_t& field) const {
    // A missing key leaves the field unchanged and logs nothing.
    if (!ini.hasKey(section, key)) return;
    const QString text = FromUtf8(ini.readString(section, key, ""));
    std::int64_t v = 0;
    // Values outside the signed 32-bit range are rejected like non-numbers, e.g. "$FFFFFFFF"
    // (4294967295) keeps the old value.
    if (ParseWhole(text, v) && v >= INT32_MIN && v <= INT32_MAX)
        field = static_cast<std::int32_t>(v);
    else
        log(QStringLiteral("/!\\ CPPref.ini [%1] %2=%3 is not a whole number; %4 kept")
                .arg(QLatin1String(section), QLatin1String(key), text)
                .arg(field));
}

void TPreferencesObject::readColor(const platform::IniFile& ini, const char* key,
                                   std::uint32_t& field) const {
    // Colours pass through the signed reader: the unsigned value is cast to signed and back, so
    // its bits are kept. Colours are always read from [Values].
    auto v = static_cast<std::int32_t>(field);
    readInt(ini, kValues, key, v);
    field = static_cast<std::uint32_t>(v);
}

void TPreferencesObject::readBool(const platform::IniFile& ini, const char* section, const char* key,
                                  bool& field) const {
    // Any nonzero whole number reads as true; a missing or bad value keeps the current state
    // through the 1/0 round trip.
    std::int32_t v = field ? 1 : 0;
    readInt(ini, section, key, v);
    field = v != 0;
}

void TPreferencesObject::readFloat(const platform::IniFile& ini, const char* section, const char* key,
                                   double& field) const {
    if (!ini.hasKey(section, key)) return;
    const QString text = FromUtf8(ini.readString(section, key, ""));
    // Any of the accepted decimal separators reads, so a file written under
    // another locale still loads.
    const QString defaultText = FloatToGeneralDotText(field).replace(u'.', LocaleDecimalSeparator());
    try {
        field = StrToFloatNormalized(text, defaultText);
    } catch (const EConvertError&) {
        log(QStringLiteral("/!\\ CPPref.ini [%1] %2=%3 is not a number; %4 kept")
                .arg(QLatin1String(section), QLatin1String(key), text, defaultText));
    }
}

void TPreferencesObject::readText(const platform::IniFile& ini, const char* section, const char* key,
                                  QString& field) const {
    // A key that is present but blank clears the field, since the text is taken as it stands.
    if (ini.hasKey(section, key)) field = FromUtf8(ini.readString(section, key, ""));
}

void TPreferencesObject::writeFloat(platform::IniFile& ini, const char* section, const char* key,
                                    double value) const {
    // Written in the same locale form that readFloat builds its fallback text in.
    QString text = FloatToGeneralDotText(value);
    text.replace(u'.', LocaleDecimalSeparator());
    ini.writeString(section, key, text.toStdString());
}

void TPreferencesObject::writeText(platform::IniFile& ini, const char* section, const char* key,
                                   const QString& value) const {
    ini.writeString(section, key, value.toStdString());
}

void TPreferencesObject::readFile(platform::IniFile& ini) const {
    std::error_code ec;
    // A missing file is not an error and leaves ini empty; a failed load is only logged.
    if (std::filesystem::exists(files_.preferences, ec) && !ini.load(files_.preferences))
        log(QStringLiteral("/!\\ CPPref.ini could not be read: ") + FromUtf8(files_.preferences.string()));
}

void TPreferencesObject::writeFile(const platform::IniFile& ini) const {
    // The throw reaches the caller: Load catches it, and the two save methods pass it on.
    if (files_.preferences.empty()) throw EFileWriteError("No folder for the preferences file");
    WriteFileReplacing(files_.preferences, ini.text());
}

// Seeds a new file with the current field values, which at first start are the initial ones; keys
// not listed here are added only by later saves.
void TPreferencesObject::writeFirstStartDefaults(platform::IniFile& ini) const {
    ini.writeInteger(kValues, "ColorArc", ColorArc);
    ini.writeInteger(kValues, "ColorLine", ColorLine);
    writeText(ini, kFile, "CurrentFileTap", CurrentFileTap);
    writeText(ini, kFile, "CurrentFileTemp", CurrentFileTemp);
    writeText(ini, kPosition, "CurrentOffset", CurrentOffset);
    writeText(ini, kPosition, "CurrentPosition", CurrentPosition);
    writeFloat(ini, kValues, "DefaultStepValueIN", DefaultStepValueIN);
    writeFloat(ini, kValues, "DefaultStepValueMM", DefaultStepValueMM);
    ini.writeInteger(kValues, "DefaultUnit", DefaultUnit);
    writeFloat(ini, kValues, "GridLineSpacing", FGridLineSpacing);
    ini.writeBool(kValues, "MultiformDocking", MultiformDocking);
    ini.writeBool(kValues, "PauseCanContinue", PauseCanContinue);
    writeFloat(ini, kValues, "SafeHeightUp", FSafeHeightUp);
    ini.writeBool(kValues, "SecondClickToMaterial", SecondClickToMaterial);
    ini.writeBool(kValues, "ShowUpdatePromptOnStart", ShowUpdatePromptOnStart);
    ini.writeBool(kValues, "StartupLastFilePrompt", StartupLastFilePrompt);
    writeFloat(ini, kValues, "TouchPlateThickness", FTouchplateThickness);
    writeFloat(ini, kValues, "ScanLimitX", ScanLimitX);
    writeFloat(ini, kValues, "ScanLimitY", ScanLimitY);
    writeFloat(ini, kValues, "ScanLimitZ", ScanLimitZ);
    writeFloat(ini, kValues, "ScanStepSizeX", ScanStepSizeX);
    writeFloat(ini, kValues, "ScanStepSizeY", ScanStepSizeY);
    writeFloat(ini, kValues, "ScanVelocity", ScanVelocity);
    ini.writeInteger(kPosition, "MainFormTop", MainFormTop);
    ini.writeInteger(kPosition, "MainFormHeight", MainFormHeight);
    ini.writeInteger(kPosition, "MainFormLeft", MainFormLeft);
    ini.writeInteger(kPosition, "MainFormWidth", MainFormWidth);
    ini.writeInteger(kPosition, "MainFormMiddle", MainFormMiddle);
    ini.writeInteger(kPosition, "MainFormWindowState", MainFormWindowState);
}

void TPreferencesObject::Load() {
    platform::IniFile ini;
    std::error_code ec;
    // An empty path counts as existing: readFile then finds nothing, ini stays empty, changed
    // stays false and no write is tried.
    const bool existed = files_.preferences.empty() || std::filesystem::exists(files_.preferences, ec);
    bool changed = false;
    if (existed) {
        readFile(ini);
    } else {
        // For a missing file the defaults go into ini and are read back below; changed forces the
        // file to be written at the end.
        writeFirstStartDefaults(ini);
        changed = true;
    }

    // Old key names are read first and the current ones after, so when both exist the current key
    // wins; the same order is used for the touch-plate and lathe keys below.
    readColor(ini, "ArcColor", ColorArc);
    readColor(ini, "LineColor", ColorLine);
    readColor(ini, "ColorArc", ColorArc);
    readColor(ini, "ColorLine", ColorLine);
    readText(ini, kFile, "CurrentFileTap", CurrentFileTap);
    readText(ini, kFile, "CurrentFileTemp", CurrentFileTemp);

    // Reads into a copy so a short stored position never replaces the field.
    QString position = CurrentPosition;
    readText(ini, kPosition, "CurrentPosition", position);
    if (position.size() >= kShortestStoredPosition) {
        CurrentPosition = position;
        readText(ini, kPosition, "CurrentOffset", CurrentOffset);
        readText(ini, kPosition, "AAxisFrontEnd", AAxisFrontEnd);
        readText(ini, kPosition, "AAxisRearEnd", AAxisRearEnd);
        readFloat(ini, kValues, "ImageZeroX", ImageZeroX);
        readFloat(ini, kValues, "ImageZeroY", ImageZeroY);
        readFloat(ini, kValues, "VirtualCutDepthOffset", FVirtualCutDepthOffset);
        readFloat(ini, kValues, "LatheChuckDepth", FLatheDistanceToCutPoint);
        readFloat(ini, kValues, "LatheDistanceToCutPoint", FLatheDistanceToCutPoint);
        readFloat(ini, kValues, "LatheCutDepthOffset", FLatheCutDepthOffset);
    } else {
        // The position keys and the offsets tied to them are erased so that a later save, which
        // starts from this file, does not carry them on.
        for (const char* key : {"CurrentPosition", "CurrentOffset", "AAxisFrontEnd", "AAxisRearEnd"})
            if (ini.hasKey(kPosition, key)) {
                ini.eraseKey(kPosition, key);
                changed = true;
            }
        for (const char* key :
             {"ImageZeroX", "VirtualCutDepthOffset", "LatheCutDepthOffset", "LatheChuckDepth"})
            if (ini.hasKey(kValues, key)) {
                ini.eraseKey(kValues, key);
                changed = true;
            }
    }

    readFloat(ini, kValues, "DefaultStepValueIN", DefaultStepValueIN);
    readFloat(ini, kValues, "DefaultStepValueMM", DefaultStepValueMM);
    // Read into a temporary so that only the two known unit values reach DefaultUnit; any other
    // number is logged and ignored.
    std::int32_t unit = DefaultUnit;
    readInt(ini, kValues, "DefaultUnit", unit);
    if (unit == UsInches || unit == EuMillimeter)
        DefaultUnit = static_cast<TUnitSize>(unit);
    else
        log(QStringLiteral("/!\\ CPPref.ini [Values] DefaultUnit=%1 is no unit; %2 kept")
                .arg(unit)
                .arg(DefaultUnit));
    readFloat(ini, kValues, "GridLineSpacing", FGridLineSpacing);
    readBool(ini, kValues, "MultiformDocking", MultiformDocking);
    readBool(ini, kValues, "PauseCanContinue", PauseCanContinue);
    readFloat(ini, kValues, "SafeHeightUp", FSafeHeightUp);
    readBool(ini, kValues, "SecondClickToMaterial", SecondClickToMaterial);
    readBool(ini, kValues, "ShowUpdatePromptOnStart", ShowUpdatePromptOnStart);
    readBool(ini, kValues, "StartupLastFilePrompt", StartupLastFilePrompt);
    readFloat(ini, kValues, "TouchPlateWidth", FTouchplateThickness);
    readFloat(ini, kValues, "TouchPlateThickness", FTouchplateThickness);
    readFloat(ini, kValues, "ScanLimitX", ScanLimitX);
    readFloat(ini, kValues, "ScanLimitY", ScanLimitY);
    readFloat(ini, kValues, "ScanLimitZ", ScanLimitZ);
    readFloat(ini, kValues, "ScanStepSizeX", ScanStepSizeX);
    readFloat(ini, kValues, "ScanStepSizeY", ScanStepSizeY);
    readFloat(ini, kValues, "ScanVelocity", ScanVelocity);
    readFloat(ini, kValues, "BorderSize", FBorderSize);
    // Done only when the key exists, so a missing key keeps the current area; the -1 seed makes a
    // value that fails to parse land on 255, like values above 255.
    if (ini.hasKey(kValues, "CollectionArea")) {
        std::int32_t area = -1;
        readInt(ini, kValues, "CollectionArea", area);
        // An unreadable area is "none of them".
        CollectionArea = area >= 0 && area <= 255 ? static_cast<std::uint8_t>(area) : 255;
    }
    readBool(ini, kValues, "VirtualChecked", VirtualChecked);
    readInt(ini, kValues, "VirtualCounter", VirtualCounter);
    readInt(ini, kValues, "VirtualLimit", VirtualLimit);
    readBool(ini, kValues, "VirtualPrompt", VirtualPrompt);
    readBool(ini, kValues, "AAxisChecked", AAxisChecked);
    readBool(ini, kValues, "AAxisMirrorImage", AAxisMirrorImage);
    readFloat(ini, kValues, "DefaultStepValueAAxis", DefaultStepValueAAxis);
    readText(ini, kValues, "SpindleAlignment", LatheAlignment);
    readText(ini, kValues, "LatheAlignment", LatheAlignment);
    readFloat(ini, kValues, "LatheRadius", FLatheChuckRadius);
    readFloat(ini, kValues, "LatheChuckRadius", FLatheChuckRadius);
    readFloat(ini, kValues, "SpindleRadius", FLatheChuckRadius2);
    readFloat(ini, kValues, "LatheChuckRadius2", FLatheChuckRadius2);
    readText(ini, kValues, "LatheSide", LatheSide);
    readText(ini, kValues, "RouterMountPosition", RouterMountPosition);
    readFloat(ini, kValues, "SafeHeightAAxis", FSafeHeightAAxis);
    // Test flags are cleared before reading, so they stay off unless the file sets them;
    // useNewFeatures needs both.
    NextVersion = false;
    KavrelOnly = false;
    readBool(ini, kTest, "NextVersion", NextVersion);
    readBool(ini, kTest, "KavrelOnly", KavrelOnly);

    // Each geometry value is raised to its default minimum after reading, e.g. a stored width of
    // 800 becomes 964; MainFormTop has no minimum.
    readInt(ini, kPosition, "MainFormTop", MainFormTop);
    readInt(ini, kPosition, "MainFormHeight", MainFormHeight);
    MainFormHeight = std::max(MainFormHeight, 614);
    readInt(ini, kPosition, "MainFormLeft", MainFormLeft);
    MainFormLeft = std::max(MainFormLeft, 1);
    readInt(ini, kPosition, "MainFormWidth", MainFormWidth);
    MainFormWidth = std::max(MainFormWidth, 964);
    readInt(ini, kPosition, "MainFormMiddle", MainFormMiddle);
    MainFormMiddle = std::max(MainFormMiddle, 440);
    // Example: width 964 with middle 800 gives 800 + 223 = 1023 >= 964, so both go back to 440 and
    // 964; the defaults give 663, which passes.
    if (MainFormMiddle + kMinimumMiddleGap >= MainFormWidth) {
        MainFormMiddle = 440;
        MainFormWidth = 964;
    }
    readInt(ini, kPosition, "MainFormWindowState", MainFormWindowState);
    if (MainFormWindowState == 1) MainFormWindowState = 0; // never start minimised

    // Writes only after seeding or erasing keys; a write failure is logged, so Load does not throw
    // from here.
    if (changed) {
        try {
            writeFile(ini);
        } catch (const std::exception& e) {
            log(QStringLiteral("/!\\ ") + QString::fromLocal8Bit(e.what()));
        }
    }
}

// --- INI writing ---------------------------------------------------------------

void TPreferencesObject::SavePreferences() {
    // Starts from the file on disk so keys this method does not own, such as positions, open files
    // and the virtual counter, are kept; then it overwrites its own keys.
    platform::IniFile ini;
    readFile(ini);
    ini.writeInteger(kValues, "ColorArc", ColorArc);
    ini.writeInteger(kValues, "ColorLine", ColorLine);
    writeFloat(ini, kValues, "DefaultStepValueIN", DefaultStepValueIN);
    writeFloat(ini, kValues, "DefaultStepValueMM", DefaultStepValueMM);
    writeFloat(ini, kValues, "DefaultStepValueAAxis", DefaultStepValueAAxis);
    ini.writeInteger(kValues, "DefaultUnit", DefaultUnit);
    writeFloat(ini, kValues, "GridLineSpacing", FGridLineSpacing);
    ini.writeBool(kValues, "MultiformDocking", MultiformDocking);
    ini.writeBool(kValues, "PauseCanContinue", PauseCanContinue);
    writeFloat(ini, kValues, "ScanLimitX", ScanLimitX);
    writeFloat(ini, kValues, "ScanLimitY", ScanLimitY);
    writeFloat(ini, kValues, "ScanLimitZ", ScanLimitZ);
    writeFloat(ini, kValues, "ScanStepSizeX", ScanStepSizeX);
    writeFloat(ini, kValues, "ScanStepSizeY", ScanStepSizeY);
    writeFloat(ini, kValues, "ScanVelocity", ScanVelocity);
    writeFloat(ini, kValues, "BorderSize", FBorderSize);
    ini.writeInteger(kValues, "CollectionArea", CollectionArea);
    ini.writeBool(kValues, "StartupLastFilePrompt", StartupLastFilePrompt);
    writeFloat(ini, kValues, "TouchPlateThickness", FTouchplateThickness);
    writeFloat(ini, kValues, "SafeHeightUp", FSafeHeightUp);
    writeFloat(ini, kValues, "SafeHeightAAxis", FSafeHeightAAxis);
    // Its old name LatheChuckDepth is erased below; Load reads both.
    writeFloat(ini, kValues, "LatheDistanceToCutPoint", FLatheDistanceToCutPoint);
    writeFloat(ini, kValues, "LatheChuckRadius", FLatheChuckRadius);
    writeFloat(ini, kValues, "LatheChuckRadius2", FLatheChuckRadius2);
    writeFloat(ini, kValues, "LatheCutDepthOffset", FLatheCutDepthOffset);
    writeText(ini, kValues, "RouterMountPosition", RouterMountPosition);
    writeText(ini, kValues, "LatheSide", LatheSide);
    ini.writeBool(kValues, "SecondClickToMaterial", SecondClickToMaterial);
    ini.writeBool(kValues, "ShowUpdatePromptOnStart", ShowUpdatePromptOnStart);
    writeText(ini, kValues, "LatheAlignment", LatheAlignment);
    ini.writeInteger(kValues, "VirtualLimit", VirtualLimit);
    writeFloat(ini, kValues, "VirtualCutDepthOffset", FVirtualCutDepthOffset);

    // Removes ImageZeroX/Y from [File] only; Load reads these names from [Values], which is left
    // as is.
    ini.eraseKey(kFile, "ImageZeroX");
    ini.eraseKey(kFile, "ImageZeroY");
    // Keys that are no longer read, including old names whose values now live under the current
    // names written above.
    for (const char* key : {"BitDiameter",
                            "BorderCheck",
                            "BorderXLeft",
                            "BorderXRight",
                            "BorderYFront",
                            "BorderYRear",
                            "ArcColor",
                            "LineColor",
                            "DefaultAAxisOnStart",
                            "EnableAAxis",
                            "AAxisFlipXY",
                            "LatheChuckDepth",
                            "LatheChuckDepth2",
                            "LatheCollectionOffset",
                            "LatheMotor",
                            "LatheRadius",
                            "SpindleAlignment",
                            "SpindleRadius",
                            "TouchplatePrompt",
                            "TouchplateRaiseOnDetect",
                            "TouchPlateWidth",
                            "TouchPlateWidthAAxis",
                            "TouchPlateThicknessAAxis"})
        ini.eraseKey(kValues, key);
    // Throws EFileWriteError when there is no path; the caller handles it.
    writeFile(ini);
}

void TPreferencesObject::SaveSettings(std::int32_t psTop, std::int32_t psLeft, std::int32_t psHeight,
                                      std::int32_t psWidth, std::int32_t psMiddleWidth,
                                      std::int32_t psOrdWindowState) {
    // Same read-modify-write as SavePreferences, for the open files, virtual and A-axis state,
    // positions and window geometry.
    platform::IniFile ini;
    readFile(ini);
    writeText(ini, kFile, "CurrentFileTap", CurrentFileTap);
    writeText(ini, kFile, "CurrentFileTemp", CurrentFileTemp);
    ini.writeBool(kValues, "VirtualChecked", VirtualChecked);
    ini.writeInteger(kValues, "VirtualCounter", VirtualCounter);
    ini.writeBool(kValues, "VirtualPrompt", VirtualPrompt);
    ini.writeBool(kValues, "AAxisChecked", AAxisChecked);
    ini.writeBool(kValues, "AAxisMirrorImage", AAxisMirrorImage);
    writeText(ini, kPosition, "AAxisFrontEnd", AAxisFrontEnd);
    writeText(ini, kPosition, "AAxisRearEnd", AAxisRearEnd);
    writeText(ini, kPosition, "CurrentOffset", CurrentOffset);
    writeText(ini, kPosition, "CurrentPosition", CurrentPosition);
    // Geometry comes from the arguments, not from the fields.
    ini.writeInteger(kPosition, "MainFormTop", psTop);
    ini.writeInteger(kPosition, "MainFormLeft", psLeft);
    ini.writeInteger(kPosition, "MainFormHeight", psHeight);
    // The width and split are written only when the fields in memory leave the gap; the check uses
    // MainFormMiddle and MainFormWidth, not the arguments.
    if (MainFormMiddle + kMinimumMiddleGap < MainFormWidth) {
        ini.writeInteger(kPosition, "MainFormWidth", psWidth);
        ini.writeInteger(kPosition, "MainFormMiddle", psMiddleWidth);
    }
    // A minimised state (1) is not stored, so the state already in the file stays.
    if (psOrdWindowState != 1) ini.writeInteger(kPosition, "MainFormWindowState", psOrdWindowState);
    // Drops a key that is no longer used, along with the ImageZero keys in [File].
    ini.eraseKey(kPosition, "MainFormPanel3");
    ini.eraseKey(kFile, "ImageZeroX");
    ini.eraseKey(kFile, "ImageZeroY");
    writeFile(ini);
}
