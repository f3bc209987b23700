/*
 * Drives ConnectionController against in-process fakes for the serial link, the USB machine and
 * the main window. It checks which controller the search picks, which dialogs it shows, the status
 * text it leaves and the enabled and visible controls it leaves. Each test builds a fresh Fixture,
 * so link state, queued dialog answers and panel records never carry over between tests. Scripted
 * answers are queued before the call that asks the question.
 */
#include "../common/QStringPrinter.h"
#include "connection_controller.h"
#include "fake_panel.h"

#include <gtest/gtest.h>

using namespace millora;
using namespace millora::testing;

namespace {

// USB machine whose connect succeeds only while found is set. Until it is on, model reads "0".
// Each test sets firmwareText to reach the firmware check.
class FakeUsbMachine : public UsbMachineLink {
public:
    bool found = true;
    bool on = false;
    QString firmwareText = "2100";
    bool active() const override { return on; }
    // Connecting copies found into on, so clearing found makes the USB attempt fail.
    void connectAndSetConfiguration() override { on = found; }
    void disconnect() override { on = false; }
    QString model() const override { return on ? "KT7" : "0"; }
    QString productVersion() const override { return "1.0"; }
    QString firmware() const override { return firmwareText; }
    QString serialNumber() const override { return "42"; }
    // Every status read reports 25.4 on the first axis and zero on the rest.
    std::array<double, 4> statusPosition() override { return {25.4, 0, 0, 0}; }
};

// The panel holds a reference to serial, so serial is declared before panel and is built first.
struct Fixture {
    // The serial link starts disconnected, so findController has to connect it itself.
    Fixture() { serial.connected = false; }
    RunSession session;
    FakeSerialLink serial;
    FakePanel panel{serial};
    TQZV qzv;
    FakeUsbMachine usb;
};

} // namespace

TEST(Connection, NoControllerAsksOnceAndOffersTheConnectButtons) {
    Fixture f;
    // With the port closed the serial connect fails, and with no USB machine passed there is
    // nothing else to try.
    f.serial.open = false;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    // Queues a No for the help question so it is answered without a real dialog.
    f.panel.scripted.Answer(mrNo);
    c.findController();
    ASSERT_EQ(f.panel.scripted.Shown.size(), 1);
    EXPECT_EQ(f.panel.scripted.Shown[0].Caption, "Help? Can't find controller!");
    EXPECT_EQ(f.panel.connectButtonsOffered, 1);
    EXPECT_EQ(f.panel.status[kConnectionPanel], "Not Connected");
    EXPECT_EQ(f.panel.enabled[Control::LoadFile], true);
    EXPECT_EQ(f.panel.enabled[Control::JogXPlus], false);
}

TEST(Connection, SerialControllerFoundFirst) {
    Fixture f;
    f.usb.found = true;
    ConnectionController c(f.session, f.serial, &f.usb, f.qzv, f.panel);
    c.findController();
    EXPECT_TRUE(c.serialActive());
    EXPECT_FALSE(f.usb.on); // the USB machine is not tried
    EXPECT_EQ(f.panel.connection, ConnectionKind::Serial);
    EXPECT_EQ(f.panel.status[kConnectionPanel], "Kavrel Controller Connected");
    EXPECT_EQ(f.panel.enabled[Control::JogXPlus], true);
    EXPECT_EQ(f.panel.enabled[Control::SoftReset], true);
    // Both connect buttons stay hidden once the search found the controller.
    EXPECT_EQ(f.panel.visible[Control::Connect], false);
    EXPECT_EQ(f.panel.visible[Control::ConnectRoViv], false);
    EXPECT_TRUE(f.panel.scripted.Shown.isEmpty());
}

TEST(Connection, UsbMachineWithOldOrUnreadableFirmwareWarnsAndStays) {
    for (const char* firmware : {"2088", "beta"}) {
        Fixture f;
        // Closing the serial port makes the search fall through to the USB machine.
        f.serial.open = false;
        // One value is a lower version than the fake's default and one is not a number; both are
        // expected to give the same warning.
        f.usb.firmwareText = firmware;
        ConnectionController c(f.session, f.serial, &f.usb, f.qzv, f.panel);
        c.findController();
        ASSERT_EQ(f.panel.scripted.Shown.size(), 1) << firmware;
        EXPECT_EQ(f.panel.scripted.Shown[0].Caption, "Firmware Update Required!");
        // The warning does not drop the link: the USB machine stays active.
        EXPECT_TRUE(c.usbActive());
        EXPECT_EQ(f.panel.status[kConnectionPanel], "Roviv Controller Connected");
        EXPECT_EQ(f.panel.connection, ConnectionKind::Usb);
    }
}

TEST(Connection, UnitsSetTheConversionAndRedrawThePosition) {
    Fixture f;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    c.findController();
    // Millimetres are expected to give a conversion of 1/25.4, about 0.03937. Inches give 1.0.
    f.qzv.UnitSize = EuMillimeter;
    // Counts position redraws before showUnits so the test can tell that the change redrew the
    // position.
    const int before = f.panel.positionsShown;
    c.showUnits();
    EXPECT_EQ(f.panel.unitText, "MILLIMETERS");
    EXPECT_DOUBLE_EQ(f.qzv.UnitConversion, 1.0 / 25.4);
    EXPECT_GT(f.panel.positionsShown, before);
    f.qzv.UnitSize = UsInches;
    c.showUnits();
    EXPECT_EQ(f.panel.unitText, "INCHES");
    EXPECT_DOUBLE_EQ(f.qzv.UnitConversion, 1.0);
}

