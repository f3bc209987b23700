#include "diz/api/system_parts.h"

#include "diz/core/controller_driver.h"
#include "diz/core/nml_post_processor.h"

namespace diz {

namespace {

// Stand-ins until the real parts are wired in below.
class TIdleCanonical : public TCanonicalPort {
public:
    void SetPlanner(TNMLPostProcessor*) override {}
    void Reset() override {}
    void ClearExtents() override {}
    TMachineExtents CutExtents() const override { return {}; }
    void SyncWithHardware(const THardwareStatusStructure&) override {}
    TNMLPos GetEndpointWithOffsets() const override { return {}; }
    double TO_EXT_LEN(double mm) const override { return mm; }
    void SET_WORKING_DIRECTORY(const std::string&) override {}
    void SET_BASE_FREQUENCIES(int, int, int, int, const TNMLid&) override {}
    void ESTOP(const TNMLid&) override {}
    void RESET_ESTOP_PIN(const TNMLid&) override {}
    void SetSoftLimitStyle(int) override {}
    std::string Error() const override { return {}; }
    bool ProgramMessage(int, std::string&) const override { return false; }
    int GetCurrentAxisBacklash(int, int) const override { return 0; }
    int GetRunningAxisBacklash(int, int) const override { return 0; }
    TCanonicalStatus InterpStatus() const override {
        TCanonicalStatus s;
        s.ActiveGCodes.fill(-1);
        return s;
    }
};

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
    parts.Canonical = std::make_unique<TIdleCanonical>();
    parts.ToolLibrary = std::make_unique<TIdleToolLibrary>();
    parts.Interpreter = std::make_unique<TIdleInterpreter>();
    return parts;
}

std::unique_ptr<TNMLPostProcessor> CreateSegmentPlanner() {
    return nullptr;
}

std::unique_ptr<TControllerDriver> CreateControllerDriver(int) {
    return nullptr;
}

} // namespace diz
