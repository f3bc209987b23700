// The programmed path of a job, evaluated independently of the planner's
// stepping, to measure how far a position stream strays from it.
#pragma once

#include <algorithm>
#include <vector>

#include "planner_fixture.h"

namespace planner_test {

inline double distanceToSegment(const PmCartesian& p, const PmCartesian& a, const PmCartesian& b) {
    const PmCartesian ab = pmSub(b, a);
    const double len2 = pmDot(ab, ab);
    const double t = len2 > 0 ? std::clamp(pmDot(pmSub(p, a), ab) / len2, 0.0, 1.0) : 0.0;
    return pmDistance(p, pmAdd(a, pmScale(ab, t)));
}

// The programmed xyz path of one move: a straight line or a circle, helix or
// spiral evaluated independently of the planner's stepping.
struct Move {
    bool isArc = false;
    PmCartesian from, to;
    PmCircle circle;
    std::vector<PmCartesian> samples; // along an arc, every 0.2 mm or finer
    double step = 0;                  // angle between samples

    PmCartesian at(double phi) const {
        PmPose p;
        pmCirclePointAt(circle, phi, &p);
        return p.tran;
    }
    void sample() {
        const int n = std::max(32, static_cast<int>(circle.angle * circle.radius / 0.2));
        step = circle.angle / n;
        for (int i = 0; i <= n; ++i)
            samples.push_back(at(step * i));
    }
    double distance(const PmCartesian& p) const {
        if (!isArc) return distanceToSegment(p, from, to);
        // The nearest sample finds the stretch, a ternary search refines it.
        size_t bestI = 0;
        double best = 1e300;
        for (size_t i = 0; i < samples.size(); ++i) {
            const double d = pmDistance(p, samples[i]);
            if (d < best) best = d, bestI = i;
        }
        double lo = std::max(0.0, step * (static_cast<double>(bestI) - 1));
        double hi = std::min(circle.angle, step * (static_cast<double>(bestI) + 1));
        for (int k = 0; k < 40; ++k) {
            const double m1 = lo + (hi - lo) / 3, m2 = hi - (hi - lo) / 3;
            if (pmDistance(p, at(m1)) < pmDistance(p, at(m2)))
                hi = m2;
            else
                lo = m1;
        }
        return std::min(best, pmDistance(p, at((lo + hi) / 2)));
    }
};

struct PathModel {
    std::vector<Move> moves; // index = NMLid - 1; no moves for other commands
    std::vector<bool> isMove;

    explicit PathModel(const Program& program) {
        PmCartesian at{};
        for (const TNMLCommand& c : program.commands) {
            Move m;
            const bool moving = c.CommandType == ctFileLine || c.CommandType == ctFileArc;
            if (moving) {
                m.from = at;
                m.to = c.EndPos.tran;
                m.isArc = c.CommandType == ctFileArc;
                if (m.isArc) {
                    PmPose s, e;
                    s.tran = m.from;
                    e.tran = m.to;
                    pmCircleSetup(&m.circle, s, e, c.Center, c.Normal, c.Turn);
                    m.sample();
                }
                at = c.EndPos.tran;
            }
            moves.push_back(m);
            isMove.push_back(moving);
        }
    }
    // Distance from p to the moves near the executing one.
    double deviation(const PmCartesian& p, int id) const {
        double best = 1e300;
        for (int m = std::max(0, id - 3); m < std::min<int>(moves.size(), id + 2); ++m)
            if (isMove[m]) best = std::min(best, moves[m].distance(p));
        return best;
    }
};

} // namespace planner_test
