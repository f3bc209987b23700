/*
 * Starts the serial simulator as a child process and talks to it through TComport over the device
 * path it prints as its first output line. StartProgram waits for startup and for that line.
 * OpenPort passes the path to TComport through an environment variable that is set only around the
 * port's construction. The tests check the status reply, the exit codes for stopping, vanishing
 * and bad options, and that a vanished device marks the port lost.
 */
#include "common/core/Comport.h"

#include "../common/QStringPrinter.h"

#include <QProcess>

#include <gtest/gtest.h>

namespace {

// Starts the simulator program and returns the device path of its first line.
QString StartProgram(QProcess& process, const QStringList& arguments) {
    process.start(QStringLiteral(SIM_SERIAL_PATH), arguments);
    // An empty path, returned when the program does not start or prints no line within 5 s, fails
    // the /dev/ check in the caller.
    if (!process.waitForStarted(5000)) return QString();
    while (!process.canReadLine())
        if (!process.waitForReadyRead(5000)) return QString();
    return QString::fromLocal8Bit(process.readLine()).trimmed();
}

std::unique_ptr<TComport> OpenPort(const QString& path) {
    setenv("MILLORA_SERIAL_PORTS", path.toLocal8Bit().constData(), 1);
    auto port = std::make_unique<TComport>();
    // Unset at once, so ports built later, in this test or in others, do not see this path.
    unsetenv("MILLORA_SERIAL_PORTS");
    port->ReplyOk = "ok";
    port->ReplyError = "error";
    port->ReadInterval = 5;
    port->ReadTimeoutMax = 15;
    if (!port->OpenPort(0)) return nullptr;
    return port;
}

TEST(SimulatorProgram, PrintsItsDeviceAndAnswersUntilStopped) {
    QProcess process;
    const QString path = StartProgram(process, {});
    ASSERT_TRUE(path.startsWith("/dev/")) << path.toStdString();
    auto port = OpenPort(path);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->Query("?").startsWith("<Idle,MPos:0.0000,0.0000,0.0000,0.0000,0>"));
    EXPECT_TRUE(port->LastReplyOk);
    process.terminate();
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 0);
}

TEST(SimulatorProgram, VanishesWhenTold) {
    QProcess process;
    const QString path = StartProgram(process, {"--vanish-after", "1"});
    auto port = OpenPort(path);
    ASSERT_TRUE(port);
    EXPECT_TRUE(port->Query("?").contains("MPos:"));
    // This second query is the one after which the program leaves with code 3.
    port->Query("?");
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 3);
    EXPECT_TRUE(port->Query("?").startsWith("error : "));
    EXPECT_TRUE(port->PortLost);
}

TEST(SimulatorProgram, RefusesUnknownOptions) {
    QProcess process;
    process.start(QStringLiteral(SIM_SERIAL_PATH), {"--frobnicate"});
    ASSERT_TRUE(process.waitForFinished(5000));
    EXPECT_EQ(process.exitCode(), 2);
}

} // namespace
