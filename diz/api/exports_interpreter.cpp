// Exports that run the interpreter: initialisation, blocks, files, parameters.
#include <cstring>
#include <string>

#include "diz/api/export_frame.h"
#include "diz/api/interpreter_worker.h"
#include "diz/api/storage_operations.h"
#include "diz/interp/gcode_file_reader.h"
#include "diz/interp/gcode_interpreter.h"

namespace diz {

namespace {

constexpr int kFileJobOptions = 3;
// The interpreter's "Bad character used".
constexpr int kBadCharacter = 12;

// Block and file calls wait for a worker still running instead of racing it,
// and hold the interpreter so that none starts meanwhile.
int ProcessBlock(TCNCSystem& s, const char16_t* block, int comOptions, int lineNumber) {
    const TInterpreterWorker::TUse use = s.UseInterpreter();
    return ExportInterpreter(s).ReadAndExecute(block, ExportCommandId(comOptions, lineNumber));
}

// A stop the operator gave before this call belongs to the work it stopped.
void ClearStop(TCNCSystem& s) {
    if (TGCodeInterpreterNew* interp = s.GCode().Interpreter()) interp->ClearStop();
}

// Leaves the destination without a job that could be started: queued
// commands are dropped and the stored data is not closed into a job.
void AbandonJob(TCNCSystem& s) {
    s.Planner().Clear();
    if (auto* storage = dynamic_cast<TStorageOperations*>(&s.Hardware()))
        storage->DiscardBuffer();
    else
        s.CloseHardwareBuffer();
}

} // namespace

} // namespace diz

using namespace diz;

DIZ_EXPORT int32_t DIZInitInterpreter(void) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        return ExportInterpreter(s).rs274ngc_init();
    });
}

DIZ_EXPORT int32_t DIZResetInterpreter(void) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        s.Reset();
        return 0;
    });
}

DIZ_EXPORT int32_t DIZProcessBlock(const char16_t* Block, int32_t ComOptions, int32_t LineNumber) {
    return RunExport(kGuardSystemNoEstop, [&](TCNCSystem& s) {
        ClearStop(s);
        return ProcessBlock(s, Block, ComOptions, LineNumber);
    });
}

DIZ_EXPORT int32_t DIZProcessBlockThreaded(const char16_t* Block, int32_t ComOptions, int32_t LineNumber) {
    return RunExport(kGuardSystemNoEstop, [&](TCNCSystem& s) {
        TInterpreterWorker::TUse use = s.UseInterpreter();
        ClearStop(s);
        TGCodeInterpreterNew& engine = ExportInterpreter(s);
        const TNMLid id = ExportCommandId(ComOptions, LineNumber);
        if (const int r = engine.ReadOnly(Block, id)) return r;
        TInterpreterWorker* worker = s.GCode().Worker();
        if (!worker) return engine.ReadAndExecute(Block, id);
        // The worker keeps its own copy, so the caller may reuse its buffer.
        worker->Start(
            use, [&engine, text = std::u16string(Block), id] { engine.ReadAndExecute(text.c_str(), id); },
            s.WorkerStartView());
        return 0;
    });
}

DIZ_EXPORT int32_t DIZProcessGCodeFile(const char16_t* FileName, int32_t Dest) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        std::string path;
        if (!BoundedUtf16ToUtf8(FileName, path)) return int(DIZ_RESULT_OUT_OF_RANGE);
        if (path.empty()) return int(DIZ_RESULT_INVALID_FILE);
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        ClearStop(s);
        if (const int r = s.OpenHardwareBuffer(Dest, 0, std::string())) return r;
        s.Reset();
        TGCodeFileReader file;
        if (file.Open(path) != TGCodeFileReader::TOpen::Ok) {
            s.CloseHardwareBuffer();
            return int(DIZ_RESULT_FILE_NOT_FOUND);
        }
        int ended = 0;
        std::u16string line;
        for (int number = 1; file.Next(line); ++number) {
            int r = CheckSystemState(kGuardSystemNoEstop);
            // A NUL would cut the line short: the rest of it would be lost unseen.
            if (r == 0 && file.LineHasNul())
                r = ExportInterpreter(s).RefuseLine(kBadCharacter, ExportCommandId(kFileJobOptions, number));
            if (r == 0) r = ProcessBlock(s, line.c_str(), kFileJobOptions, number);
            if (r == 2) {
                ended = r; // a "/" line ends the program; what came before is a complete job
                break;
            }
            if (r != 0) {
                AbandonJob(s);
                return r;
            }
        }
        if (file.Failed()) {
            AbandonJob(s);
            return int(DIZ_RESULT_FILE_NOT_FOUND);
        }
        const int closed = s.CloseHardwareBuffer();
        return closed != 0 ? closed : ended;
    });
}

DIZ_EXPORT int32_t DIZGetParameter(int32_t ParNum, double* ParValue) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        if (!ParValue) return int(DIZ_RESULT_OUT_OF_RANGE);
        const TInterpreterWorker::TUse use = s.UseInterpreter(); // a running block may still assign it
        ExportInterpreter(s).get_parameter(ParNum, *ParValue);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZGetUserParameter(const char16_t* Name, double* ParValue) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        std::u16string name;
        if (!ParValue || !Name || !BoundedUtf16(Name, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        const TInterpreterWorker::TUse use = s.UseInterpreter();
        ExportInterpreter(s).get_user_parameter(name, *ParValue);
        return 0;
    });
}
