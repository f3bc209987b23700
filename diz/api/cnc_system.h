// The one system object of the library: it owns and wires the interpreter,
// the canonical layer, the post-processor or planner, the controller driver,
// the machine definition and the tool library, and turns their state into
// the exported records.
#pragma once

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "diz.h"
#include "diz/api/interpreter_worker.h"
#include "diz/api/system_parts.h"
#include "diz/core/controller_driver.h"
#include "diz/core/hardware.h"
#include "diz/core/machine_definition.h"
#include "diz/core/nml_post_processor.h"

namespace diz {

class TCNCSystem {
public:
    using TControllerFactory = std::function<std::unique_ptr<TControllerDriver>(int kind)>;
    using TPlannerFactory = std::function<std::unique_ptr<TNMLPostProcessor>()>;

    TCNCSystem();
    // With parts made elsewhere (tests use recording stand-ins).
    explicit TCNCSystem(TSystemParts parts);
    ~TCNCSystem();
    TCNCSystem(const TCNCSystem&) = delete;
    TCNCSystem& operator=(const TCNCSystem&) = delete;

    int Init();
    void Reset();
    // Brings the canonical layer, the interpreter and the planner in line with
    // the controller. While another thread uses the interpreter (a worker job,
    // most often), that thread does it as it lets go: Sync never waits for it.
    void Sync();

    // The right to use the interpreter for the rest of an export: waits for a
    // worker job and for other threads using it.
    TInterpreterWorker::TUse UseInterpreter();
    // As UseInterpreter, but empty at once while a worker job runs: exports
    // that move the machine from the host refuse then.
    TInterpreterWorker::TUse UseInterpreterUnlessJobRuns();

    int ConnectToHardware(int hardwareID, int connectOptions);
    int Disconnect();
    int DisconnectNoLoader();
    int SetTrajectoryPlanner(int plannerID, int plannerOptions);

    int APIInit(const TConfigurationStructure& config);
    void GetConfiguration(TConfigurationStructure& config) const;
    int LoadConfigFromINI(const std::string& fileName);
    int LoadLMConfigFromINI(const std::string& fileName);
    int LoadParameterFile(const std::string& fileName);
    void SetWorkingDirectory(const std::string& dir);

    int OpenHardwareBuffer(int dest, int startIndex, const std::string& fileName);
    int CloseHardwareBuffer();

    int GetHardwareStatus(THardwareStatusStructure& stat);
    // The interpreter status and last G-code error text as the exports show
    // them: while a worker job runs, as they were when it started, so that
    // neither reads what the job is writing nor waits for it.
    int GetInterpreterStatus(TInterpStatusStructure& stat);
    std::string LastGCodeError();
    // The copy of both that a worker job about to start leaves to readers;
    // taken while no job runs.
    TInterpreterWorker::TView WorkerStartView();
    int ReadProbedPosition(THardwareStatusStructure& stat);

    int LoadToolLib(const std::string& fileName);
    int SaveToolLib(const std::string& fileName);
    int SetMaxTools(int numTools, int numSpindles);
    TCNCTool GetTool(int num);
    std::vector<TCNCTool> GetToolLib2(int& numTools);

    void SendRawCommandToHardware(const uint8_t (&com)[64]);

    // Status record helpers: the result text of a code, and the fixed
    // 256-unit buffer copy (cut at 255 units, never inside a surrogate pair).
    void FillStatusError(int code, THardwareStatusStructure& stat) const;

    TInterpreterPort& GCode() { return *fGCode; }
    TCanonicalPort& NML() { return *fNML; }
    TNMLPostProcessor& Planner() { return *fPlanner; }
    TCNCHardware& Hardware() { return *fHardware; }
    TBaseMechanicalDef& MachineDef() { return *fMachineDef; }
    TToolLibraryPort& ToolLib() { return *fToolLibrary; }
    // The driver as a real controller driver, or null for the abstract one.
    TControllerDriver* Controller() const;

    int LastError() const { return fLastError.load(); }
    void SetLastError(int code) { fLastError = code; }
    bool IsInEStop() const { return fEStop.load(); }
    void SetIsInEStop(bool on) { fEStop.store(on); }

    // Texts handed out through the C interface stay valid until they change.
    const char16_t* HoldText(std::u16string& slot, const std::string& utf8);
    std::u16string& ErrorTextSlot() { return fErrorText; }
    std::u16string& IdentificationTextSlot() { return fIdentText; }

    // Test seams: how drivers and the segment planner are made.
    void SetControllerFactory(TControllerFactory f) { fControllerFactory = std::move(f); }
    void SetPlannerFactory(TPlannerFactory f) { fPlannerFactory = std::move(f); }

private:
    void FillInterpreterStatus(TInterpStatusStructure& stat);
    void SyncNow();

    std::unique_ptr<TInterpreterPort> fGCode;
    std::unique_ptr<TCanonicalPort> fNML;
    std::unique_ptr<TNMLPostProcessor> fPlanner;
    std::unique_ptr<TCNCHardware> fHardware;
    std::unique_ptr<TBaseMechanicalDef> fMachineDef;
    std::unique_ptr<TToolLibraryPort> fToolLibrary;
    std::atomic<int> fLastError{0};
    bool fClampSoftLimits = false;
    std::atomic<bool> fEStop{false};
    bool fHasSegmentPlanner = false;

    TControllerFactory fControllerFactory;
    TPlannerFactory fPlannerFactory;
    std::mutex fTextLock;
    std::u16string fErrorText;
    std::u16string fIdentText;
};

// The one system object, or null before DIZInit.
TCNCSystem* CNCSystem();
// Creates the system object on the first call; later calls return it.
TCNCSystem& CreateCNCSystem();
// Tests only: puts another system object in place of the global one (null
// drops it, so a test can start from "no DIZInit").
void ReplaceCNCSystemForTests(std::unique_ptr<TCNCSystem> system);

} // namespace diz
