// The worker thread of the threaded block and tool-change exports beside the
// exports that must not wait for it. E-stop, stop, status and tool reads run
// while a job is under way; moves asked for by the host are refused meanwhile.
// Run under ThreadSanitizer, the free-running case also checks that none of
// them touches what the worker is using without a lock.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "diz.h"
#include "diz/api/canonical_port.h"
#include "diz/api/cnc_system.h"
#include "diz/api/interpreter_port.h"
#include "diz/core/controller_driver.h"
#include "diz/core/nml_codes.h"
#include "diz/core/nml_post_processor.h"

#include "../diz_frame/temp_dir.h"

namespace {

using namespace diz;
using namespace std::chrono_literals;

// A canonical layer whose traverses issued by a worker can be held before
// they start, outside the layer's lock, until the test releases them.
class TParkingLayer : public TNMLInterface {
public:
    // Traverses from any thread other than the one that built the layer go through Arrive first,
    // so blocks run by the test thread itself never park. The base call comes only after Arrive
    // has returned and let go of fLock, so a parked worker holds no lock of this layer's own.
    int32_t STRAIGHT_TRAVERSE(double X, double Y, double Z, double A, double B, double C, double U, double V,
                              double W, const TNMLid& ID) override {
        if (std::this_thread::get_id() != fHost) Arrive();
        return TNMLInterface::STRAIGHT_TRAVERSE(X, Y, Z, A, B, C, U, V, W, ID);
    }

    // The next worker traverse waits until Release.
    void HoldNext() {
        std::lock_guard<std::mutex> lock(fLock);
        fHolding = true;
    }
    // Returns false if no worker traverse has parked within 10 s. The predicate reads fHeld, which
    // Arrive sets only while HoldNext is in force.
    bool WaitUntilHeld() {
        std::unique_lock<std::mutex> lock(fLock);
        return fChanged.wait_for(lock, 10s, [this] { return fHeld; });
    }
    // Wakes a parked Arrive, and later traverses pass straight through. TearDown calls this even
    // when nothing is held.
    void Release() {
        std::lock_guard<std::mutex> lock(fLock);
        fHolding = false;
        fChanged.notify_all();
    }
    // Counts every worker traverse, held or not, so tests can tell how far a block or script got
    // before it ended.
    int WorkerTraverses() const {
        std::lock_guard<std::mutex> lock(fLock);
        return fWorkerTraverses;
    }

private:
    // Counts the traverse, marks it held if HoldNext is in force, and wakes WaitUntilHeld. It then
    // waits for Release; when nothing is held the predicate is already true and it goes on at
    // once. fHeld is cleared afterwards, so a later WaitUntilHeld waits for a new hold and not
    // this one.
    void Arrive() {
        std::unique_lock<std::mutex> lock(fLock);
        ++fWorkerTraverses;
        fHeld = fHolding;
        fChanged.notify_all();
        fChanged.wait(lock, [this] { return !fHolding; });
        fHeld = false;
    }

    // Taken when the layer is constructed, which happens in SetUp on the test thread.
    const std::thread::id fHost = std::this_thread::get_id();
    mutable std::mutex fLock;
    std::condition_variable fChanged;
    bool fHolding = false;
    bool fHeld = false;
    int fWorkerTraverses = 0;
};

// Marks a SetCurrentPosition call among the recorded command codes.
constexpr int kPositionSet = -1;

// Records the command codes it receives and the position syncs.
class TRecordingPostProcessor : public TNMLPostProcessor {
public:
    // The base class handles the command first; the code is then recorded under the lock, and 0 is
    // returned whatever the base call did.
    int32_t ProcessNMLCommand(const TNMLCommand& NML) override {
        TNMLPostProcessor::ProcessNMLCommand(NML);
        std::lock_guard<std::mutex> lock(fLock);
        fEvents.push_back(NML.ComCode);
        return 0;
    }
    // Records each position sync in order with the commands, so a test can check that the sync
    // came after the stop or e-stop.
    void SetCurrentPosition(const EmcPose&) override {
        std::lock_guard<std::mutex> lock(fLock);
        fEvents.push_back(kPositionSet);
    }
    // Returns a copy taken under the lock, because the worker may still be appending while the
    // test reads.
    std::vector<int> Events() const {
        std::lock_guard<std::mutex> lock(fLock);
        return fEvents;
    }

private:
    mutable std::mutex fLock;
    std::vector<int> fEvents;
};

// Opens without any hardware and counts step-position syncs. Syncs is atomic because the worker
// increments it while the test thread reads it.
class TSimController : public TControllerDriver {
public:
    int Connect(int, int) override {
        fView.IsOpen = true;
        return 0;
    }
    void SetID(int kind) override { fKind = kind; }
    int ID() const override { return fKind; }
    TControllerStatusView StatusView() const override { return fView; }
    void SetCurrentFractionalStepPositionInSteps(const std::array<int32_t, 9>&) override { ++Syncs; }
    void SendRawCommandDirect(const uint8_t (&)[64]) override {}

