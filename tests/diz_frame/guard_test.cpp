// Which code each guarded export returns before DIZInit, after DIZInit with
// no controller, under e-stop, and with a controller that is open.
#include <cstring>
#include <functional>

#include "diz.h"
#include "diz/api/export_frame.h"
#include "export_fixture.h"

using namespace diz;
using namespace diz::test;

namespace {

// One guarded export with the code it must return before DIZInit, after it with no controller,
// under e-stop, and with an open controller; call wraps the export so one table drives every
// state.
struct GuardRow {
    const char* name;
    std::function<int32_t()> call;
    int32_t beforeInit;
    int32_t noController;
    int32_t underEstop;
    int32_t controllerOpen;
};

// Shared output records give the lambdas something to pass without capturing; gExtents holds the
// six minima and six maxima DIZGetExtentsMM writes.
THardwareStatusStructure gStatus;
TInterpStatusStructure gInterp;
TConfigurationStructure gConfig;
TNMLCommandRecord gCommand;
double gExtents[12];

std::vector<GuardRow> Rows() {
    // Only DIZSetBaseFrequencies differs by state: it needs a controller, so it returns 3 without
    // one and 0 once a controller is open.
    return {
        {"CNCAPIInit", [] { return CNCAPIInit(&gConfig); }, 1, 0, 0, 0},
        {"CNCAPIGetConfiguration", [] { return CNCAPIGetConfiguration(&gConfig); }, 1, 0, 0, 0},
        {"CNCAPIWorkingDirectory", [] { return CNCAPIWorkingDirectory(u"/tmp/job.tap"); }, 1, 0, 0, 0},
        {"DIZLoadParameterFile", [] { return DIZLoadParameterFile(u"x"); }, 1, 0, 0, 0},
        {"DIZSetTrajectoryPlanner", [] { return DIZSetTrajectoryPlanner(0, 0); }, 1, 0, 0, 0},
        {"DIZSetBaseFrequencies", [] { return DIZSetBaseFrequencies(75, 20000, 0, 0); }, 1, 3, 3, 0},
        {"DIZEnableSoftLimits", [] { return DIZEnableSoftLimits(1); }, 1, 0, 0, 0},
        {"DIZGetHardwareStatus", [] { return DIZGetHardwareStatus(&gStatus); }, 1, 0, 0, 0},
        {"DIZGetSpecificHardwareStatus", [] { return DIZGetSpecificHardwareStatus(&gStatus); }, 1, 0, 0, 0},
        {"DIZReadProbedPosition", [] { return DIZReadProbedPosition(&gStatus); }, 1, 0, 0, 0},
        {"DIZGetInterpreterStatus", [] { return DIZGetInterpreterStatus(&gInterp); }, 1, 0, 0, 0},
        {"DIZGetLastNMLCommand", [] { return DIZGetLastNMLCommand(&gCommand); }, 1, 0, 0, 0},
        {"DIZGetExtentsMM", [] { return DIZGetExtentsMM(gExtents); }, 1, 0, 0, 0},
        {"DIZZeroExtents", [] { return DIZZeroExtents(); }, 1, 0, 0, 0},
        {"DIZOpenHardwareBuffer", [] { return DIZOpenHardwareBuffer(0, 0, u""); }, 1, 0, 0, 0},
        {"DIZCloseHardwareBuffer", [] { return DIZCloseHardwareBuffer(); }, 1, 0, 0, 0},
        {"DIZDisconnectFromHardware", [] { return DIZDisconnectFromHardware(); }, 1, 0, 0, 0},
    };
}

class GuardMatrix : public ExportTest {};

// Nothing is installed yet, so every export reports 1 (API not Inited); the two text exports
// cannot return a code and give an empty string instead.
TEST_F(GuardMatrix, BeforeInitEveryExportReportsApiNotInited) {
    for (const GuardRow& row : Rows())
        EXPECT_EQ(row.call(), row.beforeInit) << row.name;
    EXPECT_EQ(DIZEstop(), 1);
    EXPECT_EQ(DIZResetEstopPin(1), 1);
    EXPECT_EQ(DIZConnectToHardware(3, 0), 1);
    EXPECT_EQ(DIZLoadConfigFromINI(u"/nonexistent.ini"), 1);
    EXPECT_EQ(DIZLoadLMConfigFromINI(u"/nonexistent.ini"), 1);
    EXPECT_EQ(DIZHardwareIdentification()[0], u'\0');
    EXPECT_EQ(DIZLastGCodeErrorString()[0], u'\0');
}

TEST_F(GuardMatrix, AfterInitWithoutController) {
    Install();
    // gConfig is shared by all tests, so it is zeroed before CNCAPIInit and CNCAPIGetConfiguration
    // see it.
    std::memset(&gConfig, 0, sizeof gConfig);
    for (const GuardRow& row : Rows())
        EXPECT_EQ(row.call(), row.noController) << row.name;
}

// Without a controller the e-stop latch changes no row: the expected column equals the
// no-controller one.
TEST_F(GuardMatrix, UnderEstopWithoutController) {
    Install();
    std::memset(&gConfig, 0, sizeof gConfig);
    ASSERT_EQ(DIZEstop(), 0);
    ASSERT_TRUE(system->IsInEStop());
    for (const GuardRow& row : Rows())
        EXPECT_EQ(row.call(), row.underEstop) << row.name;
}

// With a controller, DIZEstop sends one e-stop record (ComOptions 2, GCid -1) and latches the
// interpreter; only masks that include the e-stop test then return 10, while a status read still
// works.
TEST_F(GuardMatrix, UnderEstopOnlyEstopMasksRefuse) {
    Install();
    ConnectSim();
    ASSERT_EQ(DIZEstop(), 0);
    EXPECT_TRUE(system->IsInEStop());
    ASSERT_EQ(rec.canonical->estops.size(), 1u);
    EXPECT_EQ(rec.canonical->estops[0].ComOptions, 2);
    EXPECT_EQ(rec.canonical->estops[0].GCid, -1);
    EXPECT_TRUE(rec.interpreter->estop);
    for (int mask : {kGuardSystemNoEstop, kGuardDriverNoEstop, kGuardControllerNoEstop, kGuardAll})
        EXPECT_EQ(CheckSystemState(mask), 10) << mask;
    for (int mask : {kGuardNone, kGuardSystem, kGuardDriver, kGuardController})
        EXPECT_EQ(CheckSystemState(mask), 0) << mask;
    EXPECT_EQ(DIZGetHardwareStatus(&gStatus), 0);

    // Resetting the pin clears both latches and sends one reset record with ComOptions 1, after
    // which even kGuardAll passes.
    ASSERT_EQ(DIZResetEstopPin(1), 0);
    EXPECT_FALSE(system->IsInEStop());
    EXPECT_FALSE(rec.interpreter->estop);
    ASSERT_EQ(rec.canonical->estopResets.size(), 1u);
    EXPECT_EQ(rec.canonical->estopResets[0].ComOptions, 1);
    EXPECT_EQ(CheckSystemState(kGuardAll), 0);
}

TEST_F(GuardMatrix, ClosedControllerPassesMasksWithoutTheOpenTest) {
    Install();
    TSimController& sim = ConnectSim();
    for (const GuardRow& row : Rows())
        EXPECT_EQ(row.call(), row.controllerOpen) << row.name;
    // With the simulator marked closed, masks that test the controller return 3,
    // kGuardDriverNoEstop does not test it and passes, and the status read succeeds with
    // IsConnected 0.
    sim.view.IsOpen = false;
    EXPECT_EQ(CheckSystemState(kGuardController), 3);
    EXPECT_EQ(CheckSystemState(kGuardAll), 3);
    EXPECT_EQ(CheckSystemState(kGuardDriverNoEstop), 0);
    EXPECT_EQ(DIZGetHardwareStatus(&gStatus), 0);
    EXPECT_EQ(gStatus.IsConnected, 0);
}

TEST_F(GuardMatrix, OpenDestinationBitIsTestedFirst) {
    Install();
    TSimController& sim = ConnectSim();
    ASSERT_EQ(DIZOpenHardwareBuffer(2, 0, u""), 0);
    EXPECT_EQ(sim.DestBuffer(), 2);
    // While destination 2 is open the buffer-closed bit fails with 8 although kGuardSystem alone
    // would pass; after closing the same mask gives 0.
    EXPECT_EQ(CheckSystemState(kGuardBitBufferClosed | kGuardSystem), 8);
    ASSERT_EQ(DIZCloseHardwareBuffer(), 0);
    EXPECT_EQ(CheckSystemState(kGuardBitBufferClosed | kGuardSystem), 0);
}

TEST_F(GuardMatrix, EstopBeforeInitLeavesNoLatchBehind) {
    // A refused e-stop before init leaves nothing to carry into the system DIZInit then creates.
    EXPECT_EQ(DIZEstop(), 1);
    EXPECT_EQ(DIZInit(), 0);
    EXPECT_FALSE(CNCSystem()->IsInEStop());
}

TEST_F(GuardMatrix, InitTwiceKeepsTheSameSystem) {
    // A second DIZInit returns 0 and keeps the first system rather than building another.
    ASSERT_EQ(DIZInit(), 0);
    TCNCSystem* first = CNCSystem();
    ASSERT_EQ(DIZInit(), 0);
    EXPECT_EQ(CNCSystem(), first);
}

TEST_F(GuardMatrix, ExceptionsBecomeUndefinedError) {
    Install();
    TSimController& sim = ConnectSim();
    // A throw from the controller's status poll is turned into 999, which the next, succeeding
    // status read reports as ErrorNumber.
    sim.throwOnStatus = true;
    EXPECT_EQ(DIZGetHardwareStatus(&gStatus), 999);
    sim.throwOnStatus = false;
    std::memset(&gStatus, 0, sizeof gStatus);
    EXPECT_EQ(DIZGetHardwareStatus(&gStatus), 0);
    EXPECT_EQ(gStatus.ErrorNumber, 999);
}

TEST_F(GuardMatrix, NullRecordsAreOutOfRange) {
    Install();
    // A null record pointer is refused with 6 before anything is written.
    EXPECT_EQ(CNCAPIInit(nullptr), 6);
    EXPECT_EQ(CNCAPIGetConfiguration(nullptr), 6);
    EXPECT_EQ(DIZGetHardwareStatus(nullptr), 6);
    EXPECT_EQ(DIZReadProbedPosition(nullptr), 6);
    EXPECT_EQ(DIZGetInterpreterStatus(nullptr), 6);
    EXPECT_EQ(DIZGetLastNMLCommand(nullptr), 6);
    EXPECT_EQ(DIZGetExtentsMM(nullptr), 6);
}

} // namespace
