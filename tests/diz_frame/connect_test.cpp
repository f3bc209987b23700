// Connecting, replacing the driver, and the operations that go to it.
#include <cstring>

#include "diz.h"
#include "export_fixture.h"

using namespace diz;
using namespace diz::test;

namespace {

// Starts every test with the recorded system already installed behind the exports, so the DIZ
// calls reach rec's doubles instead of reporting code 1.
class Connect : public ExportTest {
protected:
    void SetUp() override {
        // The base SetUp clears the global system, so it must run before Install; in the other
        // order the freshly installed system would be dropped.
        ExportTest::SetUp();
        Install();
    }
};

// None of these kinds is one of the known 2, 3, 5 and 6; each is refused with 6 (Out of Range) and
// no controller is created, so the abstract driver stays.
TEST_F(Connect, UnknownKindIsRefusedAndKeepsTheAbstractDriver) {
    for (int kind : {0, 1, 4, 7, -3}) {
        EXPECT_EQ(DIZConnectToHardware(kind, 0), 6) << kind;
        EXPECT_EQ(system->Controller(), nullptr);
    }
    // Zeroing first means a 6 in ErrorNumber can only come from the stored result of the last
    // refused connect.
    THardwareStatusStructure status;
    std::memset(&status, 0, sizeof status);
    ASSERT_EQ(DIZGetHardwareStatus(&status), 0);
    EXPECT_EQ(status.ErrorNumber, 6);
}

// Each kind carries its own step-rate limit: 2 gives 75000 steps/s, the others 125000.
TEST_F(Connect, KnownKindsSetTheStepRateLimit) {
    struct Case {
        int kind;
        int maxSPS;
    };
    for (const Case c : {Case{2, 75000}, Case{3, 125000}, Case{5, 125000}, Case{6, 125000}}) {
        // A fresh recorded system per case keeps the limit of an earlier kind from carrying over;
        // it is never installed, so ConnectToHardware is called on the object itself.
        TRecordedSystem fresh;
        TCNCSystem& s = *fresh.system;
        // 1000 steps/mm at 500 mm/s asks for 500000 steps/s; connecting caps the axis at maxSPS /
        // 1000, for example 75000 / 1000 = 75 mm/s for kind 2.
        s.MachineDef().Axis(0).SetStepsMM(1000);
        s.MachineDef().Axis(0).SetMaxVelMMSec(500);
        ASSERT_EQ(s.ConnectToHardware(c.kind, 0), 0) << c.kind;
        ASSERT_NE(s.Controller(), nullptr);
        EXPECT_EQ(fresh.controller->ID(), c.kind);
        EXPECT_EQ(s.MachineDef().MaxSPS(), c.maxSPS);
        EXPECT_EQ(s.MachineDef().Axis(0).MaxVelMMSec(), c.maxSPS / 1000.0);
        // Connecting also points the planner at the new controller and the controller at this
        // machine definition.
        EXPECT_EQ(s.Planner().Hardware(), s.Controller());
        EXPECT_EQ(s.Hardware().MachineDef(), &s.MachineDef());
    }
}

// A second connect while the driver is open is refused with 8 and changes neither kind nor limit;
// after a disconnect the same TSimController object is reused with kind 3.
TEST_F(Connect, ReconnectWithAnotherKind) {
    TSimController& sim = ConnectSim(2);
    EXPECT_EQ(system->MachineDef().MaxSPS(), 75000);
    // While open, the driver refuses and keeps its kind.
    EXPECT_EQ(DIZConnectToHardware(3, 0), 8);
    EXPECT_EQ(sim.ID(), 2);
    EXPECT_EQ(system->MachineDef().MaxSPS(), 75000);
    // After a disconnect the same driver takes the new kind and its limit.
    ASSERT_EQ(DIZDisconnectFromHardware(), 0);
    EXPECT_EQ(DIZConnectToHardware(3, 0), 0);
    EXPECT_EQ(rec.controller, &sim);
    EXPECT_EQ(sim.ID(), 3);
    EXPECT_EQ(sim.lastConnectId, 3);
    EXPECT_EQ(system->MachineDef().MaxSPS(), 125000);
}

TEST_F(Connect, NoDriverAvailableIsNotConnected) {
    // A factory that yields an empty pointer makes the connect fail with 2 and leaves Controller()
    // null.
    system->SetControllerFactory([](int) { return std::unique_ptr<TControllerDriver>(); });
    EXPECT_EQ(DIZConnectToHardware(3, 0), 2);
    EXPECT_EQ(system->Controller(), nullptr);
}

// Requested rates are raised to 50 or lowered to 75000 before one record goes straight to the
// canonical layer: 20 becomes 50, 100000 becomes 75000, and 20000 passes unchanged.
TEST_F(Connect, BaseFrequenciesAreClampedAndSentDirect) {
    ConnectSim();
    struct Case {
        int requested, sent;
    };
    for (const Case c : {Case{20, 50}, Case{100000, 75000}, Case{20000, 20000}}) {
        // Cleared per case so the size check proves exactly one record per call.
        rec.canonical->baseFrequencies.clear();
        ASSERT_EQ(DIZSetBaseFrequencies(75, c.requested, 1, 0), 0);
        ASSERT_EQ(rec.canonical->baseFrequencies.size(), 1u);
        const TBaseFrequencies& f = rec.canonical->baseFrequencies[0];
        EXPECT_EQ(f.period, 75);
        EXPECT_EQ(f.frequency, c.sent);
        EXPECT_EQ(f.stepInverted, 1);
        EXPECT_EQ(f.id.ComOptions, 2);
        EXPECT_EQ(f.id.GCid, -1);
    }
}

TEST_F(Connect, SyncReadsUntilTheMachineStopsThenSetsThePositions) {
    TSimController& sim = ConnectSim();
    sim.view.Positions = {10, 20, 30, 0, 0, 0, 0, 0, 0};
    // Read after connecting, so polls made by ConnectSim do not count.
    const int before = sim.statusPolls;
    system->Sync();
    EXPECT_EQ(rec.canonical->syncs, 1);
    EXPECT_EQ(rec.interpreter->syncs, 1);
    EXPECT_EQ(sim.synced[2], 30);
    EXPECT_EQ(sim.statusPolls - before, 2); // one status read and the driver's own poll
}

TEST_F(Connect, DestinationBufferOpenAndClose) {
    TSimController& sim = ConnectSim();
    ASSERT_EQ(DIZOpenHardwareBuffer(1, 0, u"job.tap"), 0);
    EXPECT_TRUE(system->Planner().FlushBuffer());
    EXPECT_EQ(sim.DestBuffer(), 1);
    ASSERT_EQ(DIZCloseHardwareBuffer(), 0);
    EXPECT_EQ(sim.DestBuffer(), 0);
    ASSERT_EQ(DIZOpenHardwareBuffer(2, 0, u""), 0);
    EXPECT_FALSE(system->Planner().FlushBuffer());
}

TEST_F(Connect, RawCommandGoesOnlyToAController) {
    uint8_t com[64];
    for (int i = 0; i < 64; ++i)
        com[i] = static_cast<uint8_t>(i);
    // Sent before connecting, so the simulator's raw buffer holds only the second call; the bytes
    // 0..63 make raw[63] == 63 prove all 64 arrived in order.
    system->SendRawCommandToHardware(com); // abstract driver: nothing
    TSimController& sim = ConnectSim();
    system->SendRawCommandToHardware(com);
    ASSERT_EQ(sim.raw.size(), 64u);
    EXPECT_EQ(sim.raw[63], 63);
}

TEST_F(Connect, SegmentPlannerIsInstalledOnce) {
    int made = 0;
    system->SetPlannerFactory([&] {
        ++made;
        return std::make_unique<TNMLPostProcessor>();
    });
    TNMLPostProcessor* first = &system->Planner();
    // The first call with kind 1 builds one planner through the factory and hands it to the
    // canonical layer; later calls, with 1 or 5, keep it.
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    TNMLPostProcessor* planner = &system->Planner();
    EXPECT_NE(planner, first);
    EXPECT_EQ(rec.canonical->planner, planner);
    ASSERT_EQ(DIZSetTrajectoryPlanner(1, 0), 0);
    ASSERT_EQ(DIZSetTrajectoryPlanner(5, 0), 0);
    EXPECT_EQ(&system->Planner(), planner);
    EXPECT_EQ(made, 1);
}

TEST_F(Connect, ToolReads) {
    const TCNCTool tool = system->GetTool(4);
    EXPECT_EQ(tool.ID, 4);
    EXPECT_EQ(tool.Used, 0);
    EXPECT_EQ(tool.Comment[0], 0);
    EXPECT_EQ(tool.Diameter, 6);

    TCNCTool a{}, b{}, c{};
    a.ID = -1;
    b.ID = 3;
    b.Used = 1;
    b.DefSpindle = 2;
    b.DefRPM = 9000;
    c.ID = 0;
    rec.tools->tools = {a, b, c};
    int count = 0;
    // The entry with ID -1 is not copied; the one with ID 3 comes first with its spindle and RPM
    // defaults reported as 0, and the remaining slots up to count 3 are zero.
    const std::vector<TCNCTool> tools = system->GetToolLib2(count);
    ASSERT_EQ(count, 3);
    ASSERT_EQ(tools.size(), 3u);
    EXPECT_EQ(tools[0].ID, 3); // filled elements come first
    EXPECT_EQ(tools[0].DefSpindle, 0);
    EXPECT_EQ(tools[0].DefRPM, 0);
    EXPECT_EQ(tools[1].ID, 0);
    EXPECT_EQ(tools[2].ID, 0); // zero-filled rest
    EXPECT_EQ(tools[2].Used, 0);
}

TEST_F(Connect, ToolTableLoadClosesTheDestinationOnlyOnSuccess) {
    TSimController& sim = ConnectSim();
    rec.interpreter->toolTableResult = 0;
    // A zero result from the interpreter's tool table load leaves the destination buffer closed
    // (0); 42 is returned and kept as LastError.
    EXPECT_EQ(system->LoadToolLib("tools.ini"), 0);
    EXPECT_EQ(sim.DestBuffer(), 0);
    rec.interpreter->toolTableResult = 42;
    EXPECT_EQ(system->LoadToolLib("tools.ini"), 42);
    EXPECT_EQ(system->LastError(), 42);
}

TEST_F(Connect, ResetClearsEverything) {
    system->Reset();
    EXPECT_EQ(rec.interpreter->coordinateFlags, 511);
    EXPECT_EQ(rec.canonical->resets, 1);
}

} // namespace
