// The e-stop exports. They write the library's e-stop latch ahead of their
// guard, so that a latch set here holds even when the guard then fails.
#include "diz/api/export_frame.h"

using namespace diz;

extern "C" {

DIZ_EXPORT int32_t DIZEstop(void) {
    return RunExport(kGuardNone, [&](TCNCSystem& s) {
        s.SetIsInEStop(true);
        if (const int guard = CheckSystemState(kGuardDriver)) return guard;
        s.GCode().SetIsInEStop(true);
        s.NML().ESTOP(ExportCommandId(coDirect));
        s.Sync();
        return 0;
    });
}

DIZ_EXPORT int32_t DIZResetEstopPin(int32_t ComOptions) {
    return RunExport(kGuardNone, [&](TCNCSystem& s) {
        s.SetIsInEStop(false);
        if (const int guard = CheckSystemState(kGuardDriver)) return guard;
        s.GCode().SetIsInEStop(false);
        s.NML().RESET_ESTOP_PIN(ExportCommandId(ComOptions));
        return 0;
    });
}

} // extern "C"
