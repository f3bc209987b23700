#pragma once

#include "common/core/MessageDialogs.h"
#include "controlpanel/machine/AxisRecords.h"
#include "controlpanel/machine/DizCalls.h"
#include "controlpanel/machine/QZV.h"

#include <QString>
#include <QStringList>

#include <filesystem>
#include <functional>

// The record of the basic configuration file (144 bytes, little-endian).
struct TBasicConfiguration {
    double StepSizes[4] = {};
    double MaxVelocities[4] = {};
    double MaxAccelerations[4] = {};
    double MaxVelocity = 0;
    double MaxAcceleration = 0;
    double JogAccelerationPercent = 0;
    int32_t SpindleRpmMin = 0;
    int32_t SpindleRpmMax = 0;
    int32_t PwmMin = 0;
    int32_t PwmMax = 0;
    double AJogDiameter = 0;
};
constexpr std::size_t kBasicConfigurationSize = 144;

// Reads the first record of a basic configuration file; false when the file
// is missing or shorter than one record.
bool ReadBasicConfiguration(const std::filesystem::path& file, TBasicConfiguration& out);
// The defaults of a controller that has no configuration file.
TBasicConfiguration DefaultBasicConfiguration(int modelNumber, int serialNumber);

// Text of a library result code; empty for a code without one.
QString ResultCodeText(int code);

// The control panel's machine object for the USB controller: the library's
// exports made into the operations the main window calls.
class TRoviv {
public:
    using DelayFunction = std::function<void(unsigned)>;

    // startupFolder holds the per-model configuration files; qzv gives the
    // panel unit; delay waits while keeping the window alive.
    TRoviv(TDizCalls& dll, const TQZV& qzv, TMessageDialogs& dialogs, std::filesystem::path startupFolder,
           DelayFunction delay);

    // Initialisation and connection.
    void InitRoViv();
    void ConnectAndSetConfiguration();
    bool connectDIZ();
    int connectDIZ(int hardwareId, int options);
    int ConnectToAnyHardware(bool stepInvert, bool pwmInvert);
    bool disconnectDIZ();
    bool setConfig(double celerationInMilliseconds);
    bool LoadBasicConfig();
    bool ApplyBasicConfig();

    // Motion.
    void Jog(double feedRate, const TXyza& jogOffset, int axisMask, bool directMove, int cmdOption);
    bool StopJog();
    bool StopMotion();
    bool EStopDIZ();
    int ResetCNCEStopPin();
    bool PauseDIZ();
    bool ContinueDIZ();
    void MoveAwayFromMaterial(double upUnits);
    bool runRouter();
    bool stopRouter();
    bool setPosition(const TXyza& coord, int axisMask);
    bool setFeedRateOverride(int fro);
    bool setProbe(int probeSetting);
    bool setStopMode();
    bool setStopMode(const TAxes& stopMasks);
    bool setStopModeProbe();
    void ResetProbePolarity();

    // Files and scripts.
    bool SendFileToController(const QString& file);
    // Starts the job held in the controller's storage from its beginning.
    int RunJobFromStorage();
    int RunScriptFromIni(const QString& fileName, const QString& section);
    int RunScript(const QStringList& lines);
    void CancelRun() { fCancelRun = true; }

    // Status.
    bool updateStatus();
    bool updateInterpStatus();
    TXyza getStatusPosition();
    bool getProbePosition();
    int getFeedRateOverride();
    TCNCPosition getInterpStatusPosition();
    QStringList getStatusPins();
    bool PauseIsOn();
    bool ProbeIsOn();
    bool ReadyToMoveToTouchplate();
    bool touchplateCircuitComplete();
    bool ProbeIsReady();

    bool Connected() const;
    bool Moving();
    TXyza Position() const;
    TXyza StepsPerMm() const;
    QString Firmware() const;
    QString Model() const;
    QString Serial() const;
    QString ProductVersion() const { return QStringLiteral("Roviv Controller DIZ.dll 1.1.21"); }

    bool Active() const { return FActive; }
    void setActive(bool active) { FActive = active; }
    bool ReadyToGo() const { return fReadyToGo; }
    int HardwareID() const { return fHardwareID; }
    const QString& LastErrorString() const { return fError; }
    const QStringList& DebugList() const { return FDebugList; }
    const TBasicConfiguration& BasicConfig() const { return fBasicConfig; }
    const TConfigurationStructure& Config() const { return fConfig; }
    const TInterpStatusStructure& InterpStatus() const { return fInterpStatus; }
    const THardwareStatusStructure& Status() const { return fStatus; }

    bool invertPWM = false;
    bool invertStep = false;

private:
    // Calls once more after 4 ms when the first call returned non-zero.
    int retried(const std::function<int()>& call);
    void setError(int code);
    bool applyConfiguration(const TConfigurationStructure& config);
    bool probeCircuitClosed() const;

    TDizCalls& dll_;
    const TQZV& qzv_;
    TMessageDialogs& dialogs_;
    std::filesystem::path startupFolder_;
    DelayFunction delay_;

    bool FActive = false;
    QStringList FDebugList;
    QString fError;
    bool fReadyToGo = false;
    bool fCancelRun = false;
    int fHardwareID = 0;
    TBasicConfiguration fBasicConfig;
    TConfigurationStructure fConfig{};
    TInterpStatusStructure fInterpStatus{};
    THardwareStatusStructure fStatus{};
};
