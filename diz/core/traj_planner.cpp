#include "diz/core/traj_planner.h"

#include <cmath>

#include "diz/core/hardware.h"
#include "diz/core/machine_definition.h"
#include "diz/core/nml_codes.h"
#include "diz/core/nml_interface.h"

namespace diz {

namespace {

void zeroAxes(EmcPose& pose) {
    for (int axis = axX; axis < AxisCount; ++axis)
        pose[axis] = 0.0;
}

} // namespace

TEMCTrajPlannerNew::TEMCTrajPlannerNew() {
    if (tcqAllocate(&fTP.queue, RingSize) == 0) {
        fTP.queueSize = RingSize;
        fTP.cycleTime = 1000;
        Init();
    }
}

void TEMCTrajPlannerNew::Init() {
    fTP.termCond = 2;
    fTP.tolerance = 0.1;
    fTP.motionAngle = 0;
    fTP.exactPath = 0;
    fTP.cycleTime = 1000;
    fTP.vScale = 1.0;
    fTP.vLimit = 10.0;
    fDrain = false;
    Clear();
}

void TEMCTrajPlannerNew::Clear() {
    tcqReset(&fTP.queue);
    zeroAxes(fTP.currentPos);
    zeroAxes(fTP.goalPos);
    fTP.execId.NMLid = 0;
    fTP.execId.GCid = 0;
    fTP.execId.SubGCid = 0;
    fTP.motionType = 0;
    fTP.done = 1;
    fTP.depth = 0;
    fTP.activeDepth = 0;
    fTP.aborting = 0;
    fTP.vScale = 1.0;
}

void TEMCTrajPlannerNew::SetCurrentPosition(const EmcPose& pos) {
    fTP.currentPos = pos;
    fTP.goalPos = pos;
}

EmcPose TEMCTrajPlannerNew::GetCurrentPosition() {
    return fTP.currentPos;
}

EmcPose TEMCTrajPlannerNew::GetCurrentDeltaPosition() {
    return fTP.curDeltaPos;
}

void TEMCTrajPlannerNew::SetOptions(int32_t) {}

void TEMCTrajPlannerNew::SetupFromMachDef(TBaseMechanicalDef& MachDef) {
    MachDef.CheckAllAxis();
    // The path may go no faster than X and Y together can.
    const double vx = MachDef.AxisX().MaxVelMMSec();
    const double vy = MachDef.AxisY().MaxVelMMSec();
    const double xy = std::sqrt(vx * vx + vy * vy);
    if (MachDef.MaxVelocityMMSec() > xy) MachDef.SetMaxVelocityMMSec(xy);
    // A limit of 0 or less would hold every planned move still for good, and
    // draining would never return: it becomes 1 mm/s, as MaxVelocity does.
    SetMaxVelocity(MachDef.MaxVelocityMMSec());
    for (int axis = axX; axis < AxisCount; ++axis) {
        fTP.axisVelocity[axis] = MachDef.Axis(axis).MaxVelMMSec();
        fTP.axisAccel[axis] = MachDef.Axis(axis).MaxAccel();
    }
}

bool TEMCTrajPlannerNew::tpFull() const {
    return tcqIsFull(&fTP.queue);
}

void TEMCTrajPlannerNew::applyMode(const TNMLCommand& NML) {
    fTP.termCond = NML.Planner.MotionMode == 3 ? 2 : NML.Planner.MotionMode;
    fTP.tolerance = NML.Planner.tol;
    fTP.motionAngle = NML.Planner.angle;
    // Mode 2 without a tolerance is exact path; mode 3 without one blends as
    // fast as the corners allow.
    fTP.exactPath = NML.Planner.MotionMode == 2 && NML.Planner.tol == 0 ? 1 : 0;
}

int32_t TEMCTrajPlannerNew::ProcessNMLCommand(const TNMLCommand& NML) {
    TNMLPostProcessor::ProcessNMLCommand(NML);
    if (NML.ID.ComOptions == coCheckOnly && NML.ComCode != ncEstop) return 0;

    int32_t result;
    if (NML.ID.ComOptions == coDirect) {
        result = send(NML);
    } else {
        const int32_t added = tpAddNMLCommand(NML);
        const int32_t ran = RunBuffer();
        // Callers get interface codes: a move to where the machine already is
        // is no error, a segment the planner cannot run is out of range.
        result = (added == tpOk || added == tpNothingToMove) ? ran : ResultRefused;
    }
    // The mode applies once, here: queued segments keep the blend settings
    // they were queued with.
    if (NML.ComCode == ncMotionControlMode) applyMode(NML);
    fLastResult = result;
    return result;
}

void TEMCTrajPlannerNew::DrainBuffer() {
    fDrain = true;
    RunBuffer();
}

int32_t TEMCTrajPlannerNew::RunBuffer() {
    int32_t result = 0;
    while (fDrain || tcqLength(&fTP.queue) >= LookAhead) {
        const int32_t cycle = tpRunCycle();
        if (fTP.done == 1) break;
        switch (cycle) {
        case tpCycleMoved:
        case tcWholeLine:
        case tcProbeLine:
        case tcAxisPosition:
            result = send(outputFor(cycle));
            break;
        case tcNonMotion: {
            fNMLComInfo.ID = fTP.execId;
            result = send(fNMLComInfo);
            break;
        }
        default: // silent position settings, mode items and empty cycles send
                 // nothing
            break;
        }
    }
    return result;
}

TNMLCommand TEMCTrajPlannerNew::outputFor(int32_t cycle) const {
    // Built from scratch each time, so that nothing of an earlier output
    // (message, feed, mask) reaches the driver with this one.
    TNMLCommand out;
    out.ID = fTP.execId;
    out.EndPos = fTP.currentPos;
    switch (cycle) {
    case tpCycleMoved:
        out.ComCode = ncPosition;
        out.CommandType = fTP.motionType;
        break;
    case tcWholeLine:
    case tcProbeLine:
        out.ComCode = ncStraightMove;
        out.CommandType = cycle;
        out.DeltaPos = fTP.curDeltaPos;
        out.FeedMMSec = fTP.currentPos.vel;
        out.AccMMSecSec = fTP.currentPos.acc;
        out.AxisMask = fTP.currentPos.mask;
        out.Relative = false;
        break;
    case tcAxisPosition:
        out.ComCode = ncSetAxisPosition;
        out.CommandType = ctAxisPosition;
        out.AxisMask = fTP.currentPos.mask;
        out.Relative = false;
        break;
    default:
        break;
    }
    return out;
}

int32_t TEMCTrajPlannerNew::send(const TNMLCommand& out) {
    const int32_t result = fHardware ? fHardware->SendCommandToHardware(out) : 0;
    fLastResult = result;
    return result;
}

} // namespace diz
