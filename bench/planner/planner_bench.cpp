// Plans and steps a long job of short zig-zag lines and arcs through the
// segment planner and reports how much faster than real time it runs.
//
//   planner_bench [segments]   (default 200000)

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <vector>

#include "diz/core/hardware.h"
#include "diz/core/nml_codes.h"
#include "diz/core/traj_planner.h"

using namespace diz;

// Every allocation of the process is counted, to show that stepping needs none.
static std::atomic<long long> gAllocations{0};

void* operator new(std::size_t size) {
    gAllocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

// Counts what arrives and keeps the last position, like a driver that encodes
// each record without storing the stream.
class CountingDriver : public TCNCHardware {
public:
    int SendCommandToHardware(const TNMLCommand& nml) override {
        if (nml.ComCode == ncPosition) {
            ++positions;
            last = nml.EndPos;
        } else {
            ++others;
        }
        return 0;
    }
    long long positions = 0;
    long long others = 0;
    EmcPose last;
};

// Segment i of the job: a 0.5 mm zig-zag step, every third one a half-circle
// bump of radius 0.25 mm, numbered like a file job.
TNMLCommand segment(int i, double& x, double& y) {
    TNMLCommand c;
    c.ID.NMLid = i + 1;
    c.ID.GCid = i + 1;
    c.ID.ComOptions = coFileJob;
    c.FeedMMSec = 40;
    c.AccMMSecSec = 800;
    if (i % 3 == 2) {
        c.ComCode = ncArcMove;
        c.CommandType = ctFileArc;
        c.Center = {x + 0.25, y, 0};
        c.Normal = {0, 0, (i % 2) ? 1.0 : -1.0};
        x += 0.5;
    } else {
        c.ComCode = ncStraightMove;
        c.CommandType = ctFileLine;
        c.AxisMask = 3;
        x += 0.5;
        y = (i % 2) ? 0.0 : 0.3;
    }
    c.EndPos.tran = {x, y, 0};
    return c;
}

} // namespace

int main(int argc, char** argv) {
    const int segments = argc > 1 ? std::atoi(argv[1]) : 200000;
    if (segments <= 0) {
        std::fprintf(stderr, "usage: planner_bench [segments]\n");
        return 2;
    }

    // Build the records first so only planning and stepping are timed.
    std::vector<TNMLCommand> job;
    job.reserve(static_cast<size_t>(segments));
    double x = 0, y = 0;
    for (int i = 0; i < segments; ++i)
        job.push_back(segment(i, x, y));

    CountingDriver driver;
    TEMCTrajPlannerNew planner;
    planner.SetHardware(&driver);
    planner.SetMaxVelocity(100);

    const long long allocationsBefore = gAllocations.load();
    const auto start = std::chrono::steady_clock::now();
    for (const TNMLCommand& c : job)
        planner.ProcessNMLCommand(c);
    planner.DrainBuffer();
    const auto stop = std::chrono::steady_clock::now();
    const long long allocations = gAllocations.load() - allocationsBefore;

    const double computing = std::chrono::duration<double>(stop - start).count();
    const double machine = static_cast<double>(driver.positions) * planner.TPCycleTime() * 1e-6;
    std::printf("segments          %d\n", segments);
    std::printf("cycles            %lld\n", driver.positions);
    std::printf("machine time      %.3f s\n", machine);
    std::printf("computing time    %.3f s\n", computing);
    std::printf("per cycle         %.1f ns\n", computing / static_cast<double>(driver.positions) * 1e9);
    std::printf("ratio             %.0fx real time\n", machine / computing);
    std::printf("allocations       %lld while planning and stepping\n", allocations);
    std::printf("end               %.4f %.4f\n", driver.last.tran.x, driver.last.tran.y);
    return planner.IsDone() && driver.last.tran.x == x && driver.last.tran.y == y ? 0 : 1;
}
