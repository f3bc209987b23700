// Picture-laser jobs and the surface scan of the canonical layer.
#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "diz/core/nml_interface.h"
#include "diz/core/nml_machine_access.h"

namespace diz {

namespace {

// An empty name gives false without touching the file system, and the error_code overload turns a
// missing or unreadable path into false instead of an exception.
bool FileExists(const std::string& name) {
    std::error_code ec;
    return !name.empty() && std::filesystem::is_regular_file(name, ec);
}

} // namespace

// Each axis speed comes from planning a one-axis move from the current end point to the target's X
// (or Y) alone, so it is the speed PlanStraightMove allows for that axis by itself. The
// accelerations are the floored per-axis maxima of the machine definition, or 1000 when there is
// none.
void TNMLInterface::PlanLaserAxes(const TNMLPos& target, double& vX, double& aX, double& vY,
                                  double& aY) const {
    const TBaseMechanicalDef* md = MachineDef();
    TNMLPos xOnly = fEndPointWithOffsets;
    xOnly.x = target.x;
    vX = PlanStraightMove(xOnly, false).vel;
    TNMLPos yOnly = fEndPointWithOffsets;
    yOnly.y = target.y;
    vY = PlanStraightMove(yOnly, false).vel;
    aX = md ? machine::MaxAccel(*md, axX) : 1000;
    aY = md ? machine::MaxAccel(*md, axY) : 1000;
}

int32_t TNMLInterface::TRAVERSE_IMAGE(double X, double Y, double Z, double A, double B, double C, double U,
                                      double V, double W, double DPU, double Marg, const TNMLid& ID) {
    const TOperationLock lock = LockOperation();
    // With no machine definition or no picture file at the name set by SET_FILE_NAME, nothing is
    // sent and the end point stays where it was.
    if (!MachineDef() || !FileExists(fFileName)) return 0;
    TNMLPos target = MakePos(X, Y, Z, A, B, C, U, V, W);
    Convert_Straight(target);
    const double marg = FROM_EXT_LEN(Marg);
    const TNMLPos start = fEndPointWithOffsets;

    // Dots per program unit divided by mm per program unit gives dots per mm. In inch mode DPU 254
    // / 25.4 = 10 dots per mm, so the pitch is 0.1 mm. The negated test also sends NaN to the
    // fallback of 1 dot per mm.
    double dots = DPU / fInterpStatus.fLinearUnits;
    if (!(dots >= 0.5)) dots = 1;
    const double pitch = 1 / dots;
    // A 5 mm Y span at 10 dots per mm gives 50 lines. A zero span gives 0 lines, so only the
    // opening and closing records go out.
    const double lineCount = std::nearbyint(dots * std::fabs(target.y - start.y));
    // Refused before anything is sent: a huge resolution must not flood the
    // queue with billions of moves.
    if (!(lineCount <= MaxImageTraverseLines)) return ResultRefused;
    const int32_t n = int32_t(lineCount);

    // The opening record carries the start, the target, the picture file name and full power. The
    // closing record below sets power 0.
    TNMLCommand first;
    SetID(first, ncTraverseImage, ID, ctNonMotion);
    ToPose(start, first.LaserStartPos);
    ToPose(target, first.EndPos);
    first.FeedMMSec = PlanStraightMove(target, false).vel;
    first.Generic.Msg = fFileName;
    first.AxisMask = 3;
    first.Generic.LaserPower = 100;
    first.Generic.Dwell = 0;
    int32_t result = Send(first);
    // Only the first non-zero result is kept. Later moves and the closing record are still sent
    // after a failure.
    auto keep = [&result](int32_t r) {
        if (result == 0) result = r;
    };

    double vX, aX, vY, aY;
    PlanLaserAxes(target, vX, aX, vY, aY);
    const int32_t mask = PlanStraightMove(target, false).mask;
    // Lines run towards the target in Y, and turn round beyond the line end in
    // the direction the line travelled.
    const double ySign = target.y >= start.y ? 1 : -1;
    const double xSign = target.x >= start.x ? 1 : -1;
    TNMLPos p = target;
    for (int32_t i = 0; i < n; ++i) {
        const bool even = i % 2 == 0;
        const double lineEnd = even ? target.x : start.x;
        p.x = lineEnd;
        p.y = start.y + ySign * i * pitch;
        keep(EmitLinearMove(mask, false, p, vX, aX, ID));
        if (i < n - 1) {
            p.x = lineEnd + (even ? xSign : -xSign) * marg;
            p.y = start.y + ySign * (i * pitch + pitch / 2);
            keep(EmitLinearMove(mask, true, p, vY, aY, ID));
            p.x = lineEnd;
            p.y = start.y + ySign * (i + 1) * pitch;
            keep(EmitLinearMove(mask, true, p, vY, aY, ID));
        } else {
            keep(EmitLinearMove(mask, true, target, vX, aX, ID));
        }
    }

    // After the loop the end point is the target. The extents widen only by the target, not by the
    // margin turn-round points.
    fEndPointWithOffsets = target;
    for (int i = 0; i < AxisCount; ++i)
        WidenCuttingExtents(i, target[i]);

    TNMLCommand last;
    SetID(last, ncTraverseImage, ID, ctNonMotion);
    last.Generic.LaserPower = 0;
    last.Generic.Dwell = 0;
    keep(Send(last));
    return result;
}

int32_t TNMLInterface::RUN_RASTER_LASER(double fname, double Backlash, double freq, const TNMLid& ID,
                                        double X, double Y, double Z, double A, double B, double C, double U,
                                        double V, double W) {
    const TOperationLock lock = LockOperation();
    const TBaseMechanicalDef* md = MachineDef();
    if (!md) return 0;
    TNMLPos target = MakePos(X, Y, Z, A, B, C, U, V, W);
    Convert_Straight(target);
    // The PWM frequency is set first with duty 0. A failure there is the result returned, ahead of
    // the raster record's own result.
    int32_t result = SET_PWM_FREQUENCY_DUTY(freq, 0, 5, ID);

    double vX, aX, vY, aY;
    PlanLaserAxes(target, vX, aX, vY, aY);
    TNMLCommand NML;
    SetID(NML, ncRunRasterLaser, ID, ctNonMotion);
    // fname is a number; it is rounded into the record's Index.
    NML.Index = RoundToInt32(fname);
    NML.Generic.tol = Backlash < 0 ? 0 : Backlash;
    ToPose(fEndPointWithOffsets, NML.LaserStartPos);
    ToPose(target, NML.EndPos);
    Convert_Delta_Dist(NML);
    NML.FeedMMSec = PlanStraightMove(target, false).vel;
    NML.Generic.Msg = fWorkingDirectory;
    NML.AxisMask = 3;
    // The X and Y speeds go into the X and Y step-rate slots, and the X and Y accelerations are
    // carried in the A and B slots.
    NML.Steps.SPS[axX] = RoundToInt32(vX);
    NML.Steps.SPS[axY] = RoundToInt32(vY);
    NML.Steps.SPS[axA] = RoundToInt32(aX);
    NML.Steps.SPS[axB] = RoundToInt32(aY);
    // The speed is rounded before scaling: 50.4 mm/s becomes 50, and at 80 steps/mm that gives
    // 4000 steps/s. maxSPS is the smaller of the two axis magnitudes.
    const int32_t xRate = RoundToInt32(NML.Steps.SPS[axX] * machine::StepsMM(*md, axX));
    const int32_t yRate = RoundToInt32(NML.Steps.SPS[axY] * machine::StepsMM(*md, axY));
    // Saturated rates keep their magnitude; |INT32_MIN| would not fit.
    auto magnitude = [](int32_t v) { return v == INT32_MIN ? INT32_MAX : (v < 0 ? -v : v); };
    NML.Steps.maxSPS = std::min(magnitude(xRate), magnitude(yRate));

    // The end point and extents move to the target whatever Send returns.
    fEndPointWithOffsets = target;
    for (int i = 0; i < AxisCount; ++i)
        WidenCuttingExtents(i, target[i]);
    const int32_t r = Send(NML);
    return result != 0 ? result : r;
}

int32_t TNMLInterface::PERFORM_SCAN_XY(double MinX, double MaxX, double MinY, double MaxY, double MinZ,
                                       double MaxZ, double XRes, double YRes, double Vel) {
    const TOperationLock lock = LockOperation();
    const TBaseMechanicalDef* md = MachineDef();
    if (!md) return 0;
    // The controller divides the scanned span by the resolution.
    if (!(XRes > 0) || !(YRes > 0)) return ResultRefused;
    // The record is not numbered by SetID; it goes out directly with GC id -1.
    TNMLCommand NML;
    NML.ComCode = ncPerformScanXY;
    NML.CommandType = ctNonMotion;
    NML.ID.GCid = -1;
    NML.ID.ComOptions = coDirect;
    // The max corner travels in EndPos, the min corner in Center and the resolutions in Normal.
    NML.EndPos.tran = {FROM_EXT_LEN(MaxX), FROM_EXT_LEN(MaxY), FROM_EXT_LEN(MaxZ)};
    NML.Center = {FROM_EXT_LEN(MinX), FROM_EXT_LEN(MinY), FROM_EXT_LEN(MinZ)};
    NML.Normal.x = FROM_EXT_LEN(XRes);
    NML.Normal.y = FROM_EXT_LEN(YRes);
    // Program units per minute become mm/s: 600 mm/min gives 10 mm/s. The floor of 0.001 also
    // catches NaN, negative and zero speeds.
    NML.FeedMMSec = FROM_EXT_LEN(Vel) / 60;
    if (!(NML.FeedMMSec >= 0.001)) NML.FeedMMSec = 0.001;
    const int32_t rate = RoundToInt32(NML.FeedMMSec * machine::StepsMM(*md, axX));
    NML.Steps.maxSPS = rate == INT32_MIN ? INT32_MAX : (rate < 0 ? -rate : rate);
    NML.Generic.Style = 2;
    NML.AxisMask = 7;
    // The same record is sent twice, the second time as the scan start. The start is sent even if
    // the first send failed, and the first non-zero result is returned.
    const int32_t r = Send(NML);
    NML.ComCode = ncPerformScanXYStart;
    const int32_t r2 = Send(NML);
    return r != 0 ? r : r2;
}

int32_t TNMLInterface::SAVE_SCAN(const std::string& fname, double TipDia) {
    const TOperationLock lock = LockOperation();
    TNMLCommand NML;
    NML.ComCode = ncSaveScan;
    NML.CommandType = ctNonMotion;
    NML.ID.GCid = -1;
    NML.ID.ComOptions = coDirect;
    // TipDia and the file name go into the record as given. No machine definition is needed.
    NML.Generic.tol = TipDia;
    NML.Generic.Msg = fname;
    return Send(NML);
}

} // namespace diz
