/*
 * Drives a motion controller through a library interface: connection, configuration, jogging,
 * stopping, pausing, script and file runs, and status queries. Free helpers read a fixed 144-byte
 * configuration record, supply per-model defaults and turn result codes into text. Most library
 * calls go through retried, which repeats a failing call once after a short delay, and setError,
 * which stores the text of a known code in fError. Cached structures carry shared state:
 * updateStatus refreshes fStatus, which Connected, Moving, Position and the probe checks read;
 * fConfig holds the configuration last sent and read back. ConnectAndSetConfiguration is the usual
 * entry: it initialises when not connected, connects, then loads and applies the basic
 * configuration.
 */
#include "Roviv.h"

#include <QFile>
#include <QTextStream>

#include <cmath>
#include <cstring>
#include <fstream>

namespace {

constexpr double kMmPerInch = 25.4;
constexpr double kDegreesPerMm = 2.255739350908753; // 360 / (pi * 50.8)

// Passes the QString's UTF-16 units with an explicit length, so the result does not depend on a
// terminator.
std::u16string Wide(const QString& text) {
    return std::u16string(reinterpret_cast<const char16_t*>(text.utf16()), text.size());
}

// memcpy reads values that may sit unaligned inside the byte record; bytes are taken in the host's
// byte order.
template <typename T> T Field(const char* record, std::size_t offset) {
    T value;
    std::memcpy(&value, record + offset, sizeof value);
    return value;
}

} // namespace

// Only codes 0 to 12 and 999 have text; any other code yields an empty string, which setError
// treats as "keep the previous message".
QString ResultCodeText(int code) {
    switch (code) {
    case 0:
        return QStringLiteral("No Error.");
    case 1:
        return QStringLiteral("API has not been Initialized.");
    case 2:
        return QStringLiteral(
            "No Hardware has been detected. Controller is off / USB to controller is disconnected.");
    case 3:
        return QStringLiteral("This Command is not supported by the attached Hardware.");
    case 4:
        return QStringLiteral("Motion is already in Progress.");
    case 5:
        return QStringLiteral("There is no SD Card in the Controller");
    case 6:
        return QStringLiteral("Out of Range.");
    case 7:
        return QStringLiteral("The requested File is not found.");
    case 8:
        return QStringLiteral("The requested Buffer is already Open.");
    case 9:
        return QStringLiteral("The requested File is Invalid.");
    case 10:
        return QStringLiteral("The API is in ESTOP.");
    case 11:
        return QStringLiteral("The Controller is Idle.");
    case 12:
        return QStringLiteral("Not supported.");
    case 999:
        return QStringLiteral("Undefined Error.");
    default:
        return QString();
    }
}

// Doubles lie at offsets 0, 32 and 64 (four per array), then three doubles from 96, four int32
// values from 120 and one double at 136, ending at byte 144.
bool ReadBasicConfiguration(const std::filesystem::path& file, TBasicConfiguration& out) {
    std::ifstream in(file, std::ios::binary);
    char record[kBasicConfigurationSize];
    // A missing or short file fails the read, so out keeps its old contents and the caller can
    // fall back to defaults.
    if (!in.read(record, sizeof record)) return false;
    TBasicConfiguration c;
    for (int i = 0; i < 4; ++i) {
        c.StepSizes[i] = Field<double>(record, 0 + 8 * i);
        c.MaxVelocities[i] = Field<double>(record, 32 + 8 * i);
        c.MaxAccelerations[i] = Field<double>(record, 64 + 8 * i);
    }
    c.MaxVelocity = Field<double>(record, 96);
    c.MaxAcceleration = Field<double>(record, 104);
    c.JogAccelerationPercent = Field<double>(record, 112);
    c.SpindleRpmMin = Field<int32_t>(record, 120);
    c.SpindleRpmMax = Field<int32_t>(record, 124);
    c.PwmMin = Field<int32_t>(record, 128);
    c.PwmMax = Field<int32_t>(record, 132);
    c.AJogDiameter = Field<double>(record, 136);
    out = c;
    return true;
}

