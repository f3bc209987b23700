/*
 * Implements the export frame's state guard, which returns the code of the first failing test a
 * guard mask asks for (open buffer 8, no system 1, latched e-stop 10, closed controller 3, else
 * 0), and the interpreter accessor, which throws so that the calling Run helper returns 999
 * instead.
 */
#include "diz/api/export_frame.h"

#include <stdexcept>

#include "diz/interp/gcode_interpreter.h"

namespace diz {

int CheckSystemState(int mask) {
    TCNCSystem* system = CNCSystem();
    if ((mask & kGuardBitBufferClosed) && system && system->Hardware().DestBuffer() != 0)
        return DIZ_RESULT_BUFFER_ALREADY_OPEN;
    if ((mask & kGuardBitSystem) && !system) return DIZ_RESULT_API_NOT_INITED;
    // With no system and no system bit in the mask, the remaining tests are skipped and 0 is
    // returned.
    if (!system) return 0;
    // The system object always holds a driver (the abstract one at least).
    if ((mask & kGuardBitNoEstop) && system->IsInEStop()) return DIZ_RESULT_ESTOP_LATCHED;
    if (mask & kGuardBitControllerOpen) {
        const TControllerDriver* controller = system->Controller();
        if (!controller || !controller->StatusView().IsOpen) return DIZ_RESULT_NOT_SUPPORTED_BY_HARDWARE;
    }
    return 0;
}

TGCodeInterpreterNew& ExportInterpreter(TCNCSystem& s) {
    TGCodeInterpreterNew* e = s.GCode().Interpreter();
    if (!e) throw std::logic_error("no interpreter");
    return *e;
}

} // namespace diz