    std::atomic<int> Syncs{0};

private:
    TControllerStatusView fView;
    int fKind = 0;
};

// Runs call on another thread; a call that is still waiting after 10 s
// (for the held worker) fails the test, and the worker is let go.
int32_t WithoutWaiting(TParkingLayer& layer, const std::function<int32_t()>& call) {
    // std::launch::async runs call on a new thread. On a timeout, Release lets the held worker go
    // on so the call can finish, and get() then blocks until it has.
    auto result = std::async(std::launch::async, call);
    if (result.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the call waited for the worker";
        layer.Release();
    }
    return result.get();
}

int Count(const std::vector<int>& events, int code) {
    return static_cast<int>(std::count(events.begin(), events.end(), code));
}

class WorkerThreads : public ::testing::Test {
protected:
    // The two factories store raw pointers when the system builds the controller and the planner.
    // The ASSERT_NE checks confirm that DIZConnectToHardware and DIZSetTrajectoryPlanner actually
    // called them. ReplaceCNCSystemForTests makes this system the one the DIZ exports use.
    void SetUp() override {
        TSystemParts parts;
        auto layer = std::make_unique<TParkingLayer>();
        fLayer = layer.get();
        parts.Canonical = std::make_unique<TCanonicalLayerPort>(std::move(layer));
        parts.ToolLibrary = std::make_unique<TToolLibraryEnginePort>();
        parts.Interpreter =
            std::make_unique<TInterpreterEnginePort>(parts.Canonical->Layer(), parts.ToolLibrary->Library());
        auto system = std::make_unique<TCNCSystem>(std::move(parts));
        system->SetControllerFactory([this](int) {
            auto controller = std::make_unique<TSimController>();
            fController = controller.get();
            return controller;
        });
        system->SetPlannerFactory([this] {
            auto post = std::make_unique<TRecordingPostProcessor>();
            fPost = post.get();
            return post;
        });
        ReplaceCNCSystemForTests(std::move(system));
        ASSERT_EQ(DIZConnectToHardware(2, 0), 0);
        ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
        ASSERT_NE(fController, nullptr);
        ASSERT_NE(fPost, nullptr);
    }
    void TearDown() override {
        // Releases first, so a worker still parked by a failed test can run on before its system
        // is replaced.
        fLayer->Release();
        ReplaceCNCSystemForTests(nullptr);
    }

    // Three traverses in one threaded block, the first held.
    void StartHeldBlock() {
        // The repeat is opened and its body given on the test thread. Only endrepeat goes to the
        // worker, which runs the three traverses. HoldNext must come before the threaded call, or
        // the first traverse could pass before the hold is set.
        ASSERT_EQ(DIZProcessBlock(u"O1 repeat [3]", 1, 1), 0);
        ASSERT_EQ(DIZProcessBlock(u"G91 G0 X1", 1, 2), 0);
        fLayer->HoldNext();
        ASSERT_EQ(DIZProcessBlockThreaded(u"O1 endrepeat", 1, 3), 0);
        ASSERT_TRUE(fLayer->WaitUntilHeld());
    }

    // Tool 3 on spindle 1, picked up by a three-traverse script.
    void LoadToolChange() {
        // Writes a pickup script of three G0 lines for spindle 1 and a place script. G10 L1 P3 Z-2
        // then gives tool 3 a Z offset of -2, which the tool-change test reads back while the
        // script is parked.
        const std::string path =
            fTemp
                .file("tools.ini", "[TOOLING]\n[TOOLPICKUPSPINDLE1]\nG0 X1\nG0 X2\nG0 X3\n"
                                   "[TOOLPLACESPINDLE1]\nG0 X0\n")
                .string();
        ASSERT_EQ(DIZToolLibrarySetMaxTools(5, 1), 0);
        // Widens the path one char at a time.
        const std::u16string name(path.begin(), path.end());
        ASSERT_EQ(DIZToolLibraryLoad(name.c_str()), 0);
        ASSERT_EQ(DIZProcessBlock(u"G10 L1 P3 Z-2", 1, 1), 0);
    }

