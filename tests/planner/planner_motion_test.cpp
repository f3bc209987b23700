/*
 * Runs jobs built with Program through PlannerRig and checks the ncPosition stream, taken as one
 * position per 1 ms cycle. Differences of consecutive positions give speed, and differences of
 * those give acceleration. These are checked against the job's feed, its acceleration and per-axis
 * limits, and PathModel measures how far each position strays from the programmed path.
 * Single-case tests probe straight joints, corners, tangent joints and arcs.
 * InvariantsOverWholeJobs runs every jobCases entry on a TBaseMechanicalDef machine built from
 * that case's limits.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>

#include "diz/core/machine_definition.h"
#include "planner_fixture.h"
#include "planner_paths.h"

using namespace planner_test;

namespace {

// Every speed and acceleration below is a finite difference over T, so the checks hold only while
// the planner emits exactly one position per cycle.
constexpr double T = 0.001; // one cycle, s
constexpr double pi = std::numbers::pi;

PmCartesian xyz(const EmcPose& p) {
    return p.tran;
}

// Travel along the path: xyz, or the rotary axes when xyz stands still.
double distance(const EmcPose& a, const EmcPose& b) {
    const double d = pmDistance(a.tran, b.tran);
    // xyz travel wins whenever it is nonzero; only a pure rotary step is measured on A, B and C in
    // degrees. From (0,0,0,A=0) to (0,0,0,A=5) it returns 5, and u, v and w are never counted.
    if (d > 0) return d;
    return pmDistance({a.a, a.b, a.c}, {b.a, b.b, b.c});
}

// Keeps the order of driver.sent and drops dwells and every other non-position record.
std::vector<EmcPose> positions(const PlannerRig& rig) {
    std::vector<EmcPose> out;
    for (const TNMLCommand& c : rig.driver.sent)
        if (c.ComCode == ncPosition) out.push_back(c.EndPos);
    return out;
}

// Per-axis limits of the machine a job runs on; axes not set follow the
// job's path acceleration and move freely.
struct AxisLimits {
    // axis is an index for EmcPose's operator[], in the same axX..AxisCount range as the loops
    // that read it.
    int axis;
    double velocity, acceleration;
};

struct JobCase {
    std::string name;
    std::function<void(Program&)> build;
    double tolerance = 0.1; // how far the xyz path may stray from the programmed one
    // Left empty, every axis gets 1000 mm/s and the job's own acceleration in
    // InvariantsOverWholeJobs.
    std::vector<AxisLimits> limits = {};
};

PmCartesian pt(double x, double y, double z = 0) {
    return {x, y, z};
}

// Each build fills a fresh Program, so the feed, acceleration and mode it sets hold only for that
// case.
std::vector<JobCase> jobCases() {
    std::vector<JobCase> cases;
    // Each line runs 2 mm in x and 3 mm up or down in y, so every joint reverses y.
    cases.push_back({"zig-zag", [](Program& p) {
                         for (int i = 1; i <= 40; ++i)
                             p.line({2.0 * i, (i % 2) * 3.0, 0});
                     }});
    cases.push_back({"tiny segments", [](Program& p) {
                         // At 30 mm/s one cycle covers 0.03 mm, so each 0.05 mm segment lasts
                         // under two cycles and blends must span several segments.
                         p.feed = 30;
                         for (int i = 1; i <= 300; ++i)
                             p.line({0.05 * i, 0.02 * std::sin(i * 0.7), 0.001 * i});
                     }});
    cases.push_back({"straight joints", [](Program& p) {
                         // All moves up to x = 40 lie on one line, so these joints need no
                         // slowing; the path then turns 90 degrees.
                         for (int i = 1; i <= 20; ++i)
                             p.line({0.1 * i, 0, 0});
                         p.line({20, 0, 0});
                         p.line({20.5, 0, 0}); // short, with long neighbours in line
                         p.line({40, 0, 0});
                         p.line({40, 1, 0});
                         p.line({40, 1.5, 0}); // short and last
                     }});
    cases.push_back({"reversals and rotary", [](Program& p) {
                         p.feed = 20;
                         // x jumps between 4 and 0 on every move, a full reversal, while A keeps
                         // rising by 5 degrees per move.
                         for (int i = 1; i <= 12; ++i)
                             p.line({(i % 2) * 4.0, 0, 0, 5.0 * i});
                     }});
    cases.push_back({"arcs and lines", [](Program& p) {
                         p.line({10, 0, 0});
                         p.arc({20, 0, 0}, pt(15, 0)); // half circle, clockwise side up
                         p.line({20, -10, 0});
                         p.arc({10, -10, 0}, pt(15, -10), {0, 0, -1});
                         p.arc({0, -10, 0}, pt(5, -10), {0, 0, 1});
                         p.line({0, 0, 0});
                     }});
    cases.push_back({"helix", [](Program& p) {
                         p.line({10, 0, 0});
                         // Start and end share x and y at radius 10 about the origin; only z and
                         // the nonzero Turn set the sweep.
                         p.arc({10, 0, -2}, pt(0, 0), {0, 0, 1}, 1);
                         p.line({10, 0, 5});
                     }});
    cases.push_back({"full circles", [](Program& p) {
                         p.feed = 40;
                         p.line({5, 0, 0});
                         // Both circles end where they start at (5,0,0); the second one, radius
                         // 2.5, runs the other way through the same point.
                         p.arc({5, 0, 0}, pt(0, 0));
                         p.arc({5, 0, 0}, pt(2.5, 0), {0, 0, -1});
                         p.line({5, 5, 0});
                     }});
    cases.push_back({"turns into a tangent line", [](Program& p) {
                         p.line({10, 0, 0});
                         // At (10,0,0) the radius lies along x, so the following +y line leaves
                         // the circle on its tangent.
                         p.arc({10, 0, 0}, pt(0, 0), {0, 0, 1}, 2);
                         p.line({10, 5, 0});
                     }});
    cases.push_back({"spirals", [](Program& p) {
                         p.line({10, 0, 0});
                         p.arc({-14, 0, 0}, pt(0, 0)); // out by 4 mm over half a turn
                         p.arc({6, 0, 0}, pt(0, 0));   // in by 8 mm
                         p.line({6, 5, 0});
                     }});
    cases.push_back({"small arcs", [](Program& p) {
                         // Thirty half circles of radius 0.2 with alternating normals; each ends
                         // moving in the direction the next starts, giving a chain of tangent
                         // S-bends.
                         for (int i = 0; i < 30; ++i) {
                             const double x = 0.4 * i;
                             p.arc({x + 0.4, 0, 0}, pt(x + 0.2, 0), {0, 0, (i % 2) ? 1.0 : -1.0});
                         }
                     }});
    cases.push_back({"exact stop", [](Program& p) {
                         // Mode 1, called exact stop by this case's name, with no tolerance.
                         p.mode(1, 0);
                         for (int i = 1; i <= 10; ++i)
                             p.line({3.0 * i, (i % 2) * 2.0, 0});
                         p.arc({30, 10, 0}, pt(30, 5));
                     }});
    cases.push_back({"tight tolerance, mixed items",
                     [](Program& p) {
                         // The dwells take NMLids of their own, so PathModel has gaps that
                         // deviation skips; the case tolerance of 0.01 matches the mode.
                         p.mode(2, 0.01);
                         for (int i = 1; i <= 10; ++i) {
                             p.line({3.0 * i, (i % 2) * 2.0, 0});
                             if (i % 4 == 0) p.nonMotion(ncDwell);
                         }
                     },
                     0.01});
    cases.push_back({"rotary reversals in straight x steps",
                     [](Program& p) {
                         // x advances 1 mm per move while A swings 2 degrees back and forth,
                         // limited to 30 deg/s and 100 deg/s².
                         p.line({1, 0, 0, 45});
                         for (int i = 2; i <= 30; ++i)
                             p.line({1.0 * i, 0, 0, (i % 2) ? 46.5 : 44.5});
                     },
                     0.1,
                     {{axA, 30, 100}}});
    cases.push_back(
        {"rotary and linear axes beside a path",
         [](Program& p) {
             p.feed = 30;
             for (int i = 1; i <= 16; ++i)
                 p.line({2.0 * i, (i % 3) * 0.5, 0, 0, 3.0 * (i % 2), 0, 0.2 * i, 0, (i % 4) * 1.5});
             p.arc({32, 4, 0, 0, 10, 0, 3, 0, 6}, pt(32, 2));
             // xyz stands still here, so distance() measures this move on A, B and C.
             p.line({32, 4, 0, 20, 10, 0, 3, 0, 6}); // rotary only
             p.line({30, 4, 0, 25, 0, 5, 3, 0, 6});
         },
         0.1,
         {{axB, 20, 80}, {axA, 40, 150}, {axC, 10, 50}, {axW, 5, 30}, {axU, 50, 400}}});
    cases.push_back({"fast arcs", [](Program& p) {
                         p.feed = 80;
                         p.line({10, 0, 0});
                         p.arc({10, 8, 0}, pt(10, 4));
                         p.arc({10, 0, 0}, pt(10, 4));
                         p.arc({20, 0, 0}, pt(15, 0), {0, 0, -1});
                         // A small circle of radius 1 with Turn 3, entered at 80 mm/s.
                         p.arc({20, 0, 0}, pt(19, 0), {0, 0, 1}, 3);
                         p.line({20, -10, 0});
                     }});
    cases.push_back({"circle in quarters, tangent joints", [](Program& p) {
                         // On a 5 mm radius, 150 mm/s would need 150² / 5 = 4500 mm/s² towards the
                         // centre, so the arcs rather than the feed set the speed.
                         p.feed = 150;
                         p.line({10, 0, 0});
                         for (int lap = 0; lap < 2; ++lap) {
                             p.arc({15, 5, 0}, pt(10, 5));
                             p.arc({10, 10, 0}, pt(10, 5));
                             p.arc({5, 5, 0}, pt(10, 5));
                             p.arc({10, 0, 0}, pt(10, 5));
                         }
                         p.arc({20, 0, 0}, pt(15, 0), {0, 0, -1}); // and an S-bend out
                         p.arc({30, 0, 0}, pt(25, 0), {0, 0, 1});
                     }});
    cases.push_back({"exact path square",
                     [](Program& p) {
                         // Mode 2 with tolerance 0, checked against 1e-6: two laps of a 20 mm
                         // square whose corners must be followed.
                         p.mode(2, 0);
                         for (int lap = 0; lap < 2; ++lap) {
                             p.line({20, 0, 0});
                             p.line({20, 20, 0});
                             p.line({0, 20, 0});
                             p.line({0, 0, 0});
                         }
                         p.line({10, 0, 0});
                         p.line({15, 0.01, 0}); // a slight bend is a corner too
                     },
                     1e-6});
    cases.push_back({"exact path through tangent arcs and rotary joints",
                     [](Program& p) {
                         p.mode(2, 0);
                         p.line({10, 0, 0});
                         p.arc({15, 5, 0}, pt(10, 5));              // tangent joints
                         p.arc({20, 10, 0}, pt(20, 5), {0, 0, -1}); // an S-bend
                         p.line({30, 10, 0});
                         p.arc({40, 10, 0}, pt(35, 10), {0, 0, -1}); // a corner into an arc
                         p.arc({50, 10, 0}, pt(45, 10), {0, 0, 1});  // and between arcs
                         p.line({50, 5, 0});
                         p.line({50, 0, 0, 5}); // A joins in
                         p.line({50, -5, 0, 5});
                         p.line({50, -5, -2, 5});
                         for (int i = 1; i <= 8; ++i) // a polygon of slight bends
                             p.line({50 + 2.0 * i, -5 + 0.002 * i * i, -2});
                     },
                     1e-6,
                     {{axA, 20, 60}}});
    // Mixed programs of lines, arcs and helices from 3 um to 30 mm, with
    // random feeds, accelerations and turns.
    for (unsigned seed = 1; seed <= 12; ++seed) {
        // seed is captured by value, so each call of build makes the same program. Seeds 3, 6, 9
        // and 12 switch to mode 2 with 0.05 and are held to that tolerance.
        cases.push_back({"random " + std::to_string(seed),
                         [seed](Program& p) {
                             std::mt19937 rng(seed);
                             std::uniform_real_distribution<double> u(-1, 1);
                             double x = 0, y = 0, z = 0;
                             p.feed = 10 + 60 * (u(rng) + 1) / 2;
                             p.accel = 100 + 900 * (u(rng) + 1) / 2;
                             if (seed % 3 == 0) p.mode(2, 0.05);
                             for (int i = 0; i < 60; ++i) {
                                 // 2u - 0.5 spans -2.5 to 1.5, so len runs from about 0.0032 mm to
                                 // 31.6 mm, evenly on a log scale.
                                 const double len = std::pow(10.0, 2 * u(rng) - 0.5);
                                 // With u uniform on (-1, 1) this holds 40% of the time: lines are
                                 // the minority and arcs the rest.
                                 if (u(rng) > 0.2) {
                                     x += len * u(rng);
                                     y += len * u(rng);
                                     z += 0.1 * len * u(rng);
                                     p.line({x, y, z});
                                 } else {
                                     // The centre is a random offset from the current point and r
                                     // is measured from it, so the end lies on the same radius. A
                                     // sweep in (-3, 3) rad picks the normal by its sign, and a
                                     // change in z makes a helix.
                                     const double cx = x + len * u(rng), cy = y + len * u(rng);
                                     const double r = std::hypot(x - cx, y - cy);
                                     const double ang = 3 * u(rng);
                                     const double a0 = std::atan2(y - cy, x - cx);
                                     x = cx + r * std::cos(a0 + ang);
                                     y = cy + r * std::sin(a0 + ang);
                                     z += 0.2 * u(rng);
                                     p.arc({x, y, z}, pt(cx, cy), {0, 0, ang > 0 ? 1.0 : -1.0}, 0);
                                 }
                             }
                         },
                         seed % 3 == 0 ? 0.05 : 0.1});
    }
    return cases;
}

} // namespace

// Two collinear lines at the default feed of 50 mm/s.
TEST(PlannerMotion, StraightContinuationBlendsAtTheRequestedVelocity) {
    PlannerRig rig;
    Program p;
    p.line({20, 0, 0});
    p.line({40, 0, 0});
    rig.runAndDrain(p);
    // Through the joint the velocity stays at the feed.
    bool sawJoint = false;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode != ncPosition) continue;
        if (std::fabs(c.EndPos.tran.x - 20) < 1.0) {
            sawJoint = true;
            EXPECT_NEAR(c.EndPos.vel, 50, 1e-6) << c.EndPos.tran.x;
        }
    }
    EXPECT_TRUE(sawJoint);
}

TEST(PlannerMotion, CornerBlendRespectsTheToleranceLimit) {
    PlannerRig rig;
    Program p;
    p.line({20, 0, 0});
    p.line({20, 20, 0});
    rig.runAndDrain(p);
    // The first line blends with halved acceleration; 90 degrees gives theta 45.
    const double a = 0.95 * 500 / 2;
    const double limit = 2 * std::sqrt(a * 0.1 / std::cos(pi / 4));
    int blendCycles = 0;
    double fastestInBlend = 0;
    for (const TNMLCommand& c : rig.driver.sent) {
        // Only points past x = 20 in neither axis count: the corner has been cut, so both axes are
        // moving together.
        if (c.ComCode != ncPosition || !(c.EndPos.tran.x < 20 && c.EndPos.tran.y > 0)) continue;
        ++blendCycles; // both axes move together: a blend, not a stop
        fastestInBlend = std::max(fastestInBlend, c.EndPos.vel);
    }
    EXPECT_GT(blendCycles, 10);
    EXPECT_LE(fastestInBlend, limit + 1e-9);
    // The lower bound shows the blend uses its allowance instead of nearly stopping.
    EXPECT_GT(fastestInBlend, limit / 2);
}

// Modes 2 and 3 run the same path: one straight joint at x = 10, a right angle at (20,0) and a
// tangent arc joint at (20,10).
TEST(PlannerMotion, ExactPathStopsAtCornersAndRunsThroughTangentJoints) {
    struct Case {
        const char* name;
        int mode;
        double tolerance;
        bool cornerStops;
    } cases[] = {
        {"exact path", 2, 0, true},
        {"continuous without a tolerance", 3, 0, false},
        {"continuous with a tolerance", 3, 0.1, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        PlannerRig rig;
        Program p;
        p.mode(k.mode, k.tolerance);
        p.line({10, 0, 0});
        p.line({20, 0, 0});                         // straight on
        p.line({20, 10, 0});                        // a right angle
        p.arc({25, 15, 0}, pt(25, 10), {0, 0, -1}); // a tangent arc
        rig.runAndDrain(p);
        // 1e9 starts each minimum high enough that the first position within its window replaces
        // it.
        double slowestAtStraightJoint = 1e9, slowestAtCorner = 1e9, slowestAtTangent = 1e9;
        for (const TNMLCommand& c : rig.driver.sent) {
            if (c.ComCode != ncPosition) continue;
            const PmCartesian& at = c.EndPos.tran;
            // A 0.5 mm window on x alone is enough, since the path only passes x = 10 once, at y =
            // 0.
            if (std::fabs(at.x - 10) < 0.5)
                slowestAtStraightJoint = std::min(slowestAtStraightJoint, c.EndPos.vel);
            if (pmDistance(at, pt(20, 0)) < 0.5) slowestAtCorner = std::min(slowestAtCorner, c.EndPos.vel);
            if (pmDistance(at, pt(20, 10)) < 0.2) slowestAtTangent = std::min(slowestAtTangent, c.EndPos.vel);
        }
        EXPECT_GT(slowestAtStraightJoint, 45);
        EXPECT_GT(slowestAtTangent, 10);
        // An exact path turns a corner all but standing.
        if (k.cornerStops)
            EXPECT_LT(slowestAtCorner, 0.1);
        else
            EXPECT_GT(slowestAtCorner, 1);
    }
}

TEST(PlannerMotion, ArcSpeedAndAccelerationStayWithinTheLimit) {
    PlannerRig rig;
    Program p;
    p.feed = 100;
    // At the default normal and Turn 0, this is the lower half circle from (0,0) to (2,0) about
    // (1,0).
    p.arc({2, 0, 0}, pt(1, 0)); // half circle of radius 1
    rig.runAndDrain(p);
    // sqrt(0.95 * 500 * 1) ≈ 21.79 mm/s, well below the 100 mm/s feed.
    const double cap = std::sqrt(0.95 * 500 * 1.0);
    // The pull towards the centre and the speed change along the arc add up
    // to the whole acceleration, which stays within the limit.
    PmCartesian last{}, lastVelocity{};
    double worstAccel = 0;
    for (const TNMLCommand& c : rig.driver.sent) {
        if (c.ComCode != ncPosition) continue;
        EXPECT_LE(c.EndPos.vel, cap + 1e-9);
        // last and lastVelocity start at zero, so the first cycle's change is measured from rest
        // at the origin.
        const PmCartesian velocity = pmScale(pmSub(c.EndPos.tran, last), 1 / T);
        worstAccel = std::max(worstAccel, pmDistance(velocity, lastVelocity) / T);
        last = c.EndPos.tran;
        lastVelocity = velocity;
    }
    EXPECT_LE(worstAccel, 500 + 1e-6);
    // 0.9 * 0.95 * 500 = 427.5 mm/s², so the arc must run close to its limit.
    EXPECT_GT(worstAccel, 0.9 * 0.95 * 500); // but uses it
}

TEST(PlannerMotion, InvariantsOverWholeJobs) {
    for (const JobCase& job : jobCases()) {
        SCOPED_TRACE(job.name);
        Program p;
        job.build(p);
        // Every axis may follow the path at its own pace unless the job
        // limits it.
        double axisVelocity[AxisCount], axisAccel[AxisCount];
        TBaseMechanicalDef machine;
        // For axes a job does not limit, velocity is 1000 and acceleration is the program's own,
        // so only the path limits bind. Where limits names an axis twice, the last entry wins.
        machine.SetMaxVelocityMMSec(200);
        for (int axis = axX; axis < AxisCount; ++axis) {
            axisVelocity[axis] = 1000;
            axisAccel[axis] = p.accel;
            for (const AxisLimits& l : job.limits)
                if (l.axis == axis) axisVelocity[axis] = l.velocity, axisAccel[axis] = l.acceleration;
            machine.Axis(axis).SetMaxVelMMSec(axisVelocity[axis]);
            machine.Axis(axis).SetMaxAccel(axisAccel[axis]);
        }
        PlannerRig rig;
        // This gives the same 200 mm/s that the rig's constructor set, plus the per-axis limits.
        rig.planner.SetupFromMachDef(machine);
        rig.runAndDrain(p);
        ASSERT_TRUE(rig.planner.IsDone());
        ASSERT_EQ(rig.planner.QueueLength(), 0);

        const std::vector<EmcPose> pos = positions(rig);
        ASSERT_GT(pos.size(), 10u);
        // The last line or arc gives the final target; with none, the last command's EndPos is
        // used.
        const EmcPose& target = [&]() -> const EmcPose& {
            for (auto it = p.commands.rbegin(); it != p.commands.rend(); ++it)
                if (it->CommandType == ctFileLine || it->CommandType == ctFileArc) return it->EndPos;
            return p.commands.back().EndPos;
        }();
        // EXPECT_EQ rather than a tolerance: the last position must equal the programmed end
        // exactly on every axis.
        for (int axis = axX; axis < AxisCount; ++axis)
            EXPECT_EQ(pos.back()[axis], target[axis]) << "axis " << axis;

        // With feed 50 and MaxVelocity 200, maxStep is min(50, 190) * 0.001 = 0.05 mm per cycle.
        const double maxStep = std::min(p.feed, 0.95 * rig.planner.MaxVelocity()) * T;
        // At 500 mm/s², speed may change by at most 0.5 mm/s from one cycle to the next.
        const double maxSpeedChange = p.accel * T;
        const PathModel path(p);
        double worstStep = 0, worstChange = 0, worstTurn = 0, worstDeviation = 0;
        double worstAxisVelocity[AxisCount] = {}, worstAxisAccel[AxisCount] = {};
        double lastSpeed = 0;
        bool lastAlongXyz = true;
        EmcPose last, lastVelocity; // jobs start at the origin, at rest
        for (const TNMLCommand& c : rig.driver.sent) {
            if (c.ComCode != ncPosition) continue;
            const double step = distance(c.EndPos, last);
            const double speed = step / T;
            // This is false exactly when distance() fell back to rotary degrees for this step.
            const bool alongXyz = pmDistance(c.EndPos.tran, last.tran) > 0;
            worstStep = std::max(worstStep, step / maxStep);
            // Speeds in mm and in degrees do not compare where a blend hands
            // over between an xyz move and a rotary one.
            if (alongXyz == lastAlongXyz)
                worstChange = std::max(worstChange, std::fabs(speed - lastSpeed) / maxSpeedChange);
            lastAlongXyz = alongXyz;
            EmcPose velocity;
            // Per axis in its own units, velocity is checked against the axis limit and its change
            // against acceleration * T.
            for (int axis = axX; axis < AxisCount; ++axis) {
                velocity[axis] = (c.EndPos[axis] - last[axis]) / T;
                const double change = std::fabs(velocity[axis] - lastVelocity[axis]);
                worstAxisVelocity[axis] =
                    std::max(worstAxisVelocity[axis], std::fabs(velocity[axis]) / axisVelocity[axis]);
                worstAxisAccel[axis] = std::max(worstAxisAccel[axis], change / (axisAccel[axis] * T));
            }
            // Along and across the path together: the whole xyz acceleration.
            worstTurn = std::max(worstTurn, pmDistance(velocity.tran, lastVelocity.tran) / maxSpeedChange);
            // Positions carry the NMLid of the executing move, and deviation tries the moves with
            // NMLids from two before to two after it.
            const double dev = path.deviation(xyz(c.EndPos), c.ID.NMLid);
            worstDeviation = std::max(worstDeviation, dev);
            last = c.EndPos;
            lastVelocity = velocity;
            lastSpeed = speed;
        }
        EXPECT_LE(worstStep, 1.0 + 1e-9);
        EXPECT_LE(worstChange, 1.0 + 1e-6);
        EXPECT_LE(worstTurn, 1.0 + 1e-6);
        EXPECT_LE(worstDeviation, job.tolerance + 1e-6);
        for (int axis = axX; axis < AxisCount; ++axis) {
            EXPECT_LE(worstAxisVelocity[axis], 1.0 + 1e-9) << "axis " << axis;
            EXPECT_LE(worstAxisAccel[axis], 1.0 + 1e-6) << "axis " << axis;
        }

        // Blending may round xyz corners within the tolerance, but every
        // other axis passes through the end of each move it makes: a turn
        // of a rotary axis is never cut short.
        std::vector<std::vector<size_t>> cyclesOf(p.commands.size() + 2);
        // Slot 0 is the origin, so every position at index i has a predecessor at i - 1. cyclesOf
        // maps an NMLid to the stream indices of its positions, and the two extra slots keep the
        // id + 1 lookup in range for the last command.
        std::vector<EmcPose> stream(1); // from the origin
        for (const TNMLCommand& c : rig.driver.sent) {
            if (c.ComCode != ncPosition) continue;
            cyclesOf[static_cast<size_t>(c.ID.NMLid)].push_back(stream.size());
            stream.push_back(c.EndPos);
        }
        EmcPose at; // where each move starts
        for (const TNMLCommand& move : p.commands) {
            if (move.CommandType != ctFileLine && move.CommandType != ctFileArc) continue;
            const size_t id = static_cast<size_t>(move.ID.NMLid);
            // Every axis from A on, covering u, v and w as well as the rotary ones.
            for (int axis = axA; axis < AxisCount; ++axis) {
                const double end = move.EndPos[axis];
                if (end == at[axis]) continue;
                bool reached = false;
                // A blend may cross a move's endpoint while the neighbouring move executes, so
                // cycles of moves id - 1 to id + 1 are searched. A crossing counts when the
                // endpoint lies between two consecutive positions, within 1e-9. For example, A
                // going 46.3 then 46.6 reaches 46.5.
                for (size_t near = id - 1; near <= id + 1 && !reached; ++near)
                    for (size_t i : cyclesOf[near]) {
                        const double lo = std::min(stream[i - 1][axis], stream[i][axis]);
                        const double hi = std::max(stream[i - 1][axis], stream[i][axis]);
                        if (lo <= end + 1e-9 && hi >= end - 1e-9) reached = true;
                    }
                EXPECT_TRUE(reached) << "move " << id << " axis " << axis << " to " << end;
            }
            // Only lines and arcs advance at, matching PathModel, so dwells between moves do not
            // reset the start.
            at = move.EndPos;
        }
    }
}