TBasicConfiguration DefaultBasicConfiguration(int modelNumber, int serialNumber) {
    // Row 0 is the fallback when neither model nor serial matches. The model test wins: model 4003
    // gives row 3 whatever the serial; a model outside 4001 to 4004 with serial 2850 gives row 4.
    int type = 0;
    if (modelNumber >= 4001 && modelNumber <= 4004)
        type = modelNumber - 4000;
    else if (serialNumber == 2744 || (serialNumber >= 2830 && serialNumber <= 2870))
        type = 4;
    struct Row {
        double xy, z, velocity, acceleration, jogPercent;
    };
    static const Row rows[] = {
        {-62.99212598, 62.99212598, 43, 500, 100},
        {-314.96062992125985, 314.96062992125985, 86, 500, 70},
        {-31.49606299, 62.99212598, 86, 500, 70},
        {-157.48031496062993, 314.96062992125985, 86, 250, 70},
        {-157.48031496062993, 157.48031496062993, 86, 250, 70},
    };
    const Row& r = rows[type];
    TBasicConfiguration c;
    // X and Y share one step size; the A step size is the same for every row.
    c.StepSizes[0] = c.StepSizes[1] = r.xy;
    c.StepSizes[2] = r.z;
    c.StepSizes[3] = 33.334;
    c.MaxVelocity = r.velocity;
    c.MaxAcceleration = r.acceleration;
    c.JogAccelerationPercent = r.jogPercent;
    // The linear axes take the row's velocity but a fixed acceleration of 500; the row's
    // acceleration goes only to MaxAcceleration.
    for (int i = 0; i < 3; ++i) {
        c.MaxVelocities[i] = r.velocity;
        c.MaxAccelerations[i] = 500;
    }
    // The A-axis limits are the linear ones scaled by kDegreesPerMm: a velocity of 86 becomes
    // about 193.99 and 500 becomes about 1127.87.
    c.MaxVelocities[3] = r.velocity * kDegreesPerMm;
    c.MaxAccelerations[3] = 500 * kDegreesPerMm;
    // 2 inches, that is 50.8 mm.
    c.AJogDiameter = 2 * kMmPerInch;
    c.SpindleRpmMin = 1000;
    c.SpindleRpmMax = 5000;
    c.PwmMin = 20;
    c.PwmMax = 100;
    return c;
}

// Holds dll, qzv and dialogs by reference, so they must outlive this object.
TRoviv::TRoviv(TDizCalls& dll, const TQZV& qzv, TMessageDialogs& dialogs, std::filesystem::path startupFolder,
               DelayFunction delay)
    : dll_(dll), qzv_(qzv), dialogs_(dialogs), startupFolder_(std::move(startupFolder)),
      delay_(std::move(delay)) {
    // These defaults are what InitRoViv sends with ApiInit before any basic configuration exists;
    // all six axes are filled although NumberOfAxes is 4.
    fConfig.Max3DVelocityMMSec = 100;
    fConfig.Max3DAccelerationMMSecSec = 1000;
    fConfig.JogAcceleration = 500;
    fConfig.PauseAccelerationInSecondsToDecelerateOneHundredPercent = 0.5;
    for (int i = 0; i < 6; ++i) {
        fConfig.StepsPerMM[i] = 250;
        fConfig.MaxVelocityMM[i] = 100;
        fConfig.MaxAccelerationMM[i] = 1000;
        fConfig.SoftLimMinMM[i] = -10000;
        fConfig.SoftLimMaxMM[i] = 10000;
    }
    fConfig.NumberOfAxes = 4;
    fConfig.MinSpindleSpeedInRpm = 1000;
    fConfig.MaxSpindleSpeedInRpm = 6000;
    fConfig.MaxPwmInPercent = 100;
}

// Makes at most two calls; the second call's result is returned even when it also fails. Zero
// means success.
int TRoviv::retried(const std::function<int()>& call) {
    const int first = call();
    if (first == 0) return 0;
    delay_(4);
    return call();
}

// Code 0 has text, so a success replaces fError with "No Error."; an unknown code leaves the old
// message in place.
void TRoviv::setError(int code) {
    const QString text = ResultCodeText(code);
    if (!text.isEmpty()) fError = text;
}

// ---- Initialisation and connection ----------------------------------------

