/*
 * Builds the real system parts, the segment planner and the USB controller driver. The canonical
 * layer and the tool library are made first because the interpreter is built with pointers to
 * both.
 */
#include "diz/api/system_parts.h"

#include "diz/api/canonical_port.h"
#include "diz/api/interpreter_port.h"
#include "diz/core/controller_driver.h"
#include "diz/core/nml_post_processor.h"
#include "diz/core/traj_planner.h"
#include "diz/core/usb/controller_protocol.h"
#include "diz/core/usb/zurin_driver.h"

namespace diz {

TSystemParts CreateSystemParts() {
    TSystemParts parts;
    parts.Canonical = std::make_unique<TCanonicalLayerPort>();
    parts.ToolLibrary = std::make_unique<TToolLibraryEnginePort>();
    parts.Interpreter =
        std::make_unique<TInterpreterEnginePort>(parts.Canonical->Layer(), parts.ToolLibrary->Library());
    return parts;
}

std::unique_ptr<TNMLPostProcessor> CreateSegmentPlanner() {
    return std::make_unique<TEMCTrajPlannerNew>();
}

std::unique_ptr<TControllerDriver> CreateControllerDriver(int kind) {
    // Any kind that is not a controller kind gets no driver.
    if (!IsControllerKind(kind)) return nullptr;
    return std::make_unique<TzuRIN>(CreateUsbBackend());
}

} // namespace diz
