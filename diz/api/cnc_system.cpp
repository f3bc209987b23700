/*
 * Implements the single CNC system object that the exported API works through. The constructor
 * takes the interpreter, canonical layer and tool library as parts and makes a planner, an
 * abstract hardware object and a machine definition. Init then wires the layer to the planner, the
 * planner to the hardware and the hardware to the machine definition. ConnectToHardware swaps the
 * abstract hardware for a controller driver made by the factory, and the configuration loaders
 * fill the machine definition before pushing it to the hardware and the planner. Status calls read
 * the driver and layer under the layer's operation lock, or serve a worker job's start-time copy.
 */
#include "diz/api/cnc_system.h"

#include "diz/api/interpreter_worker.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <thread>

#include "diz/api/utf16_text.h"
#include "diz/core/result_codes.h"
#include "ini/ini_file.h"

namespace diz {

namespace {

// The nine low bits set (binary 111111111), passed to the interpreter in Reset to select every
// axis.
constexpr int kAllAxisFlags = 511;
// IsWaitingFor values at or above this name a program message; for example, 30002 selects message
// 2.
constexpr int kProgramMessageBase = 30000;
// With a 10 ms sleep between polls, SyncNow waits at most about 101 × 10 = 1010 ms for motion to
// stop.
constexpr int kSyncPolls = 101;

// Only controller kinds 2, 3, 5 and 6 are accepted by ConnectToHardware.
bool isKnownControllerKind(int id) {
    return id == 2 || id == 3 || id == 5 || id == 6;
}

// Kind 2 gets 75000 as its SetMaxSPS limit; every other accepted kind gets 125000.
int maxStepRateForKind(int id) {
    return id == 2 ? 75000 : 125000;
}

} // namespace

TCNCSystem::TCNCSystem() : TCNCSystem(CreateSystemParts()) {}

// The hardware starts as a plain TCNCHardware, so Controller() stays null until ConnectToHardware
// installs a driver.
TCNCSystem::TCNCSystem(TSystemParts parts) {
    fGCode = std::move(parts.Interpreter);
    fNML = std::move(parts.Canonical);
    fPlanner = std::make_unique<TNMLPostProcessor>();
    fHardware = std::make_unique<TCNCHardware>();
    fMachineDef = std::make_unique<TBaseMechanicalDef>();
    fToolLibrary = std::move(parts.ToolLibrary);
    fControllerFactory = CreateControllerDriver;
    fPlannerFactory = CreateSegmentPlanner;
    fClampSoftLimits = false;
    fEStop = false;
    fLastError = 0;
    Init();
}

TCNCSystem::~TCNCSystem() {
    // A job still running may use every part, and may be left a Sync to do.
    if (TInterpreterWorker* worker = fGCode->Worker()) worker->Join();
    // The parts refer to each other: the interpreter uses the canonical layer
    // and the tool library, the layer the planner, the planner the driver,
    // and the driver the machine definition. Free them users first.
    fGCode.reset();
    fNML->SetPlanner(nullptr);
    fNML.reset();
    fPlanner.reset();
    fHardware.reset();
    fToolLibrary.reset();
    fMachineDef.reset();
}

// Null while fHardware is the plain TCNCHardware rather than a driver.
TControllerDriver* TCNCSystem::Controller() const {
    return dynamic_cast<TControllerDriver*>(fHardware.get());
}

// The pointers are wired first, so the planner is already attached to the hardware and definition
// when its Init and SetupFromMachDef run. ConnectToHardware and SetTrajectoryPlanner call this
// again, so each of them re-runs the interpreter and planner initialisation.
int TCNCSystem::Init() {
    fNML->SetPlanner(fPlanner.get());
    fHardware->SetMachineDef(fMachineDef.get());
    fPlanner->SetHardware(fHardware.get());
    fGCode->rs274ngc_init();
    fPlanner->Init();
    fPlanner->SetupFromMachDef(*fMachineDef);
    fLastError = 0;
    return 0;
}

void TCNCSystem::Reset() {
    // Zeroes the coordinates of every axis, empties the planner and resets the canonical layer.
    fGCode->rs274ngc_Set_Coordinates(kAllAxisFlags, TNMLPos{});
    fPlanner->Clear();
    fNML->Reset();
}

void TCNCSystem::Sync() {
    TInterpreterWorker* worker = fGCode->Worker();
    // Without a worker, the sync runs at once on this thread.
    if (!worker) {
        SyncNow();
        return;
    }
    // UseOrLeave either grants the interpreter now, and the sync runs here, or leaves the lambda
    // with the thread holding it, which runs it as it lets go; either way this call does not wait.
    const TInterpreterWorker::TUse use = worker->UseOrLeave(this, [this] { SyncNow(); });
    if (use) SyncNow();
}

TInterpreterWorker::TUse TCNCSystem::UseInterpreter() {
    TInterpreterWorker* worker = fGCode->Worker();
    // Without a worker there is nothing to share, so an unshared use is returned at once.
    return worker ? worker->Use() : TInterpreterWorker::TUse::Unshared();
}

TInterpreterWorker::TUse TCNCSystem::UseInterpreterUnlessJobRuns() {
    TInterpreterWorker* worker = fGCode->Worker();
    return worker ? worker->UseUnlessJobRuns() : TInterpreterWorker::TUse::Unshared();
}

void TCNCSystem::SyncNow() {
    TControllerDriver* controller = Controller();
    // With no driver there is no position to take, so only the pending error is cleared.
    if (!controller) {
        fLastError = 0;
        return;
    }
    THardwareStatusStructure status{};
    GetHardwareStatus(status);
    // Reads the status again every 10 ms while the controller reports motion, up to 101 more
    // reads; after that it syncs with whatever position was last read.
    for (int i = 0; i < kSyncPolls && status.IsMotionInProgress == 1; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        GetHardwareStatus(status);
    }
    // The operation lock is taken only after polling, so it is not held through up to a second of
    // sleeps. It keeps a worker's canonical operation out while the layer, interpreter and planner
    // are updated.
    const TCanonicalPort::TOperationLock lock = fNML->LockOperations();
    fNML->SyncWithHardware(status);
    fGCode->Sync();
    EmcPose position{};
    // The endpoint is read after SyncWithHardware and the interpreter sync, so the planner starts
    // from the position just taken from the controller.
    ToPose(fNML->GetEndpointWithOffsets(), position);
    fPlanner->SetCurrentPosition(position);
    controller->GetStatus(false);
    std::array<int32_t, 9> steps{};
    std::copy(std::begin(status.RawPositionInSteps), std::end(status.RawPositionInSteps), steps.begin());
    // The driver's step position is set from the same raw steps the layer received.
    controller->SetCurrentFractionalStepPositionInSteps(steps);
    fLastError = 0;
}

int TCNCSystem::ConnectToHardware(int hardwareID, int connectOptions) {
    // Init runs first on every call, even for an unknown kind.
    Init();
    if (!isKnownControllerKind(hardwareID)) {
        // An unknown kind connects nothing; report it instead of success.
        fLastError = DIZ_RESULT_OUT_OF_RANGE;
        return fLastError;
    }
    TControllerDriver* controller = Controller();
    if (!controller) {
        // A missing factory or a null driver leaves the current hardware in place and reports not
        // connected.
        std::unique_ptr<TControllerDriver> driver =
            fControllerFactory ? fControllerFactory(hardwareID) : nullptr;
        if (!driver) {
            fLastError = DIZ_RESULT_HARDWARE_NOT_CONNECTED;
            return fLastError;
        }
        // The old hardware's definition link is cleared before the move destroys it, and the
        // planner is repointed at once so it never holds the freed object.
        fHardware->SetMachineDef(nullptr);
        controller = driver.get();
        fHardware = std::move(driver);
        fPlanner->SetHardware(fHardware.get());
        fHardware->SetMachineDef(fMachineDef.get());
        controller->SetID(hardwareID);
        // For example, kind 2 sets a 75000 limit; CheckAllAxis then rechecks every axis after the
        // change.
        fMachineDef->SetMaxSPS(maxStepRateForKind(hardwareID));
        fMachineDef->CheckAllAxis();
    } else if (!controller->StatusView().IsOpen) {
        // A closed driver takes the new kind and its step-rate limit; an
        // open one keeps both (its Connect refuses).
        controller->SetID(hardwareID);
        fMachineDef->SetMaxSPS(maxStepRateForKind(hardwareID));
        fMachineDef->CheckAllAxis();
    }
    // Connect's result, zero or an error code, becomes both fLastError and the return value.
    fLastError = fHardware->Connect(hardwareID, connectOptions);
    return fLastError;
}

// Returns 0 whatever the driver does.
int TCNCSystem::Disconnect() {
    fHardware->Disconnect();
    return 0;
}

int TCNCSystem::DisconnectNoLoader() {
    fHardware->DisconnectNoLoader();
    return 0;
}

int TCNCSystem::SetTrajectoryPlanner(int plannerID, int plannerOptions) {
    // The segment planner replaces the current one only for ID 1, only once, and only when the
    // factory yields one; any other call just re-runs Init.
    if (plannerID == 1 && !fHasSegmentPlanner && fPlannerFactory) {
        if (std::unique_ptr<TNMLPostProcessor> planner = fPlannerFactory()) {
            // The layer's planner pointer is cleared before the move assignment destroys the old
            // planner, then set to the new one.
            fNML->SetPlanner(nullptr);
            fPlanner = std::move(planner);
            fPlanner->SetHardware(fHardware.get());
            fPlanner->SetOptions(plannerOptions);
            fPlanner->SetupFromMachDef(*fMachineDef);
            fNML->SetPlanner(fPlanner.get());
            fHasSegmentPlanner = true;
        }
    }
    // fLastError takes Init's result, which is always 0, and the call returns 0 in every case.
    fLastError = Init();
    return 0;
}

int TCNCSystem::APIInit(const TConfigurationStructure& config) {
    const int numAxes = config.NumberOfAxes;
    // A count outside 0 to 9 returns the error without touching the definition or fLastError.
    if (numAxes < 0 || numAxes > 9) return DIZ_RESULT_OUT_OF_RANGE;

    TBaseMechanicalDef& def = *fMachineDef;
    // All nine axes get defaults first, so axes beyond numAxes do not keep values from an earlier
    // configuration.
    for (int i = 0; i < 9; ++i) {
        TBaseAxisDef& a = def.Axis(i);
        a.SetStepsMM(100);
        a.SetMaxVelMMSec(10);
        a.SetMaxAccel(10);
        a.SetMaxAccelJog(10);
        a.SetSoftLimMinMM(0);
        a.SetSoftLimMaxMM(100);
        a.SetBacklashMM(0);
    }
    double accel = 0;
    for (int i = 0; i < numAxes; ++i) {
        TBaseAxisDef& a = def.Axis(i);
        a.SetStepsMM(config.StepsPerMM[i]);
        a.SetMaxVelMMSec(config.MaxVelocityMM[i]);
        a.SetMaxAccel(config.MaxAccelerationMM[i]);
        a.SetMaxAccelJog(config.MaxAccelerationMMJog[i]);
        a.SetSoftLimMinMM(config.SoftLimMinMM[i]);
        a.SetSoftLimMaxMM(config.SoftLimMaxMM[i]);
        a.SetBacklashMM(config.MotionBacklashMM[i]);
        // The machine acceleration is the largest configured axis acceleration, read before
        // CheckAllAxis runs.
        accel = i == 0 ? a.MaxAccel() : std::max(accel, a.MaxAccel());
    }
    def.CheckAllAxis();
    // From the repaired axes, so an axis without a usable speed cannot stop the machine.
    double velocity = 1;
    // One axis uses its own speed. Two or more use the length of the velocity vector over at most
    // the first three axes, so 30 and 40 give sqrt(900 + 1600) = 50. Zero axes keep a velocity of
    // 1.
    if (numAxes == 1) {
        velocity = std::fabs(def.Axis(0).MaxVelMMSec());
    } else if (numAxes >= 2) {
        double sum = 0;
        for (int i = 0; i < std::min(numAxes, 3); ++i)
            sum += def.Axis(i).MaxVelMMSec() * def.Axis(i).MaxVelMMSec();
        velocity = std::sqrt(sum);
    }
    // With no axes, accel is still 0 and becomes 1.
    if (accel == 0) accel = 1;
    def.SetNUMAXIS(numAxes);
    def.SetMaxAccelMMSec(accel);
    def.SetJogAccel(accel);
    def.SetPauseAccel(config.PauseAccelerationInSecondsToDecelerateOneHundredPercent);
    def.SetMaxVelocityMMSec(velocity);
    def.SetDivertCtoA(config.DivertCtoA);
    def.Changed();
    // These floors run after Changed(). A negative result, such as the largest of -5 and -2,
    // passes the zero check above but still ends at 1 here.
    if (def.MaxAccelMMSec() < 1) def.SetMaxAccelMMSec(1);
    if (def.JogAccel() < 1) def.SetJogAccel(1);
    // The hardware and the planner are set up again from the updated definition.
    fHardware->SetupHardware();
    fPlanner->SetupFromMachDef(*fMachineDef);
    fLastError = 0;
    return 0;
}

void TCNCSystem::GetConfiguration(TConfigurationStructure& config) const {
    const TBaseMechanicalDef& def = *fMachineDef;
    config.PauseAccelerationInSecondsToDecelerateOneHundredPercent = def.PauseAccel();
    config.NumberOfAxes = def.NUMAXIS();
    // Spindle limits come from the tool library's current spindle, not from the machine
    // definition.
    const TSpindleLimits spindle = fToolLibrary->CurrentSpindleLimits();
    config.MinSpindleSpeedInRpm = spindle.MinRPM;
    config.MaxSpindleSpeedInRpm = spindle.MaxRPM;
    config.MinPwmInPercent = spindle.MinPWM;
    config.MaxPwmInPercent = spindle.MaxPWM;
    // Only the first six axes are reported.
    for (int i = 0; i < 6; ++i) {
        const TBaseAxisDef& a = def.Axis(i);
        config.StepsPerMM[i] = a.StepsMM();
        config.MaxVelocityMM[i] = a.MaxVelMMSec();
        config.MaxAccelerationMM[i] = a.MaxAccel();
        config.MaxAccelerationMMJog[i] = a.MaxAccelJog();
        config.SoftLimMinMM[i] = a.SoftLimMinMM();
        config.SoftLimMaxMM[i] = a.SoftLimMaxMM();
        config.MotionBacklashMM[i] = a.BacklashMM();
    }
}

int TCNCSystem::LoadConfigFromINI(const std::string& fileName) {
    platform::IniFile ini;
    // A file that cannot be loaded reports file not found and changes nothing.
    if (!ini.load(fileName)) {
        fLastError = DIZ_RESULT_FILE_NOT_FOUND;
        return fLastError;
    }
    TBaseMechanicalDef& def = *fMachineDef;
    static const char* const sections[6] = {"AXIS0", "AXIS1", "AXIS2", "AXIS3", "AXIS4", "AXIS5"};
    for (int i = 0; i < 6; ++i) {
        // Axes without a section keep their current values; missing keys in a present section take
        // the defaults shown.
        if (!ini.hasSection(sections[i])) continue;
        TBaseAxisDef& a = def.Axis(i);
        a.SetStepsMM(ini.readDouble(sections[i], "StepsMM", 100));
        a.SetMaxVelMMSec(ini.readDouble(sections[i], "MaxVel", 100));
        a.SetMaxAccel(ini.readDouble(sections[i], "MaxAccel", 100));
        a.SetSoftLimMinMM(ini.readDouble(sections[i], "SoftLimMin", 0));
        a.SetSoftLimMaxMM(ini.readDouble(sections[i], "SoftLimMax", 100));
    }
    // The machine-wide values are read from the AXIS5 section, with defaults of 100, 100, 100 and
    // 1 when absent.
    def.SetMaxAccelMMSec(ini.readDouble("AXIS5", "3DAccel", 100));
    def.SetMaxVelocityMMSec(ini.readDouble("AXIS5", "3DVel", 100));
    def.SetJogAccel(ini.readDouble("AXIS5", "JogAccel", 100));
    def.SetPauseAccel(ini.readDouble("AXIS5", "PauseAccel", 1));
    def.Changed();
    fHardware->SetupHardware();
    fPlanner->SetupFromMachDef(*fMachineDef);
    fLastError = 0;
    return 0;
}

int TCNCSystem::LoadLMConfigFromINI(const std::string& fileName) {
    platform::IniFile ini;
    if (!ini.load(fileName)) {
        fLastError = DIZ_RESULT_FILE_NOT_FOUND;
        return fLastError;
    }
    TBaseMechanicalDef& def = *fMachineDef;
    // Uses the same scheme as LoadConfigFromINI, with the AXIS_n section names and the longer key
    // names.
    static const char* const sections[6] = {"AXIS_0", "AXIS_1", "AXIS_2", "AXIS_3", "AXIS_4", "AXIS_5"};
    for (int i = 0; i < 6; ++i) {
        if (!ini.hasSection(sections[i])) continue;
        TBaseAxisDef& a = def.Axis(i);
        a.SetStepsMM(ini.readDouble(sections[i], "STEPS_PER_MM", 100));
        a.SetMaxVelMMSec(ini.readDouble(sections[i], "MAX_MM_PER_SEC", 100));
        a.SetMaxAccel(ini.readDouble(sections[i], "MAX_MM_PER_SEC_PER_SEC", 100));
        a.SetSoftLimMinMM(ini.readDouble(sections[i], "SoftLimMin", 0));
        a.SetSoftLimMaxMM(ini.readDouble(sections[i], "SoftLimMax", 100));
    }
    // The machine acceleration is the largest over all six axes, including axes the file left
    // unchanged, and the machine velocity is axis 0's.
    double accel = def.Axis(0).MaxAccel();
    for (int i = 1; i < 6; ++i)
        accel = std::max(accel, def.Axis(i).MaxAccel());
    def.SetMaxAccelMMSec(accel);
    def.SetMaxVelocityMMSec(def.Axis(0).MaxVelMMSec());
    def.SetJogAccel(ini.readDouble("AXIS_5", "JogAccel", 100));
    def.SetPauseAccel(ini.readDouble("AXIS_5", "PauseAccel", 1));
    def.Changed();
    fHardware->SetupHardware();
    fPlanner->SetupFromMachDef(*fMachineDef);
    fLastError = 0;
    return 0;
}

// Returns 0 without reading the file or changing fLastError.
int TCNCSystem::LoadParameterFile(const std::string&) {
    return 0;
}

void TCNCSystem::SetWorkingDirectory(const std::string& dir) {
    fNML->SET_WORKING_DIRECTORY(dir);
}

int TCNCSystem::OpenHardwareBuffer(int dest, int startIndex, const std::string& fileName) {
    // Only destination 1 puts the planner into flush mode; any other value turns it off.
    fPlanner->SetFlushBuffer(dest == 1);
    const int r = fHardware->ChangeDestBuffer(dest, startIndex, fileName);
    // After a failed change, the system is synced so the layer and planner match the controller
    // again.
    if (r != 0) Sync();
    fLastError = r;
    return r;
}

int TCNCSystem::CloseHardwareBuffer() {
    // The planner is drained and the system synced before the buffer closes; the close result is
    // stored and returned.
    fPlanner->DrainBuffer();
    Sync();
    fLastError = fHardware->CloseBuffer();
    return fLastError;
}

void TCNCSystem::FillStatusError(int code, THardwareStatusStructure& stat) const {
    // ErrorNumber takes fLastError. The message becomes the text for code when ResultCodeText has
    // one and is left as it was otherwise.
    stat.ErrorNumber = fLastError;
    if (const char* text = ResultCodeText(code)) CopyToFixedWide(Utf8ToUtf16(text), stat.StatMessage);
}

int TCNCSystem::GetHardwareStatus(THardwareStatusStructure& stat) {
    // The driver and the layer may be in use by a worker's canonical operation.
    const TCanonicalPort::TOperationLock lock = fNML->LockOperations();
    TControllerDriver* controller = Controller();
    // Without a driver, the pending error is reported once and then cleared, and the call still
    // returns 0.
    if (!controller) {
        FillStatusError(fLastError, stat);
        fLastError = 0;
        return 0;
    }
    const int r = controller->GetStatus(false);
    TControllerStatusView s = controller->StatusView();
    stat.IsConnected = s.IsOpen ? 1 : 0;
    // On a failed status read, only IsConnected and the error are filled; the rest of stat keeps
    // its earlier contents.
    if (r != 0) {
        fLastError = r;
        FillStatusError(r, stat);
        return r;
    }
    FillStatusError(fLastError, stat);
    stat.MotionStreamLineNumber = s.ExecutingID;
    for (int i = 0; i < 9; ++i) {
        int backlash = 0;
        // Backlash is taken off axes up to axA only, from the running value while a motion stream
        // runs and from the current one otherwise; 1000 steps with a backlash of 5 report 995.
        if (i <= axA)
            backlash = s.MotionStreamIsRunInProgress ? fNML->GetRunningAxisBacklash(s.ExecutingID, i)
                                                     : fNML->GetCurrentAxisBacklash(s.ExecutingID, i);
        stat.RawPositionInSteps[i] = s.Positions[static_cast<size_t>(i)] - backlash;
    }
    for (int i = 0; i < 9; ++i) {
        const double steps = fMachineDef->Axis(i).StepsMM();
        // For example, 995 steps at 100 StepsMM give 9.95 mm, which then passes through TO_EXT_LEN
        // for Position.
        stat.PositionMM[i] = stat.RawPositionInSteps[i] / steps;
        stat.Position[i] = fNML->TO_EXT_LEN(stat.PositionMM[i]);
        stat.ProbePositionMM[i] = fNML->TO_EXT_LEN(s.ProbedPosition[static_cast<size_t>(i)] / steps);
    }
    stat.ModelNumber = static_cast<int32_t>(s.ModelNumber);
    stat.HardwareSerialNumber = static_cast<int32_t>(s.HardwareSerialNumber);
    stat.FirmwareIsUpdateRequired = s.FirmwareMustBeUpdated ? 1 : 0;
    stat.FirmwareVersionInstalled = s.FirmwareVersionInstalled;
    stat.TimeInMilliseconds = static_cast<int32_t>(s.TimeInMillisecondsLongWord);
    stat.MotionStreamLoadTime = s.CompileTime;
    stat.MotionStreamJobDuration = s.RunTime / 100;
    stat.MotionStreamIsLoaded = s.IsLoadSuccessful ? 1 : 0;
    stat.MotionStreamIsRunInProgress = s.MotionStreamIsRunInProgress ? 1 : 0;
    stat.MotionStreamIsSdCardPresent = s.IsSDReady ? 1 : 0;
    stat.MachineTool = s.Tool;
    stat.Spindle = s.Spindle;
    stat.IsEstopPinActivated = s.IsEmergencyStopPinActivated ? 1 : 0;
    stat.IsInEStop = s.IsInEstop ? 1 : 0;
    // Motion counts as in progress whenever the controller is not in position; SyncNow polls this
    // flag.
    stat.IsMotionInProgress = s.IsInPosition ? 0 : 1;
    stat.IsDirectMotionInProgress = s.IsDirectMotionInProgress ? 1 : 0;
    stat.IsPaused = s.IsPaused ? 1 : 0;
    stat.IsProbeActivated = s.IsProbeActivated ? 1 : 0;
    stat.IsScanInProgress = s.IsScanInProgress ? 1 : 0;
    stat.IsCycleStartActive = s.IsCycleStartActive ? 1 : 0;
    stat.IsTerrainFollowActive = s.IsTerrainFollowActive ? 1 : 0;
    stat.IsTickleActive = s.IsTickleActive ? 1 : 0;
    stat.OutputPins = s.OutIO;
    stat.InputPins = s.AllInputs;
    stat.IsCoordsSet = s.IsCoords ? 1 : 0;
    stat.Ack = s.ACK;
    stat.Perf = s.Q;
    stat.IsWaitingFor = s.IsWaitingFor;
    stat.UserFlag = s.UserFlag;

    // This text replaces the one FillStatusError wrote. A program message index the layer does not
    // have shows "No Message", and a waiting value below 30000 shows "No Error".
    std::string message = "No Error";
    if (s.IsWaitingFor >= kProgramMessageBase) {
        std::string text;
        message = fNML->ProgramMessage(s.IsWaitingFor - kProgramMessageBase, text) ? text : "No Message";
    }
    CopyToFixedWide(Utf8ToUtf16(message), stat.StatMessage);
    fLastError = 0;
    return 0;
}

int TCNCSystem::ReadProbedPosition(THardwareStatusStructure& stat) {
    const TCanonicalPort::TOperationLock lock = fNML->LockOperations();
    // The probed steps are fetched through the planner's hardware and then read from the driver's
    // view. Without a driver, stat is left unchanged and 0 is still returned.
    if (TControllerDriver* controller = Controller()) {
        fPlanner->Hardware()->GetProbedPositionSteps();
        const TControllerStatusView s = controller->StatusView();
        for (int i = 0; i < 9; ++i)
            stat.ProbePositionMM[i] =
                s.ProbedPosition[static_cast<size_t>(i)] / fMachineDef->Axis(i).StepsMM();
    }
    fLastError = 0;
    return 0;
}

int TCNCSystem::GetInterpreterStatus(TInterpStatusStructure& stat) {
    TInterpreterWorker* worker = fGCode->Worker();
    TInterpreterWorker::TView view;
    // ReadQuiet runs the lambda when no job runs; otherwise it returns false and the view holds
    // the copy taken when the job started.
    if (!worker)
        FillInterpreterStatus(stat);
    else if (!worker->ReadQuiet([&] { FillInterpreterStatus(stat); }, view))
        stat = view.Status;
    // IsBusy is read live after either path, so it shows a running job even when the rest of stat
    // is the start-time copy.
    stat.IsBusy = fGCode->IsBusy() ? 1 : 0;
    fLastError = 0;
    return 0;
}

std::string TCNCSystem::LastGCodeError() {
    TInterpreterWorker* worker = fGCode->Worker();
    if (!worker) return fNML->Error();
    TInterpreterWorker::TView view;
    std::string text;
    // While a job runs, this falls back to the error text copied when the job started.
    if (!worker->ReadQuiet([&] { text = fNML->Error(); }, view)) text = std::move(view.Error);
    return text;
}

TInterpreterWorker::TView TCNCSystem::WorkerStartView() {
    TInterpreterWorker::TView view;
    // Reads the layer directly, with no worker check.
    FillInterpreterStatus(view.Status);
    view.Error = fNML->Error();
    return view;
}

void TCNCSystem::FillInterpreterStatus(TInterpStatusStructure& stat) {
    const TCanonicalStatus s = fNML->InterpStatus();
    std::copy(s.ActiveGCodes.begin(), s.ActiveGCodes.end(), stat.ActiveGCodes);
    std::copy(s.ActiveMCodes.begin(), s.ActiveMCodes.end(), stat.ActiveMCodes);
    stat.IsBusy = fGCode->IsBusy() ? 1 : 0;
    stat.ActivePlane = s.ActivePlane;
    stat.FeedRate = s.FeedRate;
    stat.LinearUnits = s.LinearUnits;
    stat.SpindleSpeed = s.SpindleSpeed;
    // The override is rounded to the nearest integer in the current rounding mode, normally halves
    // to even, so 99.5 gives 100 and 100.5 also gives 100.
    stat.FeedRateOverride = static_cast<int32_t>(std::nearbyint(s.FeedrateOverride));
    // Only six axes of origins are copied.
    for (int i = 0; i < 6; ++i) {
        stat.ProgramOrigin[i] = s.ProgramOrigin[i];
        stat.AxisOrigin[i] = s.AxisOrigin[i];
    }
    stat.CurrentToolLengthOffset = s.CurrentToolLengthOffset;
    stat.CurrentToolWidthOffset = s.CurrentToolWidthOffset;
    stat.CurrentSpindle = s.CurrentSpindle;
    stat.FirstToolNum = s.FirstToolNum;
    const TNMLPos end = fNML->GetEndpointWithOffsets();
    // The position is the layer's endpoint with offsets, not the controller's reading.
    stat.Position = TCNCPosition{end.x, end.y, end.z, end.a, end.b, end.c};
}

int TCNCSystem::LoadToolLib(const std::string& fileName) {
    // The tool table is read with the hardware buffer open on destination 0, outside flush mode.
    OpenHardwareBuffer(0, 0, std::string());
    const int r = fGCode->rs274ngc_read_tool_table(fileName);
    // Only a successful read closes the buffer; fLastError then takes the close result, while the
    // read result 0 is returned.
    if (r == 0)
        CloseHardwareBuffer();
    else
        fLastError = r;
    return r;
}

int TCNCSystem::SaveToolLib(const std::string& fileName) {
    fLastError = fToolLibrary->SaveToFile(fileName);
    return fLastError;
}

int TCNCSystem::SetMaxTools(int numTools, int numSpindles) {
    fLastError = fGCode->rs274ngc_SetMaxTooling(numTools, numSpindles);
    return fLastError;
}

TCNCTool TCNCSystem::GetTool(int num) {
    TCNCTool tool = fGCode->rs274ngc_GetTool(num);
    // Used and Comment are cleared in the copy handed out.
    tool.Used = 0;
    std::memset(tool.Comment, 0, sizeof tool.Comment);
    fLastError = 0;
    return tool;
}

std::vector<TCNCTool> TCNCSystem::GetToolLib2(int& numTools) {
    const TToolLibraryPort::TToolLock lock = fToolLibrary->LockTools();
    // A negative count is treated as 0.
    numTools = std::max(0, fToolLibrary->ToolCount());
    std::vector<TCNCTool> tools(static_cast<size_t>(numTools));
    size_t next = 0;
    for (int slot = 0; slot < numTools; ++slot) {
        TCNCTool t = fToolLibrary->ToolInSlot(slot);
        // Slots with a negative ID are skipped and later tools move up. With four slots and slot 2
        // empty, tools 0, 1 and 3 fill entries 0 to 2, entry 3 stays value-initialised, and
        // numTools still says 4.
        if (t.ID < 0) continue;
        t.DefSpindle = 0;
        t.DefRPM = 0;
        std::memset(t.Comment, 0, sizeof t.Comment);
        tools[next++] = t;
    }
    fLastError = 0;
    return tools;
}

void TCNCSystem::SendRawCommandToHardware(const uint8_t (&com)[64]) {
    // The command is dropped when there is no driver.
    if (TControllerDriver* controller = Controller()) controller->SendRawCommandDirect(com);
}

const char16_t* TCNCSystem::HoldText(std::u16string& slot, const std::string& utf8) {
    std::lock_guard<std::mutex> lock(fTextLock);
    std::u16string text = Utf8ToUtf16(utf8);
    // Equal text leaves slot untouched, so a pointer returned earlier keeps pointing at the same
    // buffer.
    if (text != slot) slot = std::move(text);
    return slot.c_str();
}

namespace {
// gSystem owns the object under gSystemLock; gSystemPtr mirrors it so CNCSystem can read it
// without the mutex.
std::mutex gSystemLock;
std::unique_ptr<TCNCSystem> gSystem;
std::atomic<TCNCSystem*> gSystemPtr{nullptr};
} // namespace

TCNCSystem* CNCSystem() {
    return gSystemPtr.load();
}

TCNCSystem& CreateCNCSystem() {
    std::lock_guard<std::mutex> lock(gSystemLock);
    // Only the first call creates the object, and the pointer is published after construction
    // finishes.
    if (!gSystem) {
        gSystem = std::make_unique<TCNCSystem>();
        gSystemPtr.store(gSystem.get());
    }
    return *gSystem;
}

void ReplaceCNCSystemForTests(std::unique_ptr<TCNCSystem> system) {
    std::lock_guard<std::mutex> lock(gSystemLock);
    // The published pointer is nulled before the assignment destroys the old object, so new
    // CNCSystem calls see null rather than an object being torn down.
    gSystemPtr.store(nullptr);
    gSystem = std::move(system);
    gSystemPtr.store(gSystem.get());
}

} // namespace diz
