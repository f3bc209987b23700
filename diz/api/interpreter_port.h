// Plugs the G-code interpreter and the tool library into the system object.
#pragma once

#include <memory>

#include "diz/api/interpreter_worker.h"
#include "diz/api/system_parts.h"
#include "diz/interp/gcode_interpreter.h"
#include "diz/interp/tool_library.h"

namespace diz {

// The exported record of one tool.
TCNCTool ToolRecord(const TTool& tool);

// Owns one interpreter engine and the worker thread that runs jobs on it; most overrides forward
// straight to the engine, and Interpreter and Worker expose both to the exports.
class TInterpreterEnginePort : public TInterpreterPort {
public:
    TInterpreterEnginePort(TNMLInterface* nml, TBaseToolLibrary* tools);

    int rs274ngc_init() override { return fEngine.rs274ngc_init(); }
    void Sync() override { fEngine.Sync(); }
    int rs274ngc_Set_Coordinates(int axisFlags, const TNMLPos& pos) override;
    bool IsBusy() const override { return fEngine.IsBusy(); }
    void SetIsInEStop(bool on) override { fEngine.SetInEStop(on); }
    TCNCTool rs274ngc_GetTool(int num) override;
    int rs274ngc_read_tool_table(const std::string& fileName) override {
        return fEngine.rs274ngc_read_tool_table(fileName);
    }
    int rs274ngc_SetMaxTooling(int numTools, int numSpindles) override {
        return fEngine.rs274ngc_SetMaxTooling(numTools, numSpindles);
    }
    TGCodeInterpreterNew* Interpreter() override { return &fEngine; }
    TInterpreterWorker* Worker() override { return &fWorker; }

private:
    TGCodeInterpreterNew fEngine;
    // The worker is built from fEngine by reference, so its jobs run on this port's engine.
    TInterpreterWorker fWorker{fEngine}; // after the engine: joined before it goes
};

// Owns the tool library; each read here takes the library lock first, and LockTools hands the same
// lock to callers to hold across their own reads.
class TToolLibraryEnginePort : public TToolLibraryPort {
public:
    TToolLock LockTools() const override { return fLibrary.Lock(); }
    int ToolCount() const override {
        const TToolLock lock = fLibrary.Lock();
        return fLibrary.GetToolCount();
    }
    TCNCTool ToolInSlot(int slot) const override;
    TSpindleLimits CurrentSpindleLimits() const override;
    int SaveToFile(const std::string& fileName) override {
        const TToolLock lock = fLibrary.Lock();
        return fLibrary.SaveToFile(fileName);
    }
    TBaseToolLibrary* Library() override { return &fLibrary; }

private:
    // It is mutable so the const overrides can lock it and call its methods.
    mutable TBaseToolLibrary fLibrary;
};

} // namespace diz