    // While the worker is held, call sends code at once and leaves the sync to
    // the worker, which does it when the block has ended: the repeated body
    // stops before its next line.
    void InterruptHeldBlock(int32_t (*call)(), int code) {
        StartHeldBlock();
        // Read before the call, so the checks below can show that the call itself made no sync and
        // the worker made exactly one.
        const int syncs = fController->Syncs;
        EXPECT_EQ(WithoutWaiting(*fLayer, call), 0);
        EXPECT_EQ(Count(fPost->Events(), code), 1);
        EXPECT_EQ(fController->Syncs, syncs);

        fLayer->Release();
        WaitForJob();
        // Only the held traverse ran: after the stop or e-stop the body ends before its next line,
        // so one of the three traverses instead of three.
        EXPECT_EQ(fLayer->WorkerTraverses(), 1);
        EXPECT_EQ(fController->Syncs, syncs + 1);
        const std::vector<int> events = fPost->Events();
        ASSERT_FALSE(events.empty());
        // The sync is the last event, so it came after the code that call sent.
        EXPECT_EQ(events.back(), kPositionSet);
        TInterpStatusStructure interp{};
        EXPECT_EQ(DIZGetInterpreterStatus(&interp), 0);
        EXPECT_EQ(interp.IsBusy, 0);
    }

    // Waits for the job: parameter reads wait for the worker.
    void WaitForJob() {
        double value = 0;
        ASSERT_EQ(DIZGetParameter(1, &value), 0);
    }

