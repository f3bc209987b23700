#include "diz/api/system_parts.h"

#include "diz/api/canonical_port.h"
#include "diz/api/interpreter_port.h"
#include "diz/core/controller_driver.h"
#include "diz/core/nml_post_processor.h"
#include "diz/core/traj_planner.h"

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

std::unique_ptr<TControllerDriver> CreateControllerDriver(int) {
    return nullptr;
}

} // namespace diz
