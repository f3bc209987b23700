// Initialisation, configuration, connection and status exports.
#include <algorithm>
#include <cstring>

#include "diz/api/export_frame.h"
#include "diz/core/nml_export_layout.h"

using namespace diz;

namespace {

// Folder part of a path, up to and including the last "/".
std::string folderOf(const std::string& path) {
    // Only the last "/" counts, so "cfg/sub/a.ini" gives "cfg/sub/" and a bare "a.ini" gives an
    // empty string; backslashes are not treated as separators.
    const size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

} // namespace

extern "C" {

// Creates the system directly instead of going through RunExport, then reports the same
// system-state check that guarded exports use; any exception from creation or Init becomes
// DIZ_RESULT_UNDEFINED_ERROR, so none leaves the exported function.
DIZ_EXPORT int32_t DIZInit(void) {
    try {
        TCNCSystem& system = CreateCNCSystem();
        // Holding the interpreter while Init runs keeps a worker block from starting or running
        // alongside it.
        const TInterpreterWorker::TUse use = system.UseInterpreter();
        system.Init();
        return CheckSystemState(kGuardSystem);
    } catch (...) {
        return DIZ_RESULT_UNDEFINED_ERROR;
    }
}

DIZ_EXPORT int32_t CNCAPIInit(const TConfigurationStructure* Config) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        // A null configuration is refused before the system is touched.
        if (!Config) return int(DIZ_RESULT_OUT_OF_RANGE);
        return s.APIInit(*Config);
    });
}

DIZ_EXPORT int32_t CNCAPIGetConfiguration(TConfigurationStructure* Config) {
    // Uses the unguarded runner, so no system-state check comes before the read; only a null
    // pointer is refused.
    return RunUnguardedExport([&](TCNCSystem& s) {
        if (!Config) return int(DIZ_RESULT_OUT_OF_RANGE);
        s.GetConfiguration(*Config);
        return 0;
    });
}

DIZ_EXPORT int32_t CNCAPIWorkingDirectory(const char16_t* Path) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        std::string path;
        // A string that fails the bounded conversion is refused; otherwise only its folder part is
        // stored, so passing a file path keeps that file's folder.
        if (!BoundedUtf16ToUtf8(Path, path)) return int(DIZ_RESULT_OUT_OF_RANGE);
        s.SetWorkingDirectory(folderOf(path));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZLoadConfigFromINI(const char16_t* INIFileName) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        std::string name;
        if (!BoundedUtf16ToUtf8(INIFileName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        return s.LoadConfigFromINI(name);
    });
}

DIZ_EXPORT int32_t DIZLoadLMConfigFromINI(const char16_t* INIFileName) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        std::string name;
        if (!BoundedUtf16ToUtf8(INIFileName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        return s.LoadLMConfigFromINI(name);
    });
}

DIZ_EXPORT int32_t DIZLoadParameterFile(const char16_t* FileName) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        std::string name;
        if (!BoundedUtf16ToUtf8(FileName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        // The loader's own outcome is not passed back: once the name converts, the export returns
        // 0.
        s.LoadParameterFile(name);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZSetTrajectoryPlanner(int32_t PlannerID, int32_t PlannerOptions) {
    return RunExport(kGuardNone, [&](TCNCSystem& s) {
        // The planner is swapped only while no interpreter worker runs, because a running job uses
        // the planner.
        const TInterpreterWorker::TUse use = s.UseInterpreter(); // a job uses the planner
        s.SetTrajectoryPlanner(PlannerID, PlannerOptions);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZSetBaseFrequencies(int32_t InterpolationPeriod, int32_t BasePWMFrequency,
                                         int32_t StepInverted, int32_t PWMInverted) {
    return RunExport(kGuardController, [&](TCNCSystem& s) {
        // Without a controller nothing is sent and the call still reports success.
        if (!s.Controller()) return 0;
        // Keeps the frequency within 50 to 75000: 100000 is sent as 75000 and 10 as 50; the other
        // three values are passed through unchanged.
        const int frequency = std::clamp(BasePWMFrequency, 50, 75000);
        s.NML().SET_BASE_FREQUENCIES(InterpolationPeriod, frequency, StepInverted, PWMInverted,
                                     ExportCommandId(coDirect));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZEnableSoftLimits(int32_t Style) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        s.NML().SetSoftLimitStyle(Style);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZConnectToHardware(int32_t HardwareID, int32_t ConnectOptions) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter(); // a job uses the driver
        return s.ConnectToHardware(HardwareID, ConnectOptions);
    });
}

DIZ_EXPORT int32_t DIZDisconnectFromHardware(void) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        s.Disconnect();
        return 0;
    });
}

DIZ_EXPORT const char16_t* DIZHardwareIdentification(void) {
    // The text is held in the system's identification slot, so the returned pointer refers to
    // storage the library keeps rather than to a temporary.
    return RunTextExport(
        [&](TCNCSystem& s) { return s.HoldText(s.IdentificationTextSlot(), s.Hardware().Desc9()); });
}

DIZ_EXPORT int32_t DIZGetHardwareStatus(THardwareStatusStructure* Stat) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        if (!Stat) return int(DIZ_RESULT_OUT_OF_RANGE);
        return s.GetHardwareStatus(*Stat);
    });
}

