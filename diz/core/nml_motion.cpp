// Straight moves, arcs and the program end of the canonical layer.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_machine_access.h"

namespace diz {

namespace {

// Axis distances below this count as no motion: the axis stays out of the plan mask and its
// distance stays zero, so it neither picks the move group nor limits velocity or acceleration.
constexpr double kMoveEpsilon = 1e-10;
// Slowest velocity a move is given, so that a zero feed never stalls the queue.
constexpr double kMinVelocity = 0.001;

} // namespace

// Scales every axis by fLinearUnits. Unless offsets are suspended, it then adds the program origin
// and axis origin on every axis, the tool length offset on Z and the tool width offset on X.
// Example: units 25.4, X 1, origins 0, width offset 0.5 gives X 25.9.
void TNMLInterface::Convert_Straight(TNMLPos& target) const {
    for (int i = 0; i < AxisCount; ++i)
        target[i] *= fInterpStatus.fLinearUnits;
    if (fSuspendOffsets) return;
    for (int i = 0; i < AxisCount; ++i)
        target[i] += fInterpStatus.fProgramOrigin[i] + fInterpStatus.fAxisOrigin[i];
    target.z += fInterpStatus.fCurrentToolLengthOffset;
    target.x += fInterpStatus.fCurrentToolWidthOffset;
}

// Runs before EmitLinearMove stores the new target, so fEndPointWithOffsets still holds the
// previous end point. DeltaPos is therefore this move's own travel, measured from the
// backlash-compensated EndPos.
void TNMLInterface::Convert_Delta_Dist(TNMLCommand& NML) const {
    for (int i = 0; i < AxisCount; ++i)
        NML.DeltaPos[i] = NML.EndPos[i] - fEndPointWithOffsets[i];
}

// Builds the plan from the absolute distance of each axis between the target and the current end
// point. The set of moving axes picks a group. The group decides which axes, length and feed set
// the velocity, and which axes can lower the acceleration.
TNMLInterface::MovePlan TNMLInterface::PlanStraightMove(const TNMLPos& target, bool IsRapid) const {
    MovePlan plan;
    std::array<double, AxisCount> d{};
    for (int i = 0; i < AxisCount; ++i) {
        const double dist = std::fabs(target[i] - fEndPointWithOffsets[i]);
        if (dist >= kMoveEpsilon) {
            d[i] = dist;
            plan.mask |= AxisBit(i);
        }
    }
    const bool xyz = d[axX] > 0 || d[axY] > 0 || d[axZ] > 0;
    const bool abc = d[axA] > 0 || d[axB] > 0 || d[axC] > 0;
    const bool uvw = d[axU] > 0 || d[axV] > 0 || d[axW] > 0;
    // With offsets suspended, any move without rotary travel counts as Linear, even when only U, V
    // or W move. When no branch matches, the group keeps MovePlan's initial value.
    if (fSuspendOffsets && !abc)
        plan.group = MoveGroup::Linear;
    else if (xyz && !abc)
        plan.group = MoveGroup::Linear;
    else if (abc && !xyz)
        plan.group = MoveGroup::Rotary;
    else if (xyz && abc)
        plan.group = MoveGroup::Mixed;
    else if (uvw)
        plan.group = MoveGroup::UVW;

    const TBaseMechanicalDef* md = MachineDef();
    // Without a machine definition there are no axis limits, so the plan uses a fixed velocity of
    // 1 and acceleration of 1000.
    if (!md) {
        plan.vel = 1.0;
        plan.acc = 1000;
        return plan;
    }

    const double linearFeed = fInterpStatus.fCurrentLinearFeedRate;
    const double angularFeed = fInterpStatus.fCurrentAngularFeedRate;
    // first..last is the axis range whose maximum velocities bound the move. Mixed moves span X to
    // C but measure length on XYZ only. Rotary and UVW moves are measured on their own three axes
    // and use the angular feed.
    int first = axX, last = axZ;
    double length = 0;
    double feed = linearFeed;
    switch (plan.group) {
    case MoveGroup::Linear:
        length = std::sqrt(d[axX] * d[axX] + d[axY] * d[axY] + d[axZ] * d[axZ]);
        break;
    case MoveGroup::Mixed:
        last = axC;
        length = std::sqrt(d[axX] * d[axX] + d[axY] * d[axY] + d[axZ] * d[axZ]);
        break;
    case MoveGroup::Rotary:
        first = axA;
        last = axC;
        length = std::sqrt(d[axA] * d[axA] + d[axB] * d[axB] + d[axC] * d[axC]);
        feed = angularFeed;
        break;
    case MoveGroup::UVW:
        first = axU;
        last = axW;
        length = std::sqrt(d[axU] * d[axU] + d[axV] * d[axV] + d[axW] * d[axW]);
        feed = angularFeed;
        break;
    case MoveGroup::None:
        break;
    }

    if (plan.group == MoveGroup::None) {
        plan.vel = linearFeed;
    } else {
        // t is the longest time any axis in range needs at its own maximum velocity. Dividing the
        // length by t makes that slowest axis run at its limit. Example: X 30, Y 40, MaxVel 10 and
        // 20 gives t = 3, length 50, vel 16.67. A feed move is then capped at the feed; a rapid is
        // not.
        double t = 0;
        for (int i = first; i <= last; ++i)
            t = std::max(t, d[i] / machine::MaxVel(*md, i));
        plan.vel = t > 0 ? length / t : feed;
        if (!IsRapid) plan.vel = std::min(plan.vel, feed);
    }
    // The negated test also replaces a NaN velocity, as well as zero or negative ones.
    if (!(plan.vel >= kMinVelocity)) plan.vel = kMinVelocity;

    // Starts from the machine acceleration and lowers it to the smallest MaxAccel of any moving
    // axis in the group's range. UVW and None leave accLast at -1, so the loop is empty and they
    // keep the machine value.
    plan.acc = machine::MachineAccel(*md);
    int accFirst = 0, accLast = -1;
    if (plan.group == MoveGroup::Linear) {
        accFirst = axX;
        accLast = axZ;
    } else if (plan.group == MoveGroup::Mixed) {
        accFirst = axX;
        accLast = axC;
    } else if (plan.group == MoveGroup::Rotary) {
        accFirst = axA;
        accLast = axC;
    }
    for (int i = accFirst; i <= accLast; ++i)
        if (d[i] > 0) plan.acc = std::min(plan.acc, machine::MaxAccel(*md, i));
    return plan;
}

// The exact comparisons work because ARC_FEED passes exact unit normals. A Z normal selects X and
// Y, a Y normal selects X and Z, and anything else selects Y and Z. The arc gets the lower of the
// two maximum accelerations.
double TNMLInterface::ArcAcceleration(const PmCartesian& normal) const {
    const TBaseMechanicalDef* md = MachineDef();
    if (!md) return 1.0;
    int a1 = axY, a2 = axZ;
    if (normal.z == 1) {
        a1 = axX;
        a2 = axY;
    } else if (normal.y == 1) {
        a1 = axX;
        a2 = axZ;
    }
    return std::min(machine::MaxAccel(*md, a1), machine::MaxAccel(*md, a2));
}

int32_t TNMLInterface::EmitLinearMove(int32_t mask, bool IsRapid, const TNMLPos& target, double vel,
                                      double acc, const TNMLid& ID) {
    // A mask above XYZABCMask is sent with the UVW straight-move code.
    const int32_t code = mask > XYZABCMask ? ncStraightMoveUVW : ncStraightMove;
    TNMLid id = ID;
    int32_t type = ctWholeLine;
    // With offsets suspended, a file job is demoted to queued and typed as a whole line. Otherwise
    // a file job is typed as a probe line while probing, a file line for an ordinary straight
    // move, and a whole line for a UVW move.
    if (fSuspendOffsets) {
        if (id.ComOptions == coFileJob) id.ComOptions = coQueued;
    } else if (id.ComOptions == coFileJob) {
        if (fInterpStatus.fProbing)
            type = ctProbeLine;
        else
            type = code == ncStraightMove ? ctFileLine : ctWholeLine;
    }
    TNMLCommand NML;
    SetID(NML, code, id, type);

    // A move the planner refuses leaves the machine where it was.
    const TMotionMark before = MarkMotion();
    // UpdateBacklash sees the new target before the pose is built. Its per-axis values are then
    // added to X through C only, so U, V and W get no compensation.
    UpdateBacklash(target);
    ToPose(target, NML.EndPos);
    for (int i = axX; i <= axC; ++i)
        NML.EndPos[i] += fBacklash[i];
    NML.EndPos.IsRapid = IsRapid ? 1 : 0;
    Convert_Delta_Dist(NML);
    NML.FeedMMSec = vel;
    NML.AccMMSecSec = acc;
    NML.Relative = false;
    NML.AxisMask = mask;

    // The stored end point is the target without backlash, so later plans and deltas start from
    // the programmed position. Cutting extents grow only for feed moves, never for rapids.
    fEndPointWithOffsets = target;
    if (!IsRapid)
        for (int i = 0; i < AxisCount; ++i)
            WidenCuttingExtents(i, target[i]);
    const int32_t result = Send(NML);
    if (result != 0) RestoreMotion(before);
    return result;
}

// Uses the same option handling as straight moves. Only an unsuspended, non-probing file job is
// typed as a file arc. It does not move fEndPointWithOffsets; ARC_FEED does that after a
// successful send.
int32_t TNMLInterface::EmitArcMove(const TNMLPos& end, const PmCartesian& centre, const PmCartesian& normal,
                                   int32_t turn, double vel, double acc, const TNMLid& ID) {
    TNMLid id = ID;
    int32_t type = ctOtherArc;
    if (fSuspendOffsets) {
        if (id.ComOptions == coFileJob) id.ComOptions = coQueued;
    } else if (id.ComOptions == coFileJob && !fInterpStatus.fProbing) {
        type = ctFileArc;
    }
    TNMLCommand NML;
    SetID(NML, ncArcMove, id, type);
    ToPose(end, NML.EndPos);
    NML.Center = centre;
    NML.Normal = normal;
    NML.Turn = turn;
    NML.FeedMMSec = vel;
    NML.AccMMSecSec = acc;
    return Send(NML);
}

int32_t TNMLInterface::STRAIGHT_FEED(double X, double Y, double Z, double A, double B, double C, double U,
                                     double V, double W, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLPos target = MakePos(X, Y, Z, A, B, C, U, V, W);
    // Coordinates arrive in program units and go through units, origins and tool offsets before
    // planning, with the feed cap applied.
    Convert_Straight(target);
    const MovePlan plan = PlanStraightMove(target, false);
    return EmitLinearMove(plan.mask, false, target, plan.vel, plan.acc, ID);
}

int32_t TNMLInterface::STRAIGHT_TRAVERSE(double X, double Y, double Z, double A, double B, double C, double U,
                                         double V, double W, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TNMLPos target = MakePos(X, Y, Z, A, B, C, U, V, W);
    Convert_Straight(target);
    // Same path as STRAIGHT_FEED, but the plan is rapid, so velocity is limited only by the axis
    // maximums.
    const MovePlan plan = PlanStraightMove(target, true);
    return EmitLinearMove(plan.mask, true, target, plan.vel, plan.acc, ID);
}

// Axes outside the mask are pinned to the current end point, so they have zero distance and drop
// out of the plan mask. The plan's mask, not the caller's, is sent. A relative move converts units
// but adds no origins. An absolute move goes through Convert_Straight only when convert is set.
int32_t TNMLInterface::MaskedFeed(int32_t mask, TNMLPos values, const TNMLid& ID, bool IsRelative,
                                  bool convert) {
    TNMLPos target;
    if (IsRelative) {
        // A relative move goes by the given distance from where the machine is;
        // the origins are already part of the end point.
        for (int i = 0; i < AxisCount; ++i)
            target[i] = fEndPointWithOffsets[i] + (convert ? FROM_EXT_LEN(values[i]) : values[i]);
    } else {
        target = values;
        if (convert) Convert_Straight(target);
    }
    for (int i = 0; i < AxisCount; ++i)
        if (!(mask & AxisBit(i))) target[i] = fEndPointWithOffsets[i];
    const MovePlan plan = PlanStraightMove(target, false);
    return EmitLinearMove(plan.mask, false, target, plan.vel, plan.acc, ID);
}

int32_t TNMLInterface::STRAIGHT_MASKED_FEED(int32_t mask, double X, double Y, double Z, double A, double B,
                                            double C, double U, double V, double W, const TNMLid& ID,
                                            bool IsRelative) {
    const TOperationLock lock = LockOperation();
    return MaskedFeed(mask, MakePos(X, Y, Z, A, B, C, U, V, W), ID, IsRelative, true);
}

int32_t TNMLInterface::STRAIGHT_MASKED_FEED_ABS_MM(int32_t mask, double X, double Y, double Z, double A,
                                                   double B, double C, double U, double V, double W,
                                                   const TNMLid& ID, bool IsRelative) {
    const TOperationLock lock = LockOperation();
    // With convert false, absolute values are used as machine millimetres, with no unit scaling,
    // origins or tool offsets.
    return MaskedFeed(mask, MakePos(X, Y, Z, A, B, C, U, V, W), ID, IsRelative, false);
}

int32_t TNMLInterface::STRAIGHT_MASKED_FEED_STEPS(int32_t SpeedSPS, int32_t AccelSPSS, int32_t mask,
                                                  const TAxes& Position, const TNMLid& ID, bool IsRelative) {
    const TOperationLock lock = LockOperation();
    // A step move with no speed or acceleration would never finish.
    if (SpeedSPS <= 0 || AccelSPSS <= 0) return ResultRefused;
    // It carries no end position, so a queue would plan it as a line to zero.
    if (!DirectOrCheckOnly(ID)) return ResultRefused;
    // Unmasked axes are zeroed so the record carries no stray step counts. Speed and acceleration
    // go into the feed and acceleration fields as steps per second and steps per second squared.
    TAxes pos = Position;
    for (int i = 0; i < AxisCount; ++i)
        if (!(mask & AxisBit(i))) pos[i] = 0;
    TNMLid id = ID;
    int32_t type = ctWholeLine;
    if (fSuspendOffsets) {
        if (id.ComOptions == coFileJob) id.ComOptions = coQueued;
    } else if (id.ComOptions == coFileJob && !fInterpStatus.fProbing) {
        type = ctFileLine;
    }
    TNMLCommand NML;
    SetID(NML, ncStepsMove, id, type);
    NML.FeedMMSec = SpeedSPS;
    NML.AccMMSecSec = AccelSPSS;
    NML.Axes = pos;
    NML.Relative = IsRelative;
    NML.AxisMask = mask;
    return Send(NML);
}

// Plane 1 is X then Y, plane 2 is Y then Z, and plane 3 is Z then X. The third axis carries the
// helix. Any other plane value returns 0 with nothing sent.
int32_t TNMLInterface::ARC_FEED(double first_end, double second_end, double first_axis, double second_axis,
                                int32_t rotation, double axis_end_point, double A, double B, double C,
                                double U, double V, double W, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    int first, second, helix;
    PmCartesian normal;
    int32_t fallbackMask;
    switch (fInterpStatus.fActivePlane) {
    case 1:
        first = axX, second = axY, helix = axZ;
        normal = {0, 0, 1};
        fallbackMask = 3;
        break;
    case 2:
        first = axY, second = axZ, helix = axX;
        normal = {1, 0, 0};
        fallbackMask = 6;
        break;
    case 3:
        first = axZ, second = axX, helix = axY;
        normal = {0, 1, 0};
        fallbackMask = 5;
        break;
    default:
        return 0;
    }

    // End and centre take the same origins and tool offsets as a straight move,
    // so that an arc ends where the following line starts.
    TNMLPos end = MakePos(0, 0, 0, A, B, C, U, V, W);
    end[first] = first_end;
    end[second] = second_end;
    end[helix] = axis_end_point;
    Convert_Straight(end);
    // Only the two plane coordinates of the centre are set before conversion, so it takes the same
    // origins and offsets as the end. It is then moved to the end's helix height.
    TNMLPos centrePos;
    centrePos[first] = first_axis;
    centrePos[second] = second_axis;
    Convert_Straight(centrePos);
    centrePos[helix] = end[helix];

    const TMotionMark before = MarkMotion();
    const TNMLPos& start = fEndPointWithOffsets;
    // The radius is measured from the start point only; the end point's distance from the centre
    // is not checked.
    const double radius = std::hypot(start[first] - centrePos[first], start[second] - centrePos[second]);
    // A circle without a radius has no direction to turn in.
    if (rotation != 0 && !(radius >= 1e-6)) return ResultRefused;
    // The extents take the whole circle's bounding box around the centre, whatever the sweep.
    WidenCuttingExtents(first, centrePos[first] - radius);
    WidenCuttingExtents(first, centrePos[first] + radius);
    WidenCuttingExtents(second, centrePos[second] - radius);
    WidenCuttingExtents(second, centrePos[second] + radius);

    // A negative rotation makes the end angle lower than the start; any other rotation makes it
    // higher. Equal angles therefore give a full turn: sweep is in (0, 2π] or [-2π, 0). Length is
    // the helix length, e.g. radius 10, sweep π/2, no rise gives 15.71.
    const double startAngle = std::atan2(start[second] - centrePos[second], start[first] - centrePos[first]);
    double endAngle = std::atan2(end[second] - centrePos[second], end[first] - centrePos[first]);
    if (rotation < 0) {
        if (endAngle >= startAngle) endAngle -= 2 * std::numbers::pi;
    } else if (endAngle <= startAngle) {
        endAngle += 2 * std::numbers::pi;
    }
    const double sweep = endAngle - startAngle;
    const double h = end[helix] - start[helix];
    const double length = std::sqrt(h * h + sweep * radius * sweep * radius);

    // The plane axes' slower maximum sets the speed, and the helix axis joins in only if it rises
    // more than 0.001. Rotary axes can stretch the time. Example: length 15.71 at 10 takes 1.571
    // s, but A moving 90 at 30 takes 3 s, so vel is 5.24, then capped at the feed.
    double vel = fInterpStatus.fCurrentLinearFeedRate;
    if (const TBaseMechanicalDef* md = MachineDef()) {
        double v = std::min(machine::MaxVel(*md, first), machine::MaxVel(*md, second));
        if (std::fabs(h) > 0.001) v = std::min(v, machine::MaxVel(*md, helix));
        double time = length / v;
        for (int i = axA; i <= axC; ++i)
            time = std::max(time, std::fabs(end[i] - start[i]) / machine::MaxVel(*md, i));
        if (time > 0) vel = std::min(length / time, fInterpStatus.fCurrentLinearFeedRate);
    }
    if (!(vel >= kMinVelocity)) vel = kMinVelocity;
    const double acc = ArcAcceleration(normal);

    int32_t result;
    if (rotation != 0) {
        const PmCartesian centre{centrePos.x, centrePos.y, centrePos.z};
        // A positive rotation is passed as rotation minus one, so 1 becomes 0, while a negative
        // one passes unchanged. Rotation 0 becomes a straight rapid to the end with the plane's
        // fallback mask and the arc's velocity.
        result = EmitArcMove(end, centre, normal, rotation > 0 ? rotation - 1 : rotation, vel, acc, ID);
    } else {
        result = EmitLinearMove(fallbackMask, true, end, vel, acc, ID);
    }
    if (result != 0) {
        RestoreMotion(before);
        return result;
    }
    // Only a successful send moves the end point; a failure has already restored the marked state.
    fEndPointWithOffsets = end;
    return result;
}

// Without a definition it returns 0 and sends nothing. Backlash is zeroed in the definition and in
// fBacklash for one final move to the current end point, which removes any standing compensation.
// The values are then put back even if that move failed.
int32_t TNMLInterface::PROGRAM_END(const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    TBaseMechanicalDef* md = MachineDef();
    if (!md) return 0;
    // Stop exactly on the end point, without the backlash overshoot.
    std::array<double, 6> noted;
    for (int i = axX; i <= axC; ++i) {
        noted[i] = machine::Backlash(*md, i);
        machine::SetBacklash(*md, i, 0);
    }
    fBacklash = {};
    const TNMLPos target = fEndPointWithOffsets;
    const MovePlan plan = PlanStraightMove(target, false);
    int32_t result = EmitLinearMove(plan.mask, false, target, plan.vel, plan.acc, ID);
    for (int i = axX; i <= axC; ++i)
        machine::SetBacklash(*md, i, noted[i]);

    // Width and midpoint of the cutting extents are computed for X through C from their Min and
    // Max.
    for (int i = axX; i <= axC; ++i) {
        TAxisExtent& e = fCuttingExts.Axis[i];
        e.Width = e.Max - e.Min;
        e.Mid = e.Min + e.Width / 2;
    }
    TNMLCommand NML;
    SetID(NML, ncProgramEnd, ID, ctNonMotion);
    // The program-end record carries the XYZ extents in steps, e.g. Min 10 mm at 80 steps/mm gives
    // 800. It is sent even after a failed final move. That move's failure is reported first.
    for (int i = axX; i <= axZ; ++i) {
        NML.StartAxes[i] = RoundToInt32(fCuttingExts.Axis[i].Min * machine::StepsMM(*md, i));
        NML.Axes[i] = RoundToInt32(fCuttingExts.Axis[i].Max * machine::StepsMM(*md, i));
    }
    const int32_t endResult = Send(NML);
    return result != 0 ? result : endResult;
}

// Takes the operation lock and reports success without sending any record.
int32_t TNMLInterface::EXECUTE_G27_HOME(double, double, double, double, double, double, double, double,
                                        double, int32_t, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    return 0;
}

int32_t TNMLInterface::EXECUTE_G30_HOME(double, double, double, double, double, double, double, double,
                                        double, int32_t, const TNMLid&) {
    const TOperationLock lock = LockOperation();
    return 0;
}

// Suspending also marks the part as having a location; turning suspension off leaves that flag
// set.
void TNMLInterface::SUSPEND_OFFSETS_G53(bool Suspend) {
    const TOperationLock lock = LockOperation();
    fSuspendOffsets = Suspend;
    if (Suspend) fCuttingExts.PartHasLocation = true;
}

} // namespace diz
