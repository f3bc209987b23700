#include "diz/api/system_parts.h"

#include "diz/api/canonical_port.h"
#include "diz/core/controller_driver.h"
#include "diz/core/nml_post_processor.h"
#include "diz/core/traj_planner.h"

namespace diz {

namespace {

// Stand-ins until the real parts are wired in below.
class TIdleInterpreter : public TInterpreterPort {
public:
    int rs274ngc_init() override { return 0; }
    void Sync() override {}
    int rs274ngc_Set_Coordinates(int, const TNMLPos&) override { return 0; }
    bool IsBusy() const override { return false; }
    void SetIsInEStop(bool) override {}
    TCNCTool rs274ngc_GetTool(int) override {
        TCNCTool t{};
        t.ID = -1;
        return t;
    }
    int rs274ngc_read_tool_table(const std::string&) override { return 0; }
    int rs274ngc_SetMaxTooling(int, int) override { return 0; }
};

class TIdleToolLibrary : public TToolLibraryPort {
public:
    int ToolCount() const override { return 0; }
    TCNCTool ToolInSlot(int) const override {
        TCNCTool t{};
        t.ID = -1;
        return t;
    }
    TSpindleLimits CurrentSpindleLimits() const override { return {}; }
    int SaveToFile(const std::string&) override { return 0; }
};

} // namespace

TSystemParts CreateSystemParts() {
    TSystemParts parts;
    parts.Canonical = std::make_unique<TCanonicalLayerPort>();
    parts.ToolLibrary = std::make_unique<TIdleToolLibrary>();
    parts.Interpreter = std::make_unique<TIdleInterpreter>();
    return parts;
}

std::unique_ptr<TNMLPostProcessor> CreateSegmentPlanner() {
    return std::make_unique<TEMCTrajPlannerNew>();
}

std::unique_ptr<TControllerDriver> CreateControllerDriver(int) {
    return nullptr;
}

} // namespace diz
