/*
 * Tests the text hand-off between program instances over a local socket endpoint per window class,
 * kept in a private temporary folder. A TextHandOffServer listens for one class and emits
 * textReceived, while OfferTextToWindow and SendTextToWindow send from a peer. The fixture runs
 * the sender on its own thread while the test thread pumps events, so both ends make progress. The
 * tests cover non-ASCII text, failure reports through options.reportFailure, stale endpoints, one
 * server per class, peers of other users, and limits on how many peers are held and for how long.
 */
#include "text_hand_off.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using namespace millora;

namespace {

int argc = 1;
char name[] = "hand_off_test";
char* argv[] = {name, nullptr};

class HandOff : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
    }
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        // The endpoint folder is made readable, writable and searchable by its owner only.
        QFile::setPermissions(dir.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        options.folder = dir.path();
        options.replyTimeoutMs = 2000;
        // Caption and text are joined with "|" so one string check can match both.
        options.reportFailure = [this](const QString& caption, const QString& text) {
            failures << caption + "|" + text;
        };
    }

    // Runs the sender on its own thread while this thread serves events,
    // as two processes would.
    bool SendFromPeer(const QString& windowClass, quint32 message, const QString& text) {
        // Here -1 means the sender has not finished. The value is atomic because the peer thread
        // writes it while this thread polls. The loop gives up after 5 s, and join then waits for
        // the sender.
        std::atomic<int> result{-1};
        std::thread peer([&] { result = OfferTextToWindow(windowClass, message, text, options) ? 1 : 0; });
        QElapsedTimer t;
        t.start();
        while (result < 0 && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        peer.join();
        return result == 1;
    }

    QTemporaryDir dir;
    HandOffOptions options;
    QStringList failures;
};

} // namespace

TEST_F(HandOff, SecondStartHandsItsCommandLineToTheRunningInstance) {
    TextHandOffServer server(kControlPanelClass, dir.path());
    ASSERT_TRUE(server.listen());
    QList<QPair<quint32, QString>> received;
    QObject::connect(&server, &TextHandOffServer::textReceived, [&](quint32 m, const QString& t) {
        received.append({m, t});
    });

    // The first class belongs to nobody; the second start then tries ours.
    EXPECT_FALSE(SendFromPeer(kControlPanelFormClass, kOpenFileTextMessage, " /tmp/x.tap"));
    const QString text = QString::fromUtf8(" /home/op/Jobs/pièce été 😀.tap"); // UTF-16 pairs too
    EXPECT_TRUE(SendFromPeer(kControlPanelClass, kOpenFileTextMessage, text));
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].first, kOpenFileTextMessage);
    EXPECT_EQ(received[0].second, text);
    EXPECT_TRUE(failures.isEmpty()); // probing an absent window shows nothing
}

TEST_F(HandOff, SendToMissingOrDeadEndpointReportsAndFails) {
    // With no endpoint at all, the send fails and exactly one report is made.
    EXPECT_FALSE(SendTextToWindow(kPrintControlClass, kImageCollectionMessage, "x", options));
    ASSERT_EQ(failures.size(), 1);
    EXPECT_TRUE(failures[0].startsWith("Send Failed!|Send Failed!\r\r No service or form found!"));

    // A stale endpoint file that nobody serves.
    {
        // This server goes out of scope at the block's end. The empty file then written at its
        // socket path leaves an endpoint that nobody serves.
        TextHandOffServer crashed(kPrintControlClass, dir.path());
        ASSERT_TRUE(crashed.listen());
    }
    QFile stale(HandOffSocketPath(dir.path(), kPrintControlClass));
    stale.open(QIODevice::WriteOnly);
    stale.close();
    EXPECT_FALSE(SendTextToWindow(kPrintControlClass, kImageCollectionMessage, "x", options));
    ASSERT_EQ(failures.size(), 2);
    EXPECT_TRUE(failures[1].contains("handle is not for a Window!"));

    // A new instance replaces the stale endpoint.
    TextHandOffServer fresh(kPrintControlClass, dir.path());
    // listen succeeds over the stale file left behind.
    EXPECT_TRUE(fresh.listen());
}

TEST_F(HandOff, SecondServerOfTheSameClassDoesNotStealTheEndpoint) {
    TextHandOffServer first(kControlPanelClass, dir.path());
    ASSERT_TRUE(first.listen());
    TextHandOffServer second(kControlPanelClass, dir.path());
    // While the first server serves the class, a second listen returns false.
    EXPECT_FALSE(second.listen());
}

