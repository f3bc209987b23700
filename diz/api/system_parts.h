// What the system object needs from the parts it wires together: the G-code
// interpreter, the canonical command layer and the tool library. The real
// classes derive from these ports (or are wrapped by a small adapter) and are
// created in CreateSystemParts() (system_parts.cpp); until they exist, do-
// nothing parts stand in, so the library loads, configures and reports status.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

#include "diz.h"
#include "diz/core/nml_types.h"

namespace diz {

class TNMLPostProcessor;
class TControllerDriver;
class TNMLInterface;
class TGCodeInterpreterNew;
class TBaseToolLibrary;
class TInterpreterWorker;

// Program state the canonical layer keeps for the interpreter status export.
struct TCanonicalStatus {
    std::array<int32_t, 12> ActiveGCodes{};
    std::array<int32_t, 7> ActiveMCodes{};
    int32_t ActivePlane = 1;
    double FeedRate = 0;
    double LinearUnits = 1.0;
    double SpindleSpeed = 0;
    double FeedrateOverride = 100;
    TNMLPos ProgramOrigin;
    TNMLPos AxisOrigin;
    double CurrentToolLengthOffset = 0;
    double CurrentToolWidthOffset = 0;
    int32_t CurrentSpindle = 1;
    int32_t FirstToolNum = 0;
};

class TCanonicalPort {
public:
    virtual ~TCanonicalPort() = default;
    // The canonical layer behind the port, for the exports and the
    // interpreter that issue canonical operations; null for a stand-in.
    virtual TNMLInterface* Layer() { return nullptr; }
    // The layer's operation lock (see TNMLInterface), for work on the
    // post-processor and the driver that must not overlap a canonical
    // operation on another thread; a stand-in has none to take.
    using TOperationLock = std::unique_lock<std::recursive_mutex>;
    virtual TOperationLock LockOperations() { return {}; }
    virtual void SetPlanner(TNMLPostProcessor* planner) = 0;
    virtual void Reset() = 0;
    virtual void ClearExtents() = 0;
    virtual TMachineExtents CutExtents() const = 0;
    virtual void SyncWithHardware(const THardwareStatusStructure& status) = 0;
    virtual TNMLPos GetEndpointWithOffsets() const = 0;
    virtual double TO_EXT_LEN(double mm) const = 0;
    virtual void SET_WORKING_DIRECTORY(const std::string& dir) = 0;
    virtual void SET_BASE_FREQUENCIES(int interpolationPeriod, int basePWMFrequency, int stepInverted,
                                      int pwmInverted, const TNMLid& id) = 0;
    virtual void ESTOP(const TNMLid& id) = 0;
    virtual void RESET_ESTOP_PIN(const TNMLid& id) = 0;
    virtual void SetSoftLimitStyle(int style) = 0;
    // Last G-code error text (UTF-8).
    virtual std::string Error() const = 0;
    // Program message n (0 = the first, numbered 30000); false when there is none.
    virtual bool ProgramMessage(int n, std::string& text) const = 0;
    // Backlash correction in steps for a line and axis.
    virtual int GetCurrentAxisBacklash(int gcID, int axis) const = 0;
    virtual int GetRunningAxisBacklash(int gcID, int axis) const = 0;
    virtual TCanonicalStatus InterpStatus() const = 0;
};

class TInterpreterPort {
public:
    virtual ~TInterpreterPort() = default;
    virtual int rs274ngc_init() = 0;
    virtual void Sync() = 0;
    virtual int rs274ngc_Set_Coordinates(int axisFlags, const TNMLPos& pos) = 0;
    virtual bool IsBusy() const = 0;
    virtual void SetIsInEStop(bool on) = 0;
    // The tool as the tool export reports it; ID -1 when the library has none.
    virtual TCNCTool rs274ngc_GetTool(int num) = 0;
    virtual int rs274ngc_read_tool_table(const std::string& fileName) = 0;
    virtual int rs274ngc_SetMaxTooling(int numTools, int numSpindles) = 0;
    // The real interpreter behind this port, for the command exports; null for a stand-in.
    virtual TGCodeInterpreterNew* Interpreter() { return nullptr; }
    // The worker thread of the threaded exports; null for a stand-in.
    virtual TInterpreterWorker* Worker() { return nullptr; }
};

struct TSpindleLimits {
    int32_t MinRPM = 0, MaxRPM = 0, MinPWM = 0, MaxPWM = 0;
};

class TToolLibraryPort {
public:
    virtual ~TToolLibraryPort() = default;
    // Held while the tools are read from another thread than the one running
    // the interpreter, which changes them; a stand-in has none to take.
    using TToolLock = std::unique_lock<std::recursive_mutex>;
    virtual TToolLock LockTools() const { return {}; }
    virtual int ToolCount() const = 0;
    // The tool in slot i with ID, Used, Length, Diameter, TipGeometry,
    // ToolType, offsets, location, DefFeedrate and Additional filled.
    virtual TCNCTool ToolInSlot(int slot) const = 0;
    virtual TSpindleLimits CurrentSpindleLimits() const = 0;
    virtual int SaveToFile(const std::string& fileName) = 0;
    // The real tool library behind this port; null for a stand-in.
    virtual TBaseToolLibrary* Library() { return nullptr; }
};

struct TSystemParts {
    std::unique_ptr<TInterpreterPort> Interpreter;
    std::unique_ptr<TCanonicalPort> Canonical;
    std::unique_ptr<TToolLibraryPort> ToolLibrary;
};

// Creates and wires the interpreter, the canonical layer and the tool library
// (the interpreter gets the other two).
TSystemParts CreateSystemParts();

// The segment planner (planner 1); null while none is built in.
std::unique_ptr<TNMLPostProcessor> CreateSegmentPlanner();

// The USB controller driver for a controller kind (null for another kind);
// DIZ_USB_BACKEND=sim puts it on the simulated controller.
std::unique_ptr<TControllerDriver> CreateControllerDriver(int kind);

} // namespace diz
