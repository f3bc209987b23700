// A planner wired to a driver that records every record it receives, and
// builders for the command records the canonical layer would hand over.
#pragma once

#include <deque>
#include <memory>
#include <vector>

#include "diz/core/hardware.h"
#include "diz/core/nml_codes.h"
#include "diz/core/traj_planner.h"

namespace planner_test {

using namespace diz;

class RecordingDriver : public TCNCHardware {
public:
    int SendCommandToHardware(const TNMLCommand& nml) override {
        sent.push_back(nml);
        return result;
    }
    std::deque<TNMLCommand> sent; // long jobs grow it without copying it over
    int result = 0;
};

struct Axes9 {
    double x = 0, y = 0, z = 0, a = 0, b = 0, c = 0, u = 0, v = 0, w = 0;
};

inline EmcPose pose(const Axes9& p) {
    EmcPose e;
    e.tran = {p.x, p.y, p.z};
    e.a = p.a;
    e.b = p.b;
    e.c = p.c;
    e.u = p.u;
    e.v = p.v;
    e.w = p.w;
    return e;
}

// Builds numbered file-job commands the way the canonical layer does.
class Program {
public:
    double feed = 50;
    double accel = 500;

    TNMLCommand& line(const Axes9& to, int type = ctFileLine) {
        TNMLCommand& c = add(ncStraightMove, type);
        c.EndPos = pose(to);
        c.FeedMMSec = feed;
        c.AccMMSecSec = accel;
        c.AxisMask = 7;
        c.DeltaPos = pose(to);
        return c;
    }
    TNMLCommand& arc(const Axes9& to, PmCartesian center, PmCartesian normal = {0, 0, 1}, int turn = 0,
                     int type = ctFileArc) {
        TNMLCommand& c = add(ncArcMove, type);
        c.EndPos = pose(to);
        c.Center = center;
        c.Normal = normal;
        c.Turn = turn;
        c.FeedMMSec = feed;
        c.AccMMSecSec = accel;
        return c;
    }
    TNMLCommand& mode(int motionMode, double tol, double angle = 0) {
        TNMLCommand& c = add(ncMotionControlMode, ctPlannerMode);
        c.Planner.MotionMode = motionMode;
        c.Planner.tol = tol;
        c.Planner.angle = angle;
        return c;
    }
    TNMLCommand& nonMotion(int code) { return add(code, ctNonMotion); }

    std::vector<TNMLCommand> commands;

private:
    TNMLCommand& add(int code, int type) {
        TNMLCommand c;
        c.ComCode = code;
        c.CommandType = type;
        c.ID.NMLid = static_cast<int32_t>(commands.size()) + 1;
        c.ID.GCid = c.ID.NMLid;
        c.ID.ComOptions = coFileJob;
        commands.push_back(c);
        return commands.back();
    }
};

struct PlannerRig {
    RecordingDriver driver;
    TEMCTrajPlannerNew planner;

    explicit PlannerRig(double maxVelocity = 200) {
        planner.SetHardware(&driver);
        planner.SetMaxVelocity(maxVelocity);
    }
    void run(const Program& program) {
        for (const TNMLCommand& c : program.commands)
            planner.ProcessNMLCommand(c);
    }
    void runAndDrain(const Program& program) {
        run(program);
        planner.DrainBuffer();
    }
    std::vector<const TNMLCommand*> sentWithCode(int code) const {
        std::vector<const TNMLCommand*> out;
        for (const TNMLCommand& c : driver.sent)
            if (c.ComCode == code) out.push_back(&c);
        return out;
    }
};

} // namespace planner_test