TEST(Connection, PositionWithoutValuesKeepsTheLabels) {
    Fixture f;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    c.findController();
    f.serial.x = 1.5;
    c.refreshPosition();
    ASSERT_TRUE(f.panel.shownPosition.axis[0].has_value());
    EXPECT_EQ(f.panel.shownPosition.axis[0]->toDouble(), 1.5);
    EXPECT_TRUE(f.panel.shownPosition.routerLocation.has_value());

    // An axis the link cannot supply reads -999: its label is left alone.
    f.serial.x = -999;
    c.refreshPosition();
    EXPECT_FALSE(f.panel.shownPosition.axis[0].has_value());
    EXPECT_TRUE(f.panel.shownPosition.axis[1].has_value());
    // One missing axis is enough to leave the router location unset, while the other axes still
    // update.
    EXPECT_FALSE(f.panel.shownPosition.routerLocation.has_value());
}

TEST(Connection, DisconnectLeavesOnlyTheStartGroup) {
    Fixture f;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    c.findController();
    // A loaded job makes RunFile available under the All set. This gives the disconnect something
    // to take away.
    f.session.jobLines = {"G1 X1"};
    c.enableButtons("All");
    EXPECT_EQ(f.panel.enabled[Control::RunFile], true);
    // Closing the port first keeps the controller from reconnecting during the disconnect.
    f.serial.open = false;
    c.disconnectControllers();
    EXPECT_EQ(f.panel.status[kConnectionPanel], "Not Connected");
    EXPECT_EQ(f.panel.enabled[Control::RunFile], false);
    EXPECT_EQ(f.panel.enabled[Control::LoadFile], true);
    EXPECT_EQ(f.panel.debug.last(), "Disconnected");
}

TEST(Connection, PendantBootloaderOffersTheUpdates) {
    Fixture f;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    int firmwareUpdates = 0, lcdUpdates = 0;
    // Counting callbacks stand in for the firmware and LCD update actions, so the test sees which
    // update started without running one.
    c.setFirmwareUpdate([&] { ++firmwareUpdates; });
    c.setLcdUpdate([&] { ++lcdUpdates; });
    c.findController();
    c.offerPendantUpdate(); // pendant answered itself: nothing asked
    EXPECT_TRUE(f.panel.scripted.Shown.isEmpty());

    // Once the bootloader is picked, two questions follow. A warning is answered No, then the LCD
    // upgrade question is answered Yes, which runs the LCD update once.
    f.serial.bootloaderPicked = true;
    f.panel.scripted.Answer(mrNo);
    f.panel.scripted.Answer(mrYes);
    c.offerPendantUpdate();
    ASSERT_EQ(f.panel.scripted.Shown.size(), 2);
    EXPECT_EQ(f.panel.scripted.Shown[0].Type, TMsgDlgType::mtWarning);
    EXPECT_EQ(f.panel.scripted.Shown[1].Text, " Would you like to upgrade the LCD Display firmware now?");
    EXPECT_EQ(lcdUpdates, 1);

    f.serial.pendantMissing = true; // only the LCD question
    f.panel.scripted.Answer(mrNo);
    c.offerPendantUpdate();
    // Only one more dialog appears, three in all, and the firmware update never ran at any point
    // in the test.
    EXPECT_EQ(f.panel.scripted.Shown.size(), 3);
    EXPECT_EQ(firmwareUpdates, 0);
}

TEST(Connection, LostSerialPortShowsDisconnectedAndCanBeFoundAgain) {
    Fixture f;
    ConnectionController c(f.session, f.serial, nullptr, f.qzv, f.panel);
    c.findController();
    ASSERT_TRUE(c.serialActive());
    // Run mode is set so the test can confirm that losing the port leaves it untouched.
    f.session.runModeOn = true;
    // Simulates the port vanishing. The controller is expected to show Not Connected, offer the
    // connect buttons once and disable jogging.
    c.serialLinkLost();
    EXPECT_FALSE(c.serialActive());
    EXPECT_EQ(f.panel.status[kConnectionPanel], "Not Connected");
    EXPECT_EQ(f.panel.connection, ConnectionKind::None);
    EXPECT_EQ(f.panel.connectButtonsOffered, 1);
    EXPECT_EQ(f.panel.enabled[Control::JogXPlus], false);
    EXPECT_TRUE(f.session.runModeOn); // the run's own state is the run's

    c.findController(); // the connect button
    EXPECT_TRUE(c.serialActive());
    EXPECT_EQ(f.panel.connection, ConnectionKind::Serial);
}

TEST(Connection, WindowTitleWithoutALinkHasNoLeadingBlank) {
    // With no link the title starts straight with the product text, with no blank where a
    // controller name would go.
    EXPECT_EQ(WindowTitle(ConnectionKind::None), "DIZ Control Panel v3.02 Build 10");
    EXPECT_EQ(WindowTitle(ConnectionKind::Serial), "Kavrel DIZ Control Panel v3.02 Build 10");
}