void TRoviv::InitRoViv() {
    // The library is linked in, so it is initialised whatever files lie in
    // the current folder.
    dll_.Init();
    // None of these return codes are checked; fReadyToGo is set however the steps end.
    dll_.SetTrajectoryPlanner(1, 0);
    dll_.ToolLibrarySetMaxTools(10, 1);
    dll_.InitInterpreter();
    // The wait comes between starting the interpreter and reading its status.
    delay_(4);
    dll_.GetInterpreterStatus(&fInterpStatus);
    dll_.ApiInit(&fConfig);
    dll_.SetAxisCoordinatesMM(0, 0, 0, 0, 0, 0, 63, 2);
    dll_.SetAxisCoordinatesUVW(0, 0, 0, 448, 2);
    fReadyToGo = true;
    delay_(4);
}

// The cached status decides whether to initialise, so a link the status still reports skips
// InitRoViv.
void TRoviv::ConnectAndSetConfiguration() {
    if (!fStatus.IsConnected) {
        InitRoViv();
        dll_.WorkingDirectory(std::u16string());
    }
    if (connectDIZ()) {
        LoadBasicConfig();
        ApplyBasicConfig();
        // The spindle is set to the configured maximum rpm; a failure is logged but the
        // configuration already applied stays.
        const int code = dll_.SetSpindleSpeed(fBasicConfig.SpindleRpmMax, 2);
        if (code != 0) {
            setError(code);
            FDebugList << QStringLiteral("Error setting Spindle Speed. ") + fError;
        }
    } else {
        // Clears FActive and the cached connection flag after a failed connect.
        disconnectDIZ();
    }
}

bool TRoviv::connectDIZ() {
    // When the status reports a link, its ErrorNumber decides: zero keeps the link as it is;
    // otherwise, or with no link (treated as code 2), every hardware kind is tried.
    int code = fStatus.IsConnected ? fStatus.ErrorNumber : 2;
    if (code != 0) code = ConnectToAnyHardware(invertStep, invertPWM);
    if (code == 0) {
        FActive = true;
        return true;
    }
    // fError here holds the text that ConnectToAnyHardware set for the last failed attempt.
    FDebugList << QStringLiteral("Error on connect : ") + fError;
    return false;
}

int TRoviv::connectDIZ(int hardwareId, int options) {
    // fHardwareID changes only on success, so a failed attempt leaves the previous id.
    const int code = retried([&] { return dll_.ConnectToHardware(hardwareId, options); });
    if (code == 0) {
        fHardwareID = hardwareId;
        FActive = true;
    }
    return code;
}

// Kind 2 is tried first with base frequency 75; kinds 3, 5 and 6 follow with 125 and the inversion
// flags, which kind 2 never receives. Each attempt is preceded by a disconnect.
int TRoviv::ConnectToAnyHardware(bool stepInvert, bool pwmInvert) {
    disconnectDIZ();
    if (connectDIZ(2, 0) == 0) {
        dll_.SetBaseFrequencies(75, 75000, 0, 0);
        // Refreshing the status sets IsConnected, which Connected needs besides FActive.
        updateStatus();
        return 0;
    }
    int code = 0;
    for (int kind : {3, 5, 6}) {
        disconnectDIZ();
        code = connectDIZ(kind, 0);
        if (code == 0) {
            dll_.SetBaseFrequencies(125, 75000, stepInvert ? 1 : 0, pwmInvert ? 1 : 0);
            updateStatus();
            return 0;
        }
    }
    // The code reported is that of the last kind tried (6); the code from kind 2 is dropped.
    setError(code);
    return code;
}

bool TRoviv::disconnectDIZ() {
    // Nothing to do when neither the local flag nor the cached status claims a link.
    if (!FActive && !fStatus.IsConnected) return true;
    const int code = retried([&] { return dll_.DisconnectFromHardware(); });
    if (code != 0) {
        setError(code);
        FDebugList << QStringLiteral("Error on disconnect : ") + fError;
        return false;
    }
    FActive = false;
    // The copy of the status would still claim the link after it is gone.
    fStatus.IsConnected = 0;
    return true;
}

bool TRoviv::applyConfiguration(const TConfigurationStructure& config) {
    // fConfig takes the new values even if ApiInit fails.
    fConfig = config;
    const int code = retried([&] { return dll_.ApiInit(&fConfig); });
    // Reads back what the controller holds into fConfig; only ApiInit's result decides the return
    // value.
    retried([&] { return dll_.GetConfiguration(&fConfig); });
    return code == 0;
}

