// The USB run end to end: the machine object on the linked motion library,
// whose USB driver talks to its in-process simulated controller.
#include "../common/QStringPrinter.h"
#include "fake_panel.h"
#include "usb_run_controller.h"

#include "controlpanel/machine/DizCalls.h"
#include "controlpanel/machine/Roviv.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace millora;
using namespace millora::testing;

namespace {

// QCoreApplication keeps references to argc and argv, so they live at namespace scope.
int argc = 1;
char name[] = "usb_sim_run_test";
char* argv[] = {name, nullptr};

// Unlike the recorded tests, this fixture builds the machine on the real library calls.
class UsbSimRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The backend is chosen through the environment before any test connects, so the library's
        // USB driver uses its simulated controller.
        setenv("DIZ_USB_BACKEND", "sim", 1);
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    UsbSimRun() {
        panel.usb = true;
        link.connected = false;
        qzv.UnitSize = EuMillimeter;
        UsbRunTimings t;
        t.callRunDelayMs = 1;
        controller.setTimings(t);
        controller.setRunFiles([this] { return files; });
    }
    // Each test ends with a disconnect, so the next one connects fresh.
    ~UsbSimRun() override { machine.disconnectDIZ(); }

    QTemporaryDir dir;
    RunSession session;
    FakeSerialLink link;
    FakePanel panel{link};
    TDizLibraryCalls calls;
    TQZV qzv;
    TRoviv machine{calls, qzv, panel.scripted, dir.path().toStdString(),
                   [this](unsigned ms) { panel.delay(ms); }};
    UsbRunController controller{session, machine, panel, panel};
    UsbRunFiles files;
};

TEST_F(UsbSimRun, PanelRunsAFileFromTheControllersStorageToItsEnd) {
    // Connects and configures, then sets the position to zero, so the end position is measured
    // from the origin.
    machine.ConnectAndSetConfiguration();
    ASSERT_TRUE(machine.Connected()) << machine.LastErrorString().toStdString();
    EXPECT_EQ(machine.HardwareID(), 2);
    ASSERT_TRUE(machine.setPosition(TXyza{0, 0, 0, 0}, 15));

    // Seven lines; "M30" has index 6, and the moves end at X0.2 Y0.2.
    const QStringList job = {"G21 G90", "F600", "G1 X0.4", "G1 Y0.4", "G1 X0.2", "G1 Y0.2", "M30"};
    QFile f(dir.path() + "/job.nc");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(job.join('\n').toUtf8() + "\n");
    f.close();
    files.loadedFile = f.fileName();
    session.jobLines = session.linesForRun = job;
    panel.editorLines = job.size();

    // Every wait of the run is bounded here: past the bound Stop is clicked,
    // and the test fails on the state it leaves.
    int waits = 0;
    bool stoppedByBound = false;
    panel.onDelay = [&] {
        // Past 20000 waits the hook clicks Stop once; stoppedByBound then makes the test fail
        // rather than hang.
        if (++waits > 20000 && !stoppedByBound && session.runState != kRunIdle) {
            stoppedByBound = true;
            controller.stopClicked();
        }
    };
    bool returned = false;
    QObject::connect(&controller, &UsbRunController::runReturned, [&] { returned = true; });
    controller.runFileClicked();
    QElapsedTimer t;
    t.start();
    // The whole run gets at most 60 seconds of event processing.
    while (!returned && t.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);

    ASSERT_TRUE(returned);
    EXPECT_FALSE(stoppedByBound);
    EXPECT_EQ(session.runState, kRunIdle);
    EXPECT_FALSE(session.runModeOn);
    EXPECT_EQ(panel.enabledSets.last(), QStringLiteral("All"));
    ASSERT_GE(panel.highlighted.size(), 2);
    // The executing line moved on through the job.
    int distinct = 0;
    for (int i = 1; i < panel.highlighted.size(); ++i)
        distinct += panel.highlighted[i] != panel.highlighted[i - 1];
    EXPECT_GE(distinct, 2);
    EXPECT_EQ(panel.highlighted.last(), 6); // "M30", the last line
    // All seven lines were counted, and the position is checked against the last two moves within
    // 0.01.
    EXPECT_EQ(session.runCount, 7);
    const TXyza at = machine.getStatusPosition();
    EXPECT_NEAR(at.X, 0.2, 0.01);
    EXPECT_NEAR(at.Y, 0.2, 0.01);
}

} // namespace
