/*
 * Runs TComport against the simulated controller on a pseudo-terminal, so the real termios line
 * and the MILLORA_SERIAL_PORTS port list are used. MakePort connects each port to the simulator's
 * line, with "ok" and "error" as reply markers and relaxed read timing. The tests cover a plain
 * query, the device search, an arbitrary baud rate, the refusal of paths that are not terminals, a
 * vanished device and the parsing of the port list variable.
 */
#include "common/core/Comport.h"

#include "../common/QStringPrinter.h"
#include "PtyFixture.h"

#include <QTemporaryDir>

#include <fstream>

namespace {

class ComportPty : public PtyFixture {
protected:
    std::unique_ptr<TComport> MakePort() {
        auto port = std::make_unique<TComport>(SimLine());
        port->ReplyOk = "ok";
        port->ReplyError = "error";
        Relax(*port);
        return port;
    }
};

TEST_F(ComportPty, ExchangesThroughTheTermiosLine) {
    StartSim();
    auto port = MakePort();
    ASSERT_EQ(port->Ports, QStringList{QString::fromStdString(sim->SlavePath())});
    ASSERT_TRUE(port->OpenPort(0));
    EXPECT_EQ(port->ActivePort, QString::fromStdString(sim->SlavePath()));

    const QString reply = port->Query("$BPNV", 0, "#vv", "dravik");
    EXPECT_TRUE(reply.startsWith("#vv=2.1 dravik")) << reply.toStdString();
    EXPECT_TRUE(port->LastReplyOk);
    EXPECT_TRUE(port->LastStringFound);
    EXPECT_EQ(port->LastFilterResult, "2.1 dravik");
    // The simulator received the command followed by two carriage returns.
    EXPECT_EQ(sim->Received(), "$BPNV\r\r");

    port->Query("$NOPE");
    EXPECT_TRUE(port->LastReplyError);
    // left(26) compares only the start of the error text.
    EXPECT_EQ(port->LastErrorReceived.left(26), "error: Unsupported command");
}

TEST_F(ComportPty, FindsTheDeviceAtTheStartRate) {
    StartSim();
    auto port = MakePort();
    port->StartMode.Command = "$BM=3";
    port->Reset.Command = QString(QChar(24));
    port->Wake.Command = "\r";
    port->Test.Command = "$BPNV";
    port->Test.FilterPrefix = "#vv";
    port->Test.ReplySearchStrings = {"kavrel", "dravik"};
    ASSERT_TRUE(port->FindDevice());
    // The search stopped at the first listed port at 115200, and the test reply matched "dravik".
    EXPECT_EQ(port->PortIx, 0);
    EXPECT_EQ(port->BaudRate, 115200u);
    EXPECT_TRUE(port->DeviceSettingsFound);
    EXPECT_TRUE(port->Test.StringFound);
    EXPECT_EQ(port->Test.FilterResult, "2.1 dravik");
    EXPECT_TRUE(port->StartMode.ReplyOk);

    // Another program cannot take the port while it is held, but still sees it.
    auto other = MakePort();
    EXPECT_EQ(other->Ports.size(), 1);
    // The first port still holds the device, so a second open of the same path fails.
    EXPECT_FALSE(other->OpenPort(0));

    // Reconnect succeeds and leaves the port active for further queries.
    ASSERT_TRUE(port->Reconnect());
    EXPECT_TRUE(port->Active);
    EXPECT_FALSE(port->Query("?").isEmpty());
}

TEST_F(ComportPty, RatesWithoutAConstantAreSetUp) {
    StartSim();
    auto port = MakePort();
    port->BaudStart = 64000; // needs the arbitrary-rate path
    ASSERT_TRUE(port->setPortRate(port->Ports.at(0)));
    EXPECT_TRUE(port->Active);
    EXPECT_TRUE(port->Query("?").contains("MPos:"));
}

TEST_F(ComportPty, OnlyTerminalDevicesAreUsedAndNothingIsCreated) {
    QTemporaryDir dir;
    const std::string file = (dir.path() + "/notatty").toStdString();
    const std::string missing = (dir.path() + "/missing").toStdString();
    { std::ofstream(file) << "keep me"; }
    // The list names a regular file and a path that does not exist, separated by a colon.
    setenv("MILLORA_SERIAL_PORTS", (file + ":" + missing).c_str(), 1);
    auto port = MakePort();
    EXPECT_TRUE(port->Ports.isEmpty());
    // Setting Ports by hand skips the listing, so OpenPort itself has to refuse both paths.
    port->Ports = {QString::fromStdString(file), QString::fromStdString(missing)};
    EXPECT_FALSE(port->OpenPort(0));
    EXPECT_FALSE(port->OpenPort(1));
    // Opening must neither create the missing path nor truncate the file.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(missing)));
    std::ifstream in(file);
    std::string content;
    std::getline(in, content);
    EXPECT_EQ(content, "keep me");
    unsetenv("MILLORA_SERIAL_PORTS");
}

TEST_F(ComportPty, AVanishedPortFailsClearly) {
    StartSim();
    auto port = MakePort();
    ASSERT_TRUE(port->OpenPort(0));
    port->PortIx = 0;
    ASSERT_TRUE(port->Query("?").contains("MPos:"));
    sim->Vanish();
    const QString reply = port->Query("?");
    EXPECT_TRUE(reply.startsWith("error : ")) << reply.toStdString();
    // After the device vanishes, the port is marked lost, and both Query and HardQuery answer with
    // an "error : " text.
    EXPECT_TRUE(port->PortLost);
    EXPECT_FALSE(port->LastSendOk);
    EXPECT_TRUE(port->HardQuery("?").startsWith("error : "));
    EXPECT_FALSE(port->Reconnect());
}

TEST(SerialPortList, ParsesTheVariable) {
    // Empty entries, here between the double colon and after the trailing colon, are skipped.
    EXPECT_EQ(ParseSerialPortList("/dev/a::/dev/b:"), (std::vector<std::string>{"/dev/a", "/dev/b"}));
    std::string many;
    for (int i = 0; i < 30; ++i)
        many += "/dev/p" + std::to_string(i) + ":";
    // Thirty entries are cut down to MaxSerialPorts.
    EXPECT_EQ(ParseSerialPortList(many).size(), MaxSerialPorts);
}

} // namespace