bool TRoviv::setConfig(double celerationInMilliseconds) {
    TConfigurationStructure c = fConfig;
    // Milliseconds to seconds: 500 becomes 0.5.
    c.PauseAccelerationInSecondsToDecelerateOneHundredPercent = celerationInMilliseconds * 0.001;
    return applyConfiguration(c);
}

bool TRoviv::LoadBasicConfig() {
    const QString model = Model();
    // Model() gives "0" while the status holds no model number; then no file is looked up. Model
    // 4002 looks for ControlPanel4002.config in startupFolder_.
    if (model != QStringLiteral("0")) {
        const auto file =
            startupFolder_ /
            (QStringLiteral("ControlPanel") + model.trimmed() + QStringLiteral(".config")).toStdString();
        if (ReadBasicConfiguration(file, fBasicConfig)) return true;
    }
    // Always reports true, since the defaults stand in when the file cannot be read.
    fBasicConfig = DefaultBasicConfiguration(fStatus.ModelNumber, fStatus.HardwareSerialNumber);
    return true;
}

bool TRoviv::ApplyBasicConfig() {
    TConfigurationStructure c = fConfig;
    c.Max3DAccelerationMMSecSec = fBasicConfig.MaxAcceleration;
    // Jog acceleration is a percentage of the maximum: 70 percent of 500 gives 350.
    c.JogAcceleration = fBasicConfig.JogAccelerationPercent / 100 * fBasicConfig.MaxAcceleration;
    c.NumberOfAxes = 4;
    // Only the first four axes are overwritten; the others keep their earlier values.
    for (int i = 0; i < 4; ++i) {
        c.StepsPerMM[i] = fBasicConfig.StepSizes[i];
        c.MaxVelocityMM[i] = fBasicConfig.MaxVelocities[i];
        c.MaxAccelerationMM[i] = fBasicConfig.MaxAccelerations[i];
    }
    return applyConfiguration(c);
}

// ---- Motion -----------------------------------------------------------------

void TRoviv::Jog(double feedRate, const TXyza& jogOffset, int axisMask, bool directMove, int cmdOption) {
    if (!Connected()) return;
    // Refreshed first so LinearUnits is current for the feed conversion.
    updateInterpStatus();
    // Any LinearUnits other than 25.4 multiplies the feed by 25.4: 120 becomes 3048.
    if (fInterpStatus.LinearUnits != kMmPerInch) feedRate *= kMmPerInch;
    // cmdOption 2 clears the stop mode before the move.
    if (cmdOption == 2) setStopMode();
    // Nine slots are passed; only the first four are filled, the rest stay 0.
    double target[9] = {};
    const bool inches = !qzv_.IsMillimeter();
    for (int i = 0; i < 4; ++i) {
        const double v = jogOffset[i];
        // Unknown axes are sent as 0; in inch mode only X, Y and Z are converted, so 1 inch
        // becomes 25.4 mm while A is passed as it stands.
        if (v == UnknownAxisValue)
            target[i] = 0;
        else
            target[i] = (inches && i < 3) ? v * kMmPerInch : v;
    }
    // A zero mask returns without a move, but after the status refresh and any stop-mode change.
    if (axisMask == 0) return;
    dll_.StartLinearMaskedMoveAbsMM(feedRate, target, axisMask, directMove ? 0 : 1, 2);
}

// Up to three attempts with no wait between them.
bool TRoviv::StopJog() {
    for (int i = 0; i < 3; ++i)
        if (dll_.StopMotion() == 0) return true;
    return false;
}

bool TRoviv::StopMotion() {
    // The second StopMotion runs only if the first failed; the e-stop pin is reset either way.
    bool ok = dll_.StopMotion() == 0 || dll_.StopMotion() == 0;
    ResetCNCEStopPin();
    if (!ok) FDebugList << QStringLiteral("Stop Motion Failure! Press the Red button on your controller!");
    return ok;
}

