// About texts, announcement addresses and the diagnostics upload against an
// in-process HTTP server.

#include "../common/QStringPrinter.h"
#include "info_texts.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

using namespace millora;

namespace {

// Kept at namespace scope because the QCoreApplication in the upload test keeps references to
// them.
int argc = 1;
char name[] = "info_texts_test";
char* argv[] = {name, nullptr};

TEST(InfoTexts, ControllerLinesFillWhatIsMissing) {
    const auto lines = ControllerInfoText("", "4002", "controller v5", " ");
    // An empty ID shows as Not Found and a blank boot loader as Unknown; controller v5 stays as
    // given, while a bare V2019 gets the Controller Firmware prefix.
    EXPECT_EQ(lines.controller, "Controller ID: Not Found  Model: 4002  Bootloader: Unknown");
    EXPECT_EQ(lines.firmware, "controller v5");
    EXPECT_EQ(ControllerInfoText("7", "", "V2019", "b1").firmware, "Controller Firmware: V2019");
}

TEST(InfoTexts, AnnouncementsOpenOnlyWebAddresses) {
    const auto list =
        ParseAnnouncements("Sale=https://www.example.com/sale?x=1\r\nTools=http://example.org\r\n\r\n");
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, "Sale");
    EXPECT_EQ(AnnouncementUrl(list[0].value), QUrl("https://www.example.com/sale?x=1"));
    EXPECT_TRUE(AnnouncementUrl(list[1].value).isValid());
    // Each refused text, from local paths and commands to other schemes and an https URL with no
    // host, gives an empty QUrl.
    for (const char* refused : {"file:///bin/sh", "/usr/bin/xterm", "calc.exe", "javascript:alert(1)",
                                "ftp://example.com/x", "https://", "", "sh -c 'rm -rf ~'"})
        EXPECT_TRUE(AnnouncementUrl(refused).isEmpty()) << refused;
}

TEST(InfoTexts, DiagnosticQueryKeepsItsKeysInOrderAndEncodesValues) {
    DiagnosticResults r;
    // The customer ID is cut to its first eight digits, and a non-numeric one becomes 0.
    r.CustomerID = DiagnosticCustomerId("12345678901");
    r.Controller_ID = "A B&C";
    r.Software_Version = "v3.02 Build 10";
    r.OS_Name = "Linux";
    r.DateSent = "2026-12-14 11:00";
    // Keys come in fixed order with empty values kept as key=; values are percent-encoded, space
    // as %20, & as %26 and : as %3A, while the file text keeps them raw.
    EXPECT_EQ(
        DiagnosticQueryText(r),
        "&customerid=12345678&controllerid=A%20B%26C&softwareversion=v3.02%20Build%2010&modelnum=&firmware="
        "&isconnected=&isprobepinactive=&isprobepinopen=&osname=Linux&loadfileresults="
        "&datesent=2026-12-14%2011%3A00");
    EXPECT_EQ(DiagnosticCustomerId("abc"), "0");
    EXPECT_TRUE(DiagnosticFileText(r).startsWith("customerid=12345678\ncontrollerid=A B&C\n"));
}

TEST(InfoTexts, RepliesShowTheirLineEnds) {
    EXPECT_EQ(ShownReply("ok\r\n"), "ok<CRLF>");
    // CRLF shows as one token rather than as CR followed by LF.
    EXPECT_EQ(ShownReply("a\nb\rc\r\n"), "a<LF>b<CR>c<CRLF>");
}

// Answers one request with the given status and keeps its request line.
struct OneShotServer {
    QTcpServer server;
    QByteArray requestLine;
    explicit OneShotServer(int status) {
        server.listen(QHostAddress::LocalHost);
        QObject::connect(&server, &QTcpServer::newConnection, [this, status] {
            QTcpSocket* socket = server.nextPendingConnection();
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, status] {
                const QByteArray data = socket->readAll();
                // Only the first chunk sets the request line, so later reads of the same request
                // leave it alone.
                if (requestLine.isEmpty()) requestLine = data.left(data.indexOf("\r\n"));
                // Answers only once the blank line ending the headers has come in; any body is not
                // waited for.
                if (!data.contains("\r\n\r\n")) return;
                // A fixed two-byte body with Connection: close lets the client finish as soon as
                // the socket closes.
                socket->write("HTTP/1.1 " + QByteArray::number(status) +
                              " X\r\nContent-Length: 2\r\nConnection: close\r\n\r\nok");
                socket->disconnectFromHost();
            });
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())); }
};

TEST(InfoTexts, UploadPostsTheQueryAndReportsTheOutcome) {
    // The event loop is needed for the upload and for QSignalSpy::wait; this application lives
    // only for this test.
    QCoreApplication app(argc, argv);
    DiagnosticResults r;
    r.CustomerID = "42";
    r.Firmware = "V 1";
    {
        OneShotServer server(200);
        DiagnosticUploader uploader(server.url());
        QSignalSpy done(&uploader, &DiagnosticUploader::finished);
        ASSERT_TRUE(uploader.upload(r));
        // A second upload is refused while the first is still in flight.
        EXPECT_FALSE(uploader.upload(r)) << "one upload at a time";
        ASSERT_TRUE(done.wait(10000));
        // finished carries success as its first argument and an error text as its second.
        EXPECT_TRUE(done.at(0).at(0).toBool());
        EXPECT_EQ(
            server.requestLine,
            "POST "
            "/RegVCP15023hDiag.aspx?&customerid=42&controllerid=&softwareversion=&modelnum=&firmware=V%201"
            "&isconnected=&isprobepinactive=&isprobepinopen=&osname=&loadfileresults=&datesent= HTTP/1.1");
    }
    {
        OneShotServer server(500);
        DiagnosticUploader uploader(server.url());
        QSignalSpy done(&uploader, &DiagnosticUploader::finished);
        ASSERT_TRUE(uploader.upload(r));
        ASSERT_TRUE(done.wait(10000));
        EXPECT_FALSE(done.at(0).at(0).toBool());
        EXPECT_FALSE(done.at(0).at(1).toString().contains("42")) << "no identifiers in the error";
    }
    // A file URL is refused at once, before any request.
    EXPECT_FALSE(DiagnosticUploader(QUrl("file:///tmp/x")).upload(r));
}

} // namespace
