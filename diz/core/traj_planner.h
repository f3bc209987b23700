// The segment planner: queues command records, blends the lines and arcs of
// file jobs and steps them in 1 ms cycles into position records for the
// driver. Everything else keeps its place in the queue and goes out whole.
#pragma once

#include <cstdint>

#include "diz/core/nml_post_processor.h"
#include "diz/core/segment_queue.h"

namespace diz {

// Results of tpAddNMLCommand (LastResult also carries driver results).
enum TPAddResult : int32_t {
    tpOk = 0,
    tpRefused = -1,
    tpQueueFull = -2,
    tpNothingToMove = -3, // a line shorter than the planner resolves: not queued, not an error
};

// Results of tpRunCycle besides the item kinds 4 to 10.
enum TPCycleResult : int32_t {
    tpCycleMoved = 0,    // one position step of a planned segment
    tpCycleEmpty = -1,   // nothing left to run
    tpCycleUnknown = -2, // an item of an unknown kind was dropped
};

struct TP_STRUCT {
    TC_QUEUE_STRUCT queue;
    int queueSize = 32;
    double cycleTime = 1000; // microseconds
    double vScale = 1.0;
    double vLimit = 10.0;
    int nextId = 0;
    TNMLid execId;
    int termCond = 2; // 2 blends with the next segment, others stop at each end
    EmcPose currentPos;
    EmcPose curDeltaPos;
    EmcPose goalPos; // end of the last queued segment
    double distance_to_go = 0;
    int done = 1;
    int depth = 0;
    int activeDepth = 0;
    int aborting = 0;
    int motionType = 0;
    double tolerance = 0.1; // blend tolerance, mm
    double motionAngle = 0; // straight-joint angle, radians
    int exactPath = 0;      // exact path: blending without rounding any corner
    // Each axis's own limits, from the machine definition; the path is slowed
    // so that no axis, linear or rotary, exceeds them.
    double axisVelocity[AxisCount] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
    double axisAccel[AxisCount] = {1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300, 1e300};
};

class TEMCTrajPlannerNew : public TNMLPostProcessor {
public:
    static constexpr int RingSize = 32;
    // Without draining, cycles run only while this many items are queued.
    static constexpr int LookAhead = RingSize - 12;

    TEMCTrajPlannerNew();

    void SetCurrentPosition(const EmcPose& pos) override;
    EmcPose GetCurrentPosition() override;
    EmcPose GetCurrentDeltaPosition() override;
    int32_t ProcessNMLCommand(const TNMLCommand& NML) override;
    void Clear() override;
    int32_t RunBuffer() override;
    void DrainBuffer() override;
    void SetOptions(int32_t Options) override;
    void SetupFromMachDef(TBaseMechanicalDef& MachDef) override;
    void Init() override;

    int32_t tpAddNMLCommand(const TNMLCommand& NML);
    int32_t tpRunCycle();
    bool tpFull() const;

    int MotionType() const { return fTP.motionType; }
    bool IsDone() const { return fTP.done != 0; }
    int ActiveDepth() const { return fTP.activeDepth; }
    const TNMLid& ExecutingID() const { return fTP.execId; }
    int TermCond() const { return fTP.termCond; }
    double TermTolerance() const { return fTP.tolerance; }
    double TermAngle() const { return fTP.motionAngle; }
    int64_t CycleCounter() const { return fTickCounter; }
    double TPCycleTime() const { return fTP.cycleTime; }
    double MaxVelocity() const { return fTP.vLimit; }
    void SetMaxVelocity(double v) { fTP.vLimit = v > 0 ? v : 1.0; }
    int MachiningTime() const { return fMachiningTime; }
    int QueueLength() const { return tcqLength(&fTP.queue); }
    // The last refusal of a queued command or the last driver result, whichever
    // came last; 0 when the last command went through.
    int32_t LastResult() const { return fLastResult; }

private:
    int32_t queueLine(const TNMLCommand& NML, int kind, double accel);
    int32_t queueArc(const TNMLCommand& NML);
    int32_t queueItem(const TNMLCommand& NML, int kind);
    int32_t finishQueueing(const TC_STRUCT& tc, const EmcPose& end);
    void limitByAxes(TC_STRUCT& tc, const EmcPose& from, const EmcPose& to) const;
    void applyMode(const TNMLCommand& NML);
    int32_t consumeWhole(TC_STRUCT& item);
    void firstCycleOfNext(TC_STRUCT& tc, TC_STRUCT& nexttc);
    void computeBlendVelocity(TC_STRUCT& tc, const TC_STRUCT& nexttc) const;
    int32_t send(const TNMLCommand& out);
    TNMLCommand outputFor(int32_t cycleResult) const;

    TP_STRUCT fTP;
    int64_t fTickCounter = 0;
    TNMLCommand fNMLComInfo; // last non-motion or mode command taken off the ring
    int fMachiningTime = 0;
    int fMode = 0;
    int32_t fLastResult = 0;
};

} // namespace diz