bool TRoviv::EStopDIZ() {
    // The e-stop goes out before anything that waits: a wait pumps events
    // and lets the machine move on meanwhile.
    bool ok = dll_.Estop() == 0;
    PauseDIZ();
    // On failure the probe and e-stop pin are reset before a second e-stop.
    if (!ok) {
        ResetProbePolarity();
        ResetCNCEStopPin();
        ok = dll_.Estop() == 0;
    }
    // Both resets run again in every case, so they follow the final e-stop.
    ResetProbePolarity();
    ResetCNCEStopPin();
    if (!ok) FDebugList << QStringLiteral("EStop Failure! Press the Red button on your controller!");
    return ok;
}

int TRoviv::ResetCNCEStopPin() {
    int code = dll_.ResetEstopPin(2);
    // Only -1 earns a second try after 4 ms; any other code is returned at once.
    if (code == -1) {
        delay_(4);
        code = dll_.ResetEstopPin(2);
    }
    return code;
}

bool TRoviv::PauseDIZ() {
    bool made = false;
    int code = 0;
    // Already paused: no call is made, the second block is skipped too, and true is returned.
    if (!fStatus.IsPaused) {
        code = dll_.Pause(2);
        made = true;
        delay_(4);
        updateStatus();
        delay_(4);
    }
    // A second pause is sent only when the first returned non-zero and the refreshed status still
    // shows no pause; a zero return with no pause reported is not retried.
    if ((!made || code != 0) && !fStatus.IsPaused) {
        dll_.Pause(2);
        delay_(4);
        updateStatus();
        delay_(4);
    }
    // The result comes from the refreshed status, not from the pause return codes.
    return fStatus.IsPaused != 0;
}

bool TRoviv::ContinueDIZ() {
    ResetProbePolarity();
    ResetCNCEStopPin();
    auto attempt = [&]() -> int {
        // A wait takes priority over a running stream; with neither, the attempt fails with -1.
        if (fStatus.IsWaitingFor) return dll_.ContinueFromWait();
        if (fStatus.MotionStreamIsRunInProgress) return dll_.Continue();
        return -1;
    };
    int code = attempt();
    if (code != 0) {
        delay_(4);
        // fStatus is not refreshed between attempts, so the second attempt takes the same branch.
        code = attempt();
    }
    return code == 0;
}

void TRoviv::MoveAwayFromMaterial(double upUnits) {
    if (!Connected()) return;
    TXyza target;
    // The move is absolute, to upUnits plus a 0.05 inch clearance: 1.27 mm added in millimetre
    // mode, 0.05 in inch mode.
    target.Z = qzv_.IsMillimeter() ? upUnits + 0.05 * kMmPerInch : upUnits + 0.05;
    // Only Z is set in the target, and mask 4 goes with it; feed 120 and cmdOption 2 clear the
    // stop mode first.
    Jog(120, target, 4, false, 2);
}

bool TRoviv::runRouter() {
    // Neither router call checks library results; both always return true.
    dll_.SetAuxOutputBit(1, 2);
    dll_.SetAuxOutputBit(2, 2);
    return true;
}

bool TRoviv::stopRouter() {
    // Each bit is set, then cleared, bit 2 first.
    dll_.SetAuxOutputBit(2, 2);
    dll_.ClearAuxOutputBit(2, 2);
    dll_.SetAuxOutputBit(1, 2);
    dll_.ClearAuxOutputBit(1, 2);
    return true;
}

bool TRoviv::setPosition(const TXyza& coord, int axisMask) {
    TXyza mm = coord;
    if (!qzv_.IsMillimeter())
        for (int i = 0; i < 3; ++i)
            mm[i] = std::round(coord[i] * 10000 * kMmPerInch) / 10000;
    dll_.SetAxisCoordinatesMM(mm.X, mm.Y, mm.Z, mm.A, 0, 0, static_cast<uint8_t>(axisMask & 0xFFFF), 2);
    delay_(4);
    const TXyza reported = getStatusPosition();
    // The check compares panel units truncated to hundredths, so 1.234 and 1.2349 both give 123
    // and match; any of the four axes differing fails.
    for (int i = 0; i < 4; ++i)
        if (std::trunc(coord[i] * 100) != std::trunc(reported[i] * 100)) return false;
    return true;
}

bool TRoviv::setFeedRateOverride(int fro) {
    return retried([&] { return dll_.FeedRateOverride(fro, 2); }) == 0;
}

