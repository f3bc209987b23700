// Plugs the canonical command layer into the system object.
#pragma once

#include <memory>

#include "diz/api/system_parts.h"
#include "diz/core/nml_interface.h"

namespace diz {

// Owns one canonical layer and exposes it through TCanonicalPort; the inline members forward
// straight to the layer without taking any lock.
class TCanonicalLayerPort : public TCanonicalPort {
public:
    // Takes a layer of its own unless one is given (a recorder, for instance).
    explicit TCanonicalLayerPort(std::unique_ptr<TNMLInterface> layer = nullptr);

    // The pointer stays owned by this port and is valid only as long as the port lives.
    TNMLInterface* Layer() override { return fLayer.get(); }
    // Callers hold the returned lock across a series of calls that must not interleave with
    // another thread's canonical operation.
    TOperationLock LockOperations() override { return fLayer->LockOperation(); }

    // The planner is not owned; TCNCSystem sets it to null before it destroys or replaces the
    // planner.
    void SetPlanner(TNMLPostProcessor* planner) override { fLayer->SetPlanner(planner); }
    void Reset() override { fLayer->Reset(); }
    void ClearExtents() override { fLayer->ClearExtents(); }
    TMachineExtents CutExtents() const override;
    void SyncWithHardware(const THardwareStatusStructure& status) override;
    TNMLPos GetEndpointWithOffsets() const override;
    double TO_EXT_LEN(double mm) const override { return fLayer->TO_EXT_LEN(mm); }
    void SET_WORKING_DIRECTORY(const std::string& dir) override { fLayer->SET_WORKING_DIRECTORY(dir); }
    void SET_BASE_FREQUENCIES(int interpolationPeriod, int basePWMFrequency, int stepInverted,
                              int pwmInverted, const TNMLid& id) override;
    void ESTOP(const TNMLid& id) override { fLayer->ESTOP(id); }
    void RESET_ESTOP_PIN(const TNMLid& id) override { fLayer->RESET_ESTOP_PIN(id); }
    void SetSoftLimitStyle(int style) override { fLayer->SetSoftLimitStyle(style); }
    std::string Error() const override;
    bool ProgramMessage(int n, std::string& text) const override;
    int GetCurrentAxisBacklash(int gcID, int axis) const override;
    int GetRunningAxisBacklash(int gcID, int axis) const override;
    TCanonicalStatus InterpStatus() const override;

private:
    // Non-null from construction on.
    std::unique_ptr<TNMLInterface> fLayer;
};

} // namespace diz
