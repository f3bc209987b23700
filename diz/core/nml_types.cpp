#include "diz/core/nml_types.h"

#include <algorithm>
#include <cstring>

namespace diz {

TNMLCommandRecord ToExportRecord(const TNMLCommand& cmd) {
    TNMLCommandRecord r;
    std::memset(&r, 0, sizeof r);
    r.ComCode = cmd.ComCode;
    r.CommandType = cmd.CommandType;
    r.ID = cmd.ID;
    r.Index = cmd.Index;
    r.AxisMask = cmd.AxisMask;
    std::copy(cmd.StartAxes.begin(), cmd.StartAxes.end(), r.StartAxes);
    std::copy(cmd.Axes.begin(), cmd.Axes.end(), r.Axes);
    r.DeltaPos = cmd.DeltaPos;
    r.EndPos = cmd.EndPos;
    r.LaserStartPos = cmd.LaserStartPos;
    r.Center = cmd.Center;
    r.Normal = cmd.Normal;
    r.Turn = cmd.Turn;
    r.FeedMMSec = cmd.FeedMMSec;
    r.AccMMSecSec = cmd.AccMMSecSec;
    r.SpindleSpeed = cmd.SpindleSpeed;
    r.Relative = cmd.Relative;
    r.Steps = cmd.Steps;
    r.Generic.LaserPower = cmd.Generic.LaserPower;
    r.Generic.PinMask = cmd.Generic.PinMask;
    r.Generic.OnOff = cmd.Generic.OnOff;
    r.Generic.Tool = cmd.Generic.Tool;
    r.Generic.Style = cmd.Generic.Style;
    r.Generic.Dwell = cmd.Generic.Dwell;
    r.Generic.Branch = cmd.Generic.Branch;
    r.Generic.MotionMode = cmd.Generic.MotionMode;
    r.Generic.tol = cmd.Generic.tol;
    r.Planner = cmd.Planner;
    std::memset(r.Planner.Padding, 0, sizeof r.Planner.Padding);
    return r;
}

} // namespace diz