bool TRoviv::setProbe(int probeSetting) {
    return retried([&] { return dll_.SetProbe(probeSetting, 2); }) == 0;
}

bool TRoviv::setStopMode() {
    return retried([&] { return dll_.SetStopModeNone(2); }) == 0;
}

bool TRoviv::setStopMode(const TAxes& stopMasks) {
    return retried([&] { return dll_.SetStopMode(stopMasks, 0, 2); }) == 0;
}

bool TRoviv::setStopModeProbe() {
    // The first four axes get mask 256; the rest get 0.
    const TAxes masks = {256, 256, 256, 256, 0, 0, 0, 0, 0};
    return setStopMode(masks);
}

void TRoviv::ResetProbePolarity() {
    // Probe setting 2, then 0, then the stop mode is cleared, with 5 ms between steps; each step
    // runs only if the one before succeeded.
    bool ok = setProbe(2);
    delay_(5);
    if (ok) ok = setProbe(0);
    delay_(5);
    if (ok) ok = setStopMode();
    delay_(5);
    // This call runs in every case, so the stop mode is cleared at least once even if the probe
    // calls fail.
    setStopMode();
}

// ---- Files and scripts --------------------------------------------------------

bool TRoviv::SendFileToController(const QString& file) {
    const int code = retried([&] { return dll_.ProcessGCodeFile(Wide(file), 3); });
    // On success this sets fError to "No Error.".
    setError(code);
    if (code != 0)
        dialogs_.ShowMessageFormPicture(
            QStringLiteral("/!\\ Warning"),
            QStringLiteral("File [") + file + QStringLiteral("] is not loading to RoViv controller!\r\r") +
                QStringLiteral("Error Code [") + QString::number(code) + QStringLiteral("]: ") +
                QString::fromStdU16String(dll_.LastGCodeErrorString()) + QStringLiteral("\r"),
            TMsgDlgType::mtWarning, QString(), mbOKOnly);
    // The status is refreshed whether or not the load succeeded.
    updateStatus();
    return code == 0;
}

int TRoviv::RunJobFromStorage() {
    const int code = dll_.RunJobFromSDStorage(0);
    setError(code);
    return code;
}

int TRoviv::RunScript(const QStringList& lines) {
    // Cleared first, so an empty script leaves "No Error." and returns 0 without touching the
    // buffer.
    fError = ResultCodeText(0);
    if (lines.isEmpty()) return 0;
    fCancelRun = false;
    dll_.OpenHardwareBuffer(1, 0, std::u16string());
    int code = 0;
    for (int i = 0; i < lines.size(); ++i) {
        // Lines go one block at a time, numbered from 1.
        code = dll_.ProcessBlock(Wide(lines[i]), 2, i + 1);
        if (code != 0) {
            setError(code);
            FDebugList << QStringLiteral("Error processing Line %1 : Err #%2 ").arg(i).arg(code) + fError;
            break;
        }
        // After each block the loop waits until motion stops or CancelRun sets the flag during a
        // delay.
        delay_(10);
        // Bounded by the status: a lost controller stops reporting motion.
        while (Moving() && !fCancelRun)
            delay_(4);
        if (fCancelRun) break;
    }
    // A cancelled run keeps code 0, so fError reads "No Error.".
    setError(code);
    dll_.CloseHardwareBuffer();
    // The buffer is closed and opened again, so one is open after the run as at its start.
    dll_.OpenHardwareBuffer(1, 0, std::u16string());
    dll_.GetInterpreterStatus(&fInterpStatus);
    return code;
}

int TRoviv::RunScriptFromIni(const QString& fileName, const QString& section) {
    QFile file(fileName);
    // Returns 7, the code whose text is "The requested File is not found.", but fError gets its
    // own message with the file name.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) {
        fError = QStringLiteral("File: ") + fileName + QStringLiteral(" not found!");
        return 7;
    }
    QTextStream in(&file);
    QStringList lines;
    bool inSection = false;
    // The header match ignores case: section "probe" matches a line "[Probe]".
    const QString head = QLatin1Char('[') + section.toUpper() + QLatin1Char(']');
    while (!in.atEnd()) {
        const QString line = in.readLine();
        if (inSection) {
            // The next line starting with '[' ends the section; lines of zero or one character are
            // skipped. A missing section gives an empty list and code 0.
            if (line.startsWith(QLatin1Char('['))) break;
            if (line.size() > 1) lines << line;
        } else if (line.toUpper() == head) {
            inSection = true;
        }
    }
    const int code = RunScript(lines);
    setError(code);
    return code;
}

