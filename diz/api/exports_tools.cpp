// Tool and spindle exports, and the tool-library exports.
#include <cstdlib>
#include <cstring>

#include "diz/api/export_frame.h"
#include "diz/api/interpreter_worker.h"
#include "diz/interp/gcode_interpreter.h"

using namespace diz;

DIZ_EXPORT int32_t DIZSelectTool(int32_t slot, int32_t ComOptions) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        // Holding the use until the lambda returns keeps other threads off the interpreter while
        // the tool is declared.
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        ExportInterpreter(s).rs274ngc_declare_tool(slot, ExportCommandId(ComOptions));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZChangeTool(int32_t slot, int32_t ComOptions) {
    return RunExport(kGuardDriverNoEstop, [&](TCNCSystem& s) {
        TInterpreterWorker::TUse use = s.UseInterpreter();
        TGCodeInterpreterNew& engine = ExportInterpreter(s);
        const TNMLid id = ExportCommandId(ComOptions, 0);
        TInterpreterWorker* worker = s.GCode().Worker();
        // Without a worker, the change runs on this thread and finishes before the export returns.
        if (!worker) {
            engine.rs274ngc_change_tool(slot, id);
            return 0;
        }
        // Start needs use to hold the interpreter itself, not as a nested use, or it throws
        // logic_error; it hands use to a new thread and returns at once, so the lambda captures
        // slot and id by value and only the engine by reference.
        worker->Start(
            use, [&engine, slot, id] { engine.rs274ngc_change_tool(slot, id); }, s.WorkerStartView());
        return 0;
    });
}

DIZ_EXPORT int32_t DIZChangeSpindle(int32_t Spindle, int32_t ComOptions) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        ExportInterpreter(s).rs274ngc_change_spindle(Spindle, ExportCommandId(ComOptions, 0));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZToolLibraryLoad(const char16_t* FileName) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        std::string name;
        // The name is checked before the use is taken, so a bad name returns
        // DIZ_RESULT_OUT_OF_RANGE without waiting for the interpreter.
        if (!BoundedUtf16ToUtf8(FileName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        return s.LoadToolLib(name);
    });
}

DIZ_EXPORT int32_t DIZToolLibrarySave(const char16_t* FileName) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        std::string name;
        if (!BoundedUtf16ToUtf8(FileName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        // Saving takes no interpreter use.
        return s.SaveToolLib(name);
    });
}

DIZ_EXPORT int32_t DIZToolLibrarySetMaxTools(int32_t NumTools, int32_t NumSpindles) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        return s.SetMaxTools(NumTools, NumSpindles);
    });
}

DIZ_EXPORT int32_t DIZToolLibraryGetToolMM(int32_t Num, TCNCTool* Tool) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        if (!Tool) return int(DIZ_RESULT_OUT_OF_RANGE);
        *Tool = s.GetTool(Num);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZToolLibraryGetToolLibrary(TCNCTool** Tools, int32_t* NumTools, int32_t* UsedCount) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        if (!Tools || !NumTools || !UsedCount) return int(DIZ_RESULT_OUT_OF_RANGE);
        int count = 0;
        const std::vector<TCNCTool> tools = s.GetToolLib2(count);
        TCNCTool* copy = nullptr;
        if (!tools.empty()) {
            // The array comes from malloc so the caller can release it with free; each call frees
            // whatever *Tools already holds, so *Tools must be null or an earlier result.
            copy = static_cast<TCNCTool*>(std::malloc(tools.size() * sizeof(TCNCTool)));
            // On allocation failure the outputs and the old array are left untouched.
            if (!copy) return int(DIZ_RESULT_UNDEFINED_ERROR);
            std::memcpy(copy, tools.data(), tools.size() * sizeof(TCNCTool));
        }
        // An empty library leaves *Tools null once the old array is freed.
        std::free(*Tools);
        *Tools = copy;
        *NumTools = count;
        int used = 0;
        for (const TCNCTool& t : tools)
            if (t.Used == 1) ++used;
        *UsedCount = used;
        return 0;
    });
}