TEST_F(HandOff, PeerOfAnotherUserIsRefused) {
    TextHandOffServer server(kControlPanelClass, dir.path());
    ASSERT_TRUE(server.listen());
    // The allowed user is set to one that is not ours, so our own sender must be refused.
    // SendFromPeer's result is not checked, and QTRY_VERIFY keeps processing events for up to 2 s
    // until the refusal arrives.
    server.setAllowedUser(geteuid() + 1);
    int received = 0, refused = 0;
    QObject::connect(&server, &TextHandOffServer::textReceived, [&] { ++received; });
    QObject::connect(&server, &TextHandOffServer::peerRefused, [&] { ++refused; });
    SendFromPeer(kControlPanelClass, kOpenFileTextMessage, " /tmp/a.tap");
    QTRY_VERIFY_WITH_TIMEOUT(refused > 0, 2000);
    EXPECT_EQ(received, 0);
}

TEST_F(HandOff, ProcessOfAnotherUserCannotReachTheEndpoint) {
    // The child's exit codes are 1 when connect is refused, 2 when no reply byte comes, 0 when one
    // does, and 3 when it could not change user. The parent accepts any nonzero code other than 3.
    if (geteuid() != 0) GTEST_SKIP() << "needs root to run a peer as another user";
    TextHandOffServer server(kControlPanelClass, dir.path());
    ASSERT_TRUE(server.listen());
    int received = 0;
    QObject::connect(&server, &TextHandOffServer::textReceived, [&] { ++received; });
    const QByteArray path = server.socketPath().toLocal8Bit();

    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The group changes before the user id, since after setuid the process could no longer
        // change its group. _exit keeps the child out of the parent's exit handlers and test
        // teardown.
        if (setgid(65534) != 0 || setuid(65534) != 0) _exit(3);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        strncpy(address.sun_path, path.constData(), sizeof(address.sun_path) - 1);
        if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0)
            _exit(1); // refused before any byte: the expected case
        const char frame[] = {char(0x7f), 4, 0, 0, 1, 0, 0, 0, 'x', 0};
        (void)!write(fd, frame, sizeof(frame));
        char ack = 0;
        _exit(read(fd, &ack, 1) == 1 ? 0 : 2);
    }
    int status = 0;
    QElapsedTimer t;
    t.start();
    // Events are pumped while waiting, so the server could handle a connection if one got through.
    // If 5 s pass without the child exiting, status stays 0 and the exit-code check fails.
    while (waitpid(child, &status, WNOHANG) == 0 && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_NE(WEXITSTATUS(status), 0);
    EXPECT_NE(WEXITSTATUS(status), 3);
    QCoreApplication::processEvents();
    EXPECT_EQ(received, 0);
}

TEST_F(HandOff, PeersAreBoundedInNumberAndTime) {
    TextHandOffServer server(kControlPanelClass, dir.path());
    ASSERT_TRUE(server.listen());
    // At most 3 peers are held at once, each within the given time limit.
    server.setPeerLimits(3, 300);
    int received = 0, refused = 0;
    QObject::connect(&server, &TextHandOffServer::textReceived, [&] { ++received; });
    QObject::connect(&server, &TextHandOffServer::peerRefused, [&] { ++refused; });

    // Peers that announce the biggest frame and never send it.
    std::vector<std::unique_ptr<QLocalSocket>> idle;
    // Six peers announce a frame and send nothing more. Three are over the limit, and the other
    // three must be dropped when their time runs out.
    for (int i = 0; i < 6; ++i) {
        auto socket = std::make_unique<QLocalSocket>();
        socket->connectToServer(server.socketPath());
        ASSERT_TRUE(socket->waitForConnected(2000));
        char header[8] = {0x7f, 4, 0, 0, 0, char(0x80), 0, 0}; // 32768 units
        socket->write(header, sizeof header);
        socket->flush();
        idle.push_back(std::move(socket));
    }
    // Pumps events for up to 5 s and returns the condition's final value.
    const auto serveUntil = [](const std::function<bool()>& done) {
        QElapsedTimer t;
        t.start();
        while (!done() && t.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        return done();
    };
    // Beyond the limit: refused at once; the slow ones dropped in time.
    EXPECT_TRUE(serveUntil([&] { return refused >= 3; }));
    EXPECT_LE(server.peersServed(), 3);
    // peerRefused counts both kinds, so all six end up refused and no peer is left held.
    EXPECT_TRUE(serveUntil([&] { return server.peersServed() == 0 && refused == 6; })) << refused;

    // A proper peer is served again.
    EXPECT_TRUE(SendFromPeer(kControlPanelClass, kOpenFileTextMessage, " /tmp/a.tap"));
    EXPECT_EQ(received, 1);
}