    diz::test::TempDir fTemp;
    TParkingLayer* fLayer = nullptr;
    TSimController* fController = nullptr;
    TRecordingPostProcessor* fPost = nullptr;
};

TEST_F(WorkerThreads, ReadsAndRefusedMovesDoNotWaitForTheWorker) {
    StartHeldBlock();
    // Counted while the worker is parked, before any refused call, so the final count can show
    // that only the block's three traverses were added.
    const int movesBefore = Count(fPost->Events(), ncStraightMove);
    const double position[9] = {};
    const int32_t steps[9] = {};
    const std::vector<std::pair<const char*, std::function<int32_t()>>> refused = {
        {"jog", [] { return DIZJog(10, 1, 1); }},
        {"masked move", [&] { return DIZStartLinearMaskedMove(10, position, 1, 0, 1); }},
        {"masked move mm", [&] { return DIZStartLinearMaskedMoveAbsMM(10, position, 1, 0, 1); }},
        {"masked move steps", [&] { return DIZStartLinearMaskedMoveSteps(100, 100, steps, 1, 0, 1); }},
        {"rapid move", [] { return DIZRapidMove(1, 0, 0, 0, 0, 0, 1); }},
        {"set coordinates", [] { return DIZSetAxisCoordinates(1, 0, 0, 0, 0, 0, 1, 1); }},
        {"set coordinates mm", [] { return DIZSetAxisCoordinatesMM(1, 0, 0, 0, 0, 0, 1, 1); }},
        {"set coordinates uvw", [] { return DIZSetAxisCoordinatesUVW(1, 0, 0, 64, 1); }},
        {"set coordinates steps", [] { return DIZSetAxisCoordinatesSteps(1, 0, 0, 0, 0, 0, 1, 1); }},
    };
    // Each host move must return DIZ_RESULT_NOT_IN_POSITION without waiting while the job holds
    // the machine.
    for (const auto& [name, call] : refused)
        EXPECT_EQ(WithoutWaiting(*fLayer, call), DIZ_RESULT_NOT_IN_POSITION) << name;

    TInterpStatusStructure interp{};
    EXPECT_EQ(WithoutWaiting(*fLayer, [&] { return DIZGetInterpreterStatus(&interp); }), 0);
    EXPECT_EQ(interp.IsBusy, 1);
    THardwareStatusStructure hardware{};
    EXPECT_EQ(WithoutWaiting(*fLayer, [&] { return DIZGetHardwareStatus(&hardware); }), 0);
    TCNCTool tool{};
    EXPECT_EQ(WithoutWaiting(*fLayer, [&] { return DIZToolLibraryGetToolMM(0, &tool); }), 0);
    TCNCTool* tools = nullptr;
    int32_t count = 0, used = 0;
    EXPECT_EQ(WithoutWaiting(*fLayer, [&] { return DIZToolLibraryGetToolLibrary(&tools, &count, &used); }),
              0);
    // The library array comes back allocated for the caller to free with std::free.
    std::free(tools);

    fLayer->Release();
    WaitForJob();
    EXPECT_EQ(fLayer->WorkerTraverses(), 3);
    // 3 traverses give 3 straight moves above movesBefore, so none of the refused calls sent a
    // move.
    EXPECT_EQ(Count(fPost->Events(), ncStraightMove), movesBefore + 3) << "only the block moved";
}

TEST_F(WorkerThreads, EstopGoesOutBesideTheWorkerWhichSyncsWhenItEnds) {
    InterruptHeldBlock(DIZEstop, ncEstop);
    // The e-stop stays latched after the job ends, so host moves are refused with
    // DIZ_RESULT_ESTOP_LATCHED.
    EXPECT_EQ(DIZJog(10, 1, 1), DIZ_RESULT_ESTOP_LATCHED);
}

TEST_F(WorkerThreads, StopGoesOutBesideTheWorkerWhichSyncsWhenItEnds) {
    InterruptHeldBlock(DIZStopMotion, ncStopMotion);
}

TEST_F(WorkerThreads, EstopEndsAToolChangeScriptAtTheNextLine) {
    LoadToolChange();
    fLayer->HoldNext();
    // Runs the pickup script on the worker, and its first line G0 X1 parks.
    ASSERT_EQ(DIZChangeTool(3, 1), 0);
    ASSERT_TRUE(fLayer->WaitUntilHeld());
    TCNCTool tool{};
    EXPECT_EQ(WithoutWaiting(*fLayer, [&] { return DIZToolLibraryGetToolMM(3, &tool); }), 0);
    const double z = tool.ZOffset;
    EXPECT_EQ(z, -2);
    EXPECT_EQ(WithoutWaiting(*fLayer, DIZEstop), 0);
    fLayer->Release();
    WaitForJob();
    EXPECT_EQ(fLayer->WorkerTraverses(), 1) << "the script stops before its second line";
    // Ordinary blocks are refused too while the e-stop stays latched.
    EXPECT_EQ(DIZProcessBlock(u"G0 X1", 1, 1), DIZ_RESULT_ESTOP_LATCHED);
}

TEST_F(WorkerThreads, HostCallsBesideFreeRunningJobs) {
    LoadToolChange();
    // 300 rounds of small relative moves keep the job running while the host thread loops.
    ASSERT_EQ(DIZProcessBlock(u"O1 repeat [300]", 1, 2), 0);
    ASSERT_EQ(DIZProcessBlock(u"G91 G0 X0.01 Y0.01", 1, 3), 0);
    // The host starts once the job is under way: its stop syncs the
    // interpreter, which would drop a repeat still being defined.
    fLayer->HoldNext();
    ASSERT_EQ(DIZProcessBlockThreaded(u"O1 endrepeat", 1, 4), 0);
    ASSERT_TRUE(fLayer->WaitUntilHeld());

    std::atomic<int> rounds{0};
    // Calls every export in the loop, in turn, beside the worker. Jogs and moves may be accepted,
    // refused as busy or refused as latched, depending on when they land.
    std::jthread host([&](std::stop_token stop) {
        const double position[9] = {};
        while (!stop.stop_requested()) {
            THardwareStatusStructure hardware{};
            EXPECT_EQ(DIZGetHardwareStatus(&hardware), 0);
            TInterpStatusStructure interp{};
            EXPECT_EQ(DIZGetInterpreterStatus(&interp), 0);
            DIZLastGCodeErrorString();
            const int32_t jog = DIZJog(10, 1, 1);
            EXPECT_TRUE(jog == 0 || jog == DIZ_RESULT_NOT_IN_POSITION || jog == DIZ_RESULT_ESTOP_LATCHED)
                << jog;
            const int32_t move = DIZStartLinearMaskedMoveAbsMM(10, position, 3, 1, 1);
            EXPECT_TRUE(move == 0 || move == DIZ_RESULT_NOT_IN_POSITION || move == DIZ_RESULT_ESTOP_LATCHED)
                << move;
            EXPECT_EQ(DIZStopMotion(), 0);
            TCNCTool tool{};
            EXPECT_EQ(DIZToolLibraryGetToolMM(3, &tool), 0);
            TCNCTool* tools = nullptr;
            int32_t count = 0, used = 0;
            EXPECT_EQ(DIZToolLibraryGetToolLibrary(&tools, &count, &used), 0);
            std::free(tools);
            TNMLCommandRecord last{};
            EXPECT_EQ(DIZGetLastNMLCommand(&last), 0);
            ++rounds;
        }
    });
    // Each job is let go once the host has run beside it, then both run free.
    auto releaseBesideHost = [&] {
        // Waiting for two more rounds makes sure one whole round ran after the snapshot, while the
        // worker was parked. With seen = 5, round 6 may have begun before the snapshot, but round
        // 7 began after it.
        const int seen = rounds;
        while (rounds < seen + 2)
            std::this_thread::yield();
        fLayer->Release();
    };
    releaseBesideHost();
    // Ends the repeat early; its 300 rounds do not all run.
    EXPECT_EQ(DIZEstop(), 0);
    WaitForJob();
    // Clears the latch, or DIZChangeTool below would be refused.
    ASSERT_EQ(DIZResetEstopPin(1), 0);

    fLayer->HoldNext();
    ASSERT_EQ(DIZChangeTool(3, 1), 0);
    ASSERT_TRUE(fLayer->WaitUntilHeld());
    releaseBesideHost();
    WaitForJob();
    host.request_stop();
    host.join();
    EXPECT_EQ(Count(fPost->Events(), ncEstop), 1);
}

} // namespace