// ---- Status -------------------------------------------------------------------

bool TRoviv::updateStatus() {
    return retried([&] { return dll_.GetHardwareStatus(&fStatus); }) == 0;
}

bool TRoviv::updateInterpStatus() {
    return retried([&] { return dll_.GetInterpreterStatus(&fInterpStatus); }) == 0;
}

TXyza TRoviv::getStatusPosition() {
    // The call's result is ignored; the position comes from the cache after a 4 ms wait.
    retried([&] { return dll_.GetSpecificHardwareStatus(&fStatus); });
    delay_(4);
    return Position();
}

bool TRoviv::getProbePosition() {
    // The probed position is written into fStatus, where Position reads it.
    return retried([&] { return dll_.ReadProbedPosition(&fStatus); }) == 0;
}

int TRoviv::getFeedRateOverride() {
    updateInterpStatus();
    // Returns the cached value even if the refresh failed.
    return fInterpStatus.FeedRateOverride;
}

TCNCPosition TRoviv::getInterpStatusPosition() {
    updateInterpStatus();
    return fInterpStatus.Position;
}

QStringList TRoviv::getStatusPins() {
    updateStatus();
    return {QStringLiteral("Input Pins = ") + QString::number(fStatus.InputPins),
            QStringLiteral("Output Pins = ") + QString::number(fStatus.OutputPins)};
}

bool TRoviv::PauseIsOn() {
    updateStatus();
    // True whenever neither motion flag is set, so an idle machine also counts.
    return !fStatus.IsMotionInProgress && !fStatus.IsDirectMotionInProgress;
}

bool TRoviv::probeCircuitClosed() const {
    // Closed means the probe is active and input bit 0x100 is clear.
    return fStatus.IsProbeActivated && (fStatus.InputPins & 0x100) == 0;
}

bool TRoviv::ProbeIsOn() {
    updateStatus();
    return probeCircuitClosed();
}

bool TRoviv::ReadyToMoveToTouchplate() {
    updateStatus();
    // The 5 ms wait follows the refresh and precedes the check.
    delay_(5);
    return probeCircuitClosed();
}

bool TRoviv::touchplateCircuitComplete() {
    return ReadyToMoveToTouchplate();
}

bool TRoviv::ProbeIsReady() {
    updateStatus();
    delay_(5);
    // Only the activation flag counts here, not the input pin.
    return fStatus.IsProbeActivated != 0;
}

bool TRoviv::Connected() const {
    // Both the local flag and the cached status must agree.
    return FActive && fStatus.IsConnected != 0;
}

bool TRoviv::Moving() {
    // Refreshes only while FActive, so an inactive object reports from the stale cache, where
    // Connected is false anyway.
    if (FActive) updateStatus();
    return Connected() && fStatus.IsMotionInProgress != 0;
}

TXyza TRoviv::Position() const {
    TXyza p;
    for (int i = 0; i < 4; ++i) {
        if (!Connected()) {
            p[i] = UnknownAxisValue;
        } else {
            const double mm = fStatus.PositionMM[i];
            // Inches are rounded to four decimals: 38.1 mm gives 1.5 and 10 mm gives 0.3937.
            p[i] = qzv_.IsMillimeter() ? mm : std::round(mm * 10000 / kMmPerInch) / 10000;
        }
    }
    return p;
}

TXyza TRoviv::StepsPerMm() const {
    TXyza p;
    for (int i = 0; i < 4; ++i)
        p[i] = Connected() ? fConfig.StepsPerMM[i] : UnknownAxisValue;
    return p;
}

QString TRoviv::Firmware() const {
    return QString::number(fStatus.FirmwareVersionInstalled).trimmed();
}

QString TRoviv::Model() const {
    return QString::number(fStatus.ModelNumber).trimmed();
}

QString TRoviv::Serial() const {
    return QString::number(fStatus.HardwareSerialNumber).trimmed();
}
