/*
 * Adapts a TNMLInterface to the TCanonicalPort interface by forwarding each call to a layer it
 * owns. The calls that only read the layer's state (Error, CutExtents, ProgramMessage and
 * InterpStatus) hold the layer's operation lock while they copy. The caller therefore gets a copy
 * taken between operations. The remaining forwards take no lock themselves and rely on callers
 * such as TCNCSystem holding LockOperations around them.
 */
#include "diz/api/canonical_port.h"

namespace diz {

// A null layer is replaced by a default one, so fLayer is never null and no forward needs to check
// it.
TCanonicalLayerPort::TCanonicalLayerPort(std::unique_ptr<TNMLInterface> layer)
    : fLayer(layer ? std::move(layer) : std::make_unique<TNMLInterface>()) {}

void TCanonicalLayerPort::SyncWithHardware(const THardwareStatusStructure& status) {
    // Only the raw step positions of the status reach the layer.
    fLayer->SyncWithHardware(status.RawPositionInSteps);
}

TNMLPos TCanonicalLayerPort::GetEndpointWithOffsets() const {
    TNMLPos p;
    fLayer->GetEndpointWithOffsets(p);
    return p;
}

void TCanonicalLayerPort::SET_BASE_FREQUENCIES(int interpolationPeriod, int basePWMFrequency,
                                               int stepInverted, int pwmInverted, const TNMLid& id) {
    fLayer->SET_BASE_FREQUENCIES(interpolationPeriod, basePWMFrequency, stepInverted, pwmInverted, id);
}

std::string TCanonicalLayerPort::Error() const {
    // The return value is built before the lock is released, so the text is copied whole under the
    // lock.
    const auto lock = fLayer->LockOperation();
    return fLayer->Error();
}

TMachineExtents TCanonicalLayerPort::CutExtents() const {
    const auto lock = fLayer->LockOperation();
    return fLayer->CutExtents();
}

bool TCanonicalLayerPort::ProgramMessage(int n, std::string& text) const {
    const auto lock = fLayer->LockOperation();
    const auto& msgs = fLayer->Msgs();
    // An index outside the list, whether negative or at least its size (n = 3 with three
    // messages), gives false and leaves text unchanged.
    if (n < 0 || static_cast<size_t>(n) >= msgs.size()) return false;
    text = msgs[static_cast<size_t>(n)];
    return true;
}

int TCanonicalLayerPort::GetCurrentAxisBacklash(int gcID, int axis) const {
    return fLayer->GetCurrentAxisBacklash(gcID, axis);
}

int TCanonicalLayerPort::GetRunningAxisBacklash(int gcID, int axis) const {
    return fLayer->GetRunningAxisBacklash(gcID, axis);
}

TCanonicalStatus TCanonicalLayerPort::InterpStatus() const {
    const auto lock = fLayer->LockOperation();
    const TInterpStatus& st = fLayer->Status();
    // The fields are copied one by one under the lock, so the caller gets one consistent snapshot
    // it can read afterwards without holding it.
    TCanonicalStatus s;
    s.ActiveGCodes = st.fActiveGs.ActiveGcodes;
    s.ActiveMCodes = st.fActiveMs.ActiveMcodes;
    s.ActivePlane = st.fActivePlane;
    s.FeedRate = st.fProgrammedFeedrate;
    s.LinearUnits = st.fLinearUnits;
    s.SpindleSpeed = st.fSpindleSpeed;
    s.FeedrateOverride = st.fFeedrateOverride;
    s.ProgramOrigin = st.fProgramOrigin;
    s.AxisOrigin = st.fAxisOrigin;
    s.CurrentToolLengthOffset = st.fCurrentToolLengthOffset;
    s.CurrentToolWidthOffset = st.fCurrentToolWidthOffset;
    s.CurrentSpindle = st.fCurrentSpindle;
    s.FirstToolNum = st.fFirstToolNum;
    return s;
}

} // namespace diz
