#pragma once
// Every setting of the control panel, kept in "CPPref.ini" and the hot-key
// record file of the start-up folder. The main window owns one instance; the
// preferences window edits it and asks for the saves.

#include "controlpanel/machine/EnumTypes.h"
#include "controlpanel/machine/HotKeysFile.h"

#include <QString>

#include <cstdint>
#include <filesystem>
#include <functional>

class TQZV;
class TMessageDialogs;

namespace platform {
class IniFile;
}

// Where the store keeps its files; empty paths (no data folder) keep the
// settings in memory only.
struct PreferencesFiles {
    std::filesystem::path preferences; // "CPPref.ini"
    std::filesystem::path hotKeys;     // "HotKeys.qzv"
};

class TPreferencesObject {
public:
    using Log = std::function<void(const QString&)>;

    // Sets the defaults, then loads the hot keys and the settings, writing
    // either file with defaults when it is missing. display gives the unit
    // the length properties read in (inches when null); dialogs may be null.
    TPreferencesObject(PreferencesFiles files, const TQZV* display, TMessageDialogs* dialogs, Log log = {});
    virtual ~TPreferencesObject() = default;

    void Load();
    // These throw EFileWriteError when the file cannot be written.
    void SavePreferences();
    void SaveSettings(std::int32_t psTop, std::int32_t psLeft, std::int32_t psHeight, std::int32_t psWidth,
                      std::int32_t psMiddleWidth, std::int32_t psOrdWindowState);

    void LoadHotKeysDefault();
    void LoadHotKeysInfo();
    void SaveHotKeysInfo(); // throws EFileWriteError
    void resetPosition();

    // Lengths: reading gives the display unit, writing stores unchanged (the
    // value is taken to be in DefaultUnit).
    double GridLineSpacing() const { return toDisplay(FGridLineSpacing); }
    double SafeHeightUp() const { return toDisplay(FSafeHeightUp); }
    double TouchplateThickness() const { return toDisplay(FTouchplateThickness); }
    double BorderSize() const { return toDisplay(FBorderSize); }
    double VirtualCutDepthOffset() const { return toDisplay(FVirtualCutDepthOffset); }
    double LatheDistanceToCutPoint() const { return toDisplay(FLatheDistanceToCutPoint); }
    double LatheChuckRadius() const { return toDisplay(FLatheChuckRadius); }
    double LatheChuckRadius2() const { return toDisplay(FLatheChuckRadius2); }
    double LatheCutDepthOffset() const { return toDisplay(FLatheCutDepthOffset); }
    double SafeHeightAAxis() const { return toDisplay(FSafeHeightAAxis); }

    void setGridLineSpacing(double v) { FGridLineSpacing = v; }
    void setSafeHeightUp(double v) { FSafeHeightUp = v; }
    void setTouchplateThickness(double v) { FTouchplateThickness = v; }
    void setBorderSize(double v) { FBorderSize = v; }
    void setVirtualCutDepthOffset(double v) { FVirtualCutDepthOffset = v; }
    void setLatheDistanceToCutPoint(double v) { FLatheDistanceToCutPoint = v; }
    void setLatheChuckRadius(double v) { FLatheChuckRadius = v; }
    void setLatheChuckRadius2(double v) { FLatheChuckRadius2 = v; }
    void setLatheCutDepthOffset(double v) { FLatheCutDepthOffset = v; }
    void setSafeHeightAAxis(double v) { FSafeHeightAAxis = v; }

    double rawGridLineSpacing() const { return FGridLineSpacing; }
    double rawSafeHeightUp() const { return FSafeHeightUp; }
    double rawTouchPlateThickness() const { return FTouchplateThickness; }
    double rawBorderSize() const { return FBorderSize; }
    double rawVirtualCutDepthOffset() const { return FVirtualCutDepthOffset; }
    double rawLatheDistanceToCutPoint() const { return FLatheDistanceToCutPoint; }
    double rawLatheChuckRadius() const { return FLatheChuckRadius; }
    double rawLatheChuckRadius2() const { return FLatheChuckRadius2; }
    double rawLatheCutDepthOffset() const { return FLatheCutDepthOffset; }
    double rawSafeHeightAAxis() const { return FSafeHeightAAxis; }

