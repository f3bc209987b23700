// State, numbering, unit conversion, positions, backlash and extents of the
// canonical layer.
#include "diz/core/nml_interface.h"

#include <cmath>

#include "diz/core/nml_machine_access.h"
#include "diz/core/nml_post_processor.h"

namespace diz {

TNMLInterface::TNMLInterface() = default;

TNMLInterface::~TNMLInterface() = default;

// Clears extents, messages and the end point, and restarts message numbering at
// FirstProgramMessage; the id counter, units and backlash are kept.
void TNMLInterface::Reset() {
    const TOperationLock lock = LockOperation();
    ClearExtents();
    fMsgs.clear();
    fMsgCode = FirstProgramMessage;
    fEndPointWithOffsets = TCANON_POSITION{};
}

void TNMLInterface::ClearExtents() {
    const TOperationLock lock = LockOperation();
    fCuttingExts = TMachineExtents{};
    fMotionExts = TMachineExtents{};
    fInterpStatus.fFirstToolNum = 0;
}

void TNMLInterface::DeclareGCodeError(const std::string& err) {
    const TOperationLock lock = LockOperation();
    fErr = err;
}

// Each call takes the next number from fNMLidNo under the lock, so ids rise by one in call order.
// The caller's ids and options are copied, only NMLid is replaced, and any message text left in
// the record is cleared.
void TNMLInterface::SetID(TNMLCommand& NML, int32_t NMLCom, const TNMLid& ID, int32_t ComType) {
    const TOperationLock lock = LockOperation();
    ++fNMLidNo;
    NML.ID = ID;
    NML.ID.NMLid = fNMLidNo;
    NML.ComCode = NMLCom;
    NML.CommandType = ComType;
    NML.Generic.Msg.clear();
}

// ---- unit conversion ----

double TNMLInterface::FROM_EXT_LEN(double v) const {
    const TOperationLock lock = LockOperation();
    // fLinearUnits is mm per external unit: 2 inches gives 2 * 25.4 = 50.8 mm.
    return v * fInterpStatus.fLinearUnits;
}
double TNMLInterface::FROM_EXT_ANG(double v) const {
    const TOperationLock lock = LockOperation();
    return v * fInterpStatus.fLinearUnits;
}
double TNMLInterface::TO_EXT_LEN(double v) const {
    const TOperationLock lock = LockOperation();
    return v / fInterpStatus.fLinearUnits;
}
double TNMLInterface::TO_EXT_ANG(double v) const {
    const TOperationLock lock = LockOperation();
    return v / fInterpStatus.fLinearUnits;
}

// A code other than 1 or 2 is stored, but the conversion factor stays as it was.
void TNMLInterface::USE_LENGTH_UNITS(int32_t in_unit, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    fInterpStatus.fUnits = in_unit;
    // Origins and offsets are held in mm and stay where they are on the
    // machine; only numbers read from now on change their unit.
    if (in_unit == 1)
        fInterpStatus.fLinearUnits = 25.4;
    else if (in_unit == 2)
        fInterpStatus.fLinearUnits = 1.0;
}

int32_t TNMLInterface::GET_EXTERNAL_LENGTH_UNIT_TYPE() {
    const TOperationLock lock = LockOperation();
    return fInterpStatus.fUnits;
}

// ---- end point and positions ----

TNMLInterface::TMotionMark TNMLInterface::MarkMotion() const {
    // The end point, backlash and cutting extents are captured together, so RestoreMotion puts all
    // three back at once.
    const TOperationLock lock = LockOperation();
    return TMotionMark{fEndPointWithOffsets, fBacklash, fCuttingExts};
}

void TNMLInterface::RestoreMotion(const TMotionMark& mark) {
    const TOperationLock lock = LockOperation();
    fEndPointWithOffsets = mark.EndPoint;
    fBacklash = mark.Backlash;
    fCuttingExts = mark.CutExtents;
}

void TNMLInterface::GetEndpointWithOffsets(TNMLPos& Pos) const {
    const TOperationLock lock = LockOperation();
    Pos = fEndPointWithOffsets;
}

void TNMLInterface::GetEndpointWithoutOffsets(TNMLPos& Pos) const {
    const TOperationLock lock = LockOperation();
    Pos = fEndPointWithOffsets;
    // With offsets suspended, the machine end point is returned unchanged.
    if (fSuspendOffsets) return;
    // Removes program and axis origins per axis, then tool length from Z and tool width from X.
    // End Z 50 with program origin 10, axis origin 0 and length 5 gives 35.
    for (int i = 0; i < AxisCount; ++i)
        Pos[i] -= fInterpStatus.fProgramOrigin[i] + fInterpStatus.fAxisOrigin[i];
    Pos.z -= fInterpStatus.fCurrentToolLengthOffset;
    Pos.x -= fInterpStatus.fCurrentToolWidthOffset;
}

TBaseMechanicalDef* TNMLInterface::MachineDef() const {
    if (!fPlanner) return nullptr;
    return machine::DefinitionOf(fPlanner->Hardware());
}

void TNMLInterface::SyncWithHardware(const int32_t* rawPositionInSteps) {
    const TOperationLock lock = LockOperation();
    const TBaseMechanicalDef* md = MachineDef();
    // Without a definition or a position array, the end point is left as it was.
    if (!md || !rawPositionInSteps) return;
    for (int i = 0; i < AxisCount; ++i)
        fEndPointWithOffsets[i] = machine::StepsToMM(*md, i, rawPositionInSteps[i]);
}

void TNMLInterface::GET_EXTERNAL_POSITION_MM(TNMLPos& Pos, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    TCNCHardware* hw = fPlanner ? fPlanner->Hardware() : nullptr;
    const TBaseMechanicalDef* md = MachineDef();
    // With no planner, hardware or definition, Pos is left as it was.
    if (!hw || !md) return;
    const TNMLPosInt steps = machine::PositionSteps(*hw);
    TNMLPos p;
    for (int i = 0; i < AxisCount; ++i)
        p[i] = machine::StepsToMM(*md, i, steps[i]);
    // The hardware position becomes the new end point before the offsets are removed for the
    // caller.
    fEndPointWithOffsets = p;
    GetEndpointWithoutOffsets(Pos);
}

void TNMLInterface::GET_EXTERNAL_PROBED_POSITION_MM(TNMLPos& Pos, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    TCNCHardware* hw = fPlanner ? fPlanner->Hardware() : nullptr;
    const TBaseMechanicalDef* md = MachineDef();
    if (!hw || !md) return;
    const TNMLPosInt steps = machine::ProbedPositionSteps(*hw);
    for (int i = 0; i < AxisCount; ++i)
        Pos[i] = machine::StepsToMM(*md, i, steps[i]);
    // Unlike the external position, the probed position does not move the end point.
    if (fSuspendOffsets) return;
    for (int i = 0; i < AxisCount; ++i)
        Pos[i] -= fInterpStatus.fProgramOrigin[i] + fInterpStatus.fAxisOrigin[i];
    Pos.z -= fInterpStatus.fCurrentToolLengthOffset;
    Pos.x -= fInterpStatus.fCurrentToolWidthOffset;
}

// Both backlash queries ignore their arguments and report 0.
int32_t TNMLInterface::GetCurrentAxisBacklash(int32_t, int32_t) const {
    return 0;
}

int32_t TNMLInterface::GetRunningAxisBacklash(int32_t, int32_t) const {
    return 0;
}

// ---- backlash and extents ----

void TNMLInterface::UpdateBacklash(const TNMLPos& target) {
    const TBaseMechanicalDef* md = MachineDef();
    if (!md) return;
    // Only axes X through C are updated. Where the target equals the end point the previous sign
    // stays, so backlash follows the last direction of travel.
    for (int i = axX; i <= axC; ++i) {
        if (target[i] > fEndPointWithOffsets[i])
            fBacklash[i] = machine::Backlash(*md, i);
        else if (target[i] < fEndPointWithOffsets[i])
            fBacklash[i] = -machine::Backlash(*md, i);
    }
}

// Grows Min or Max of one axis's cutting range to include value; a value already inside leaves it
// unchanged.
void TNMLInterface::WidenCuttingExtents(int axis, double value) {
    TAxisExtent& e = fCuttingExts.Axis[axis];
    if (value < e.Min) e.Min = value;
    if (value > e.Max) e.Max = value;
}

// ---- sending ----

int32_t TNMLInterface::Send(const TNMLCommand& NML) {
    // Without a planner nothing is sent, and 0 is returned, which is not counted as a refusal.
    if (!fPlanner) return 0;
    const int32_t result = fPlanner->ProcessNMLCommand(NML);
    // Any nonzero planner result counts as a refusal; the last code and a running count are kept
    // in atomics.
    if (result != 0) {
        fLastRefusal.store(result);
        fRefusals.fetch_add(1);
    }
    return result;
}

int32_t TNMLInterface::SendSimple(int32_t code, const TNMLid& ID, int32_t ComType) {
    TNMLCommand NML;
    SetID(NML, code, ID, ComType);
    return Send(NML);
}

// OnOff is OutputOn (65535) for on and 0 for off. The non-motion type keeps the record in order
// with the moves around it.
int32_t TNMLInterface::SendOutputBit(int32_t pin, bool on, const TNMLid& ID) {
    TNMLCommand NML;
    SetID(NML, ncOutputBit, ID, ctNonMotion);
    NML.Generic.PinMask = pin;
    NML.Generic.OnOff = on ? OutputOn : 0;
    return Send(NML);
}

} // namespace diz