DIZ_EXPORT int32_t DIZGetSpecificHardwareStatus(THardwareStatusStructure* Stat) {
    // Behaves exactly as DIZGetHardwareStatus, with the same driver guard and null check.
    return DIZGetHardwareStatus(Stat);
}

DIZ_EXPORT int32_t DIZReadProbedPosition(THardwareStatusStructure* Stat) {
    return RunExport(kGuardDriver, [&](TCNCSystem& s) {
        if (!Stat) return int(DIZ_RESULT_OUT_OF_RANGE);
        s.ReadProbedPosition(*Stat);
        return 0;
    });
}

DIZ_EXPORT int32_t DIZGetInterpreterStatus(TInterpStatusStructure* Stat) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        if (!Stat) return int(DIZ_RESULT_OUT_OF_RANGE);
        s.GetInterpreterStatus(*Stat);
        return 0;
    });
}

DIZ_EXPORT const char16_t* DIZLastGCodeErrorString(void) {
    return RunTextExport([&](TCNCSystem& s) { return s.HoldText(s.ErrorTextSlot(), s.LastGCodeError()); });
}

DIZ_EXPORT int32_t DIZGetLastNMLCommand(TNMLCommandRecord* Cmd) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        if (!Cmd) return int(DIZ_RESULT_OUT_OF_RANGE);
        // Holding the port's operation lock while packing keeps the last command from being
        // replaced partway through the copy.
        const TCanonicalPort::TOperationLock lock = s.NML().LockOperations();
        // The record is filled byte by byte through PackNMLCommand, so the caller's structure must
        // match the layout that function writes.
        PackNMLCommand(s.Planner().LastNMLCommand(), reinterpret_cast<uint8_t*>(Cmd));
        return 0;
    });
}

DIZ_EXPORT int32_t DIZGetExtentsMM(double* Ext) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        if (!Ext) return int(DIZ_RESULT_OUT_OF_RANGE);
        const TMachineExtents ext = s.NML().CutExtents();
        // The caller's array must hold 12 doubles: minimums go to 0..5 and maximums to 6..11, so
        // axis 2's minimum lands in Ext[2] and its maximum in Ext[8].
        for (int i = 0; i < 6; ++i) {
            Ext[i] = ext.Axis[static_cast<size_t>(i)].Min;
            Ext[6 + i] = ext.Axis[static_cast<size_t>(i)].Max;
        }
        return 0;
    });
}

DIZ_EXPORT int32_t DIZZeroExtents(void) {
    return RunExport(kGuardSystem, [&](TCNCSystem& s) {
        // Clearing the extents resets what DIZGetExtentsMM later reports.
        s.NML().ClearExtents();
        return 0;
    });
}

DIZ_EXPORT int32_t DIZOpenHardwareBuffer(int32_t Dest, int32_t StartIndex, const char16_t* FName) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        std::string name;
        // A name that fails the bounded conversion is refused before the interpreter is waited on.
        if (!BoundedUtf16ToUtf8(FName, name)) return int(DIZ_RESULT_OUT_OF_RANGE);
        const TInterpreterWorker::TUse use = s.UseInterpreter(); // a job may be filling the buffer
        return s.OpenHardwareBuffer(Dest, StartIndex, name);
    });
}

DIZ_EXPORT int32_t DIZCloseHardwareBuffer(void) {
    return RunUnguardedExport([&](TCNCSystem& s) {
        const TInterpreterWorker::TUse use = s.UseInterpreter(); // closes after the job's last command
        // The result of closing the buffer is returned to the caller as it stands.
        return s.CloseHardwareBuffer();
    });
}

} // extern "C"