    TRouterPosition getRouterPosition() const;
    TMountPosition getMountPosition() const;
    int getLathePosition() const;
    bool useNewFeatures() const { return NextVersion && KavrelOnly; }

    static QString getXyzStringOfZero();
    static QString getReal(const QString& pWholeNumber, const QString& pDecimal);
    static QString getDot(const QString& pDecimal) { return getReal(QStringLiteral("0"), pDecimal); }
    // The value of a hexadecimal text with or without "$"; 0 when it is none.
    static std::int64_t strToHex(const QString& parHexStr);

    const PreferencesFiles& files() const { return files_; }

    // Colours are BGR numbers (red in the low byte).
    std::uint32_t ColorArc = 0x008080;
    std::uint32_t ColorLine = 0x000080;
    QString CurrentFileTap;
    QString CurrentFileTemp;
    QString CurrentOffset = getXyzStringOfZero();
    QString CurrentPosition = getXyzStringOfZero();
    double DefaultStepValueIN = 0.1;
    double DefaultStepValueMM = 5.0;
    TUnitSize DefaultUnit = UsInches;
    THotKeysRec HotKeysInfo;
    bool MultiformDocking = true;
    bool PauseCanContinue = false;
    bool SecondClickToMaterial = true;
    bool ShowUpdatePromptOnStart = true;
    bool StartupLastFilePrompt = true;
    double ScanLimitX = 5.0, ScanLimitY = 5.0, ScanLimitZ = 2.0;
    double ScanVelocity = 100.0;
    double ScanStepSizeX = 0.0325, ScanStepSizeY = 0.0325;
    std::uint8_t CollectionArea = 2;
    double ImageZeroX = 0.0, ImageZeroY = 0.0;
    bool VirtualChecked = false;
    std::int32_t VirtualCounter = 0, VirtualLimit = 0;
    bool VirtualPrompt = true;
    bool AAxisChecked = false, AAxisMirrorImage = false;
    QString AAxisFrontEnd = getXyzStringOfZero();
    QString AAxisRearEnd = getXyzStringOfZero();
    double DefaultStepValueAAxis = 15.0;
    QString LatheAlignment = QStringLiteral("Front to Back (along Y)");
    QString LatheSide = QStringLiteral("Right");
    QString RouterMountPosition = QStringLiteral("Vertical (Top-Down)");
    bool NextVersion = false, KavrelOnly = false;
    std::int32_t MainFormTop = 1, MainFormHeight = 614, MainFormLeft = 1, MainFormMiddle = 440,
                 MainFormWidth = 964, MainFormWindowState = 0;

private:
    double toDisplay(double stored) const;
    TUnitSize displayUnit() const;
    void log(const QString& line) const;

    // Readers that keep the field when the key is missing or its value is not
    // a number (logged).
    void readInt(const platform::IniFile& ini, const char* section, const char* key,
                 std::int32_t& field) const;
    void readColor(const platform::IniFile& ini, const char* key, std::uint32_t& field) const;
    void readBool(const platform::IniFile& ini, const char* section, const char* key, bool& field) const;
    void readFloat(const platform::IniFile& ini, const char* section, const char* key, double& field) const;
    void readText(const platform::IniFile& ini, const char* section, const char* key, QString& field) const;
    void writeFloat(platform::IniFile& ini, const char* section, const char* key, double value) const;
    void writeText(platform::IniFile& ini, const char* section, const char* key, const QString& value) const;
    void writeFirstStartDefaults(platform::IniFile& ini) const;
    // The file as it is now (empty when missing or unreadable).
    void readFile(platform::IniFile& ini) const;
    void writeFile(const platform::IniFile& ini) const;

    PreferencesFiles files_;
    const TQZV* display_;
    TMessageDialogs* dialogs_;
    Log log_;

    double FGridLineSpacing = 1.0;
    double FSafeHeightUp = 0.375;
    double FTouchplateThickness = 0.374;
    double FBorderSize = 0.75;
    double FVirtualCutDepthOffset = 0.0;
    double FLatheDistanceToCutPoint = 4.25;
    double FLatheChuckRadius = 2.0;
    double FLatheChuckRadius2 = 0.6;
    double FLatheCutDepthOffset = 0.0;
    double FSafeHeightAAxis = 0.125;
};
