/*
 * Drives the firmware download, the help-service queries and the link checks against an in-process
 * HTTP server that replays queued replies and records each request. The FirmwareService fixture
 * makes sure a Qt application exists before its server and temporary folder are built. It points
 * the web-service settings at that server and gives each WebService a delay callback that only
 * records the pauses it asks for. Each test queues its replies first, then calls the code and
 * inspects the recorded requests, the returned result and the files left in the folder.
 */
#include "firmware_download.h"
#include "firmware_files.h"
#include "help_documents.h"

#include "loopback_http.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace millora;

namespace {

// Builds one Intel HEX record line: length, big-endian 16-bit address, type, data, then a checksum
// that makes all bytes sum to zero modulo 256. For the end record Record(0, 0, 1, {}) the bytes 00
// 00 00 01 sum to 1, so the checksum is (-1) & 0xFF = FF, giving ":00000001FF".
QString Record(int length, int address, int type, const QByteArray& data) {
    QByteArray bytes;
    bytes.append(char(length));
    bytes.append(char(address >> 8));
    bytes.append(char(address & 0xFF));
    bytes.append(char(type));
    bytes.append(data);
    int sum = 0;
    // Bytes are summed as unsigned so values above 0x7F don't count as negative where char is
    // signed.
    for (char c : bytes)
        sum += static_cast<unsigned char>(c);
    bytes.append(char((-sum) & 0xFF));
    return QStringLiteral(":") + QString::fromLatin1(bytes.toHex().toUpper());
}

// A firmware file of `records` data records and the end record.
QStringList HexFile(int records) {
    QStringList lines;
    // Each data record holds four bytes at address i*4, so twelve records cover addresses 0 to 44
    // with no gaps.
    for (int i = 0; i < records; ++i)
        lines << Record(4, i * 4, 0, QByteArray("\x01\x02\x03\x04", 4));
    lines << Record(0, 0, 1, {});
    return lines;
}

// The reply body is the file name on its own first line followed by the hex lines, all joined with
// CRLF.
QByteArray Reply(const QString& name, const QStringList& lines) {
    return (QStringList{name} + lines).join(QStringLiteral("\r\n")).toUtf8();
}

// QCoreApplication keeps references to argc and argv, so both are static and outlive the
// application, which is created once and never deleted.
void EnsureApp() {
    static int argc = 1;
    static char name[] = "firmware_tests";
    static char* argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) new QCoreApplication(argc, argv);
}

// Listed as a base after ::testing::Test, so its constructor runs before any fixture member is
// built; the LoopbackHttp server and the QTemporaryDir therefore always find an application
// instance.
struct AppFirst {
    AppFirst() { EnsureApp(); }
};

class FirmwareService : public ::testing::Test, private AppFirst {
protected:
    void SetUp() override {
        // A zero port means the loopback server is not listening; the assertion stops the test
        // before any request is tried.
        ASSERT_TRUE(server.port() != 0);
        ASSERT_TRUE(folder.isValid());
        settings.base = QUrl(server.base());
        settings.timeoutMs = 5000;
    }
    WebService Service() {
        // Each call builds a fresh service from the current settings, so a test that changes
        // settings first sees its values; delays collects every pause the service asks for.
        return WebService(settings, [this](int ms) { delays.append(ms); });
    }
    QStringList FolderFiles() const {
        return QDir(folder.path()).entryList(QDir::Files | QDir::Hidden | QDir::System);
    }
    // The first test's expected form shows these four values posted with a fixed Product field
    // inserted between the serial and the boot loader.
    const FirmwareRequest request{QStringLiteral("C-17"), QStringLiteral("6699"), QStringLiteral("b302"),
                                  QStringLiteral("0")};

    LoopbackHttp server{12};
    QTemporaryDir folder;
    WebServiceSettings settings;
    QList<int> delays;
};

TEST_F(FirmwareService, PostsTheFormFieldsInOrderAndWritesTheCheckedFile) {
    server.queueText(Reply(QStringLiteral("dv302.hex"), HexFile(12)));
    WebService service = Service();
    const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 4);
    ASSERT_TRUE(d.ok) << d.error.toStdString();
    // The lower-case name from the reply comes back upper-cased, both in the result and as the
    // file name on disk.
    EXPECT_EQ(d.fileName, "DV302.HEX");
    EXPECT_EQ(d.path, QDir(folder.path()).filePath("DV302.HEX"));
    ASSERT_EQ(server.requests().size(), 1);
    const RecordedRequest& r = server.requests()[0];
    EXPECT_EQ(r.method, "POST");
    EXPECT_EQ(r.path, "/Help/getFirmware");
    EXPECT_TRUE(r.headers.toLower().contains("content-type: multipart/form-data"));
    const QList<QPair<QByteArray, QByteArray>> expected = {{"CustomerID", "C-17"},
                                                           {"ProductSerial", "6699"},
                                                           {"Product", "Dravik"},
                                                           {"BootLoader", "b302"},
                                                           {"UnitType", "0"}};
    // fields() gives the multipart parts in the order they were sent, and the list comparison is
    // element by element, so the order is checked too.
    EXPECT_EQ(r.fields(), expected);
    QFile written(d.path);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    // Splitting on LF alone and still matching means the written file holds no CR, so the CRLF
    // line ends of the reply are not carried into it.
    EXPECT_EQ(QString::fromUtf8(written.readAll()).split('\n', Qt::SkipEmptyParts), HexFile(12));
}

TEST_F(FirmwareService, UnknownIdentifiersSendThePlaceholder) {
    server.queueText(Reply(QStringLiteral("A.HEX"), HexFile(10)));
    WebService service = Service();
    // An empty customer ID and an empty serial passed through ProductSerialField both go out as
    // kUnknownIdentifier.
    FirmwareRequest lcd{QString(), ProductSerialField(QString(), QString()), QStringLiteral("b5"),
                        QStringLiteral("1")};
    ASSERT_TRUE(DownloadFirmware(service, lcd, folder.path(), 3).ok);
    const auto fields = server.requests()[0].fields();
    ASSERT_EQ(fields.size(), 5);
    EXPECT_EQ(fields[0].second, kUnknownIdentifier.toUtf8());
    EXPECT_EQ(fields[1].second, kUnknownIdentifier.toUtf8());
    // Index 4 is UnitType, sent unchanged from the request.
    EXPECT_EQ(fields[4].second, "1");
}

TEST_F(FirmwareService, ErrorRepliesArePostedOnceMoreAfterAPause) {
    // Four error forms, the empty body among them, each followed by a good reply; each download
    // therefore uses up exactly one pair.
    for (const char* error : {"ERR!", "Missing Data", "SqlException at line 3", ""}) {
        server.queueText(error);
        server.queueText(Reply(QStringLiteral("DV.HEX"), HexFile(10)));
    }
    WebService service = Service();
    for (int i = 0; i < 4; ++i) {
        delays.clear();
        const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
        EXPECT_TRUE(d.ok) << i;
        EXPECT_EQ(d.posts, 2);
        // Every run asks for the same two pauses, 4 ms then 333 ms, before succeeding on the
        // second post; delays is cleared per run so the lists don't pile up.
        EXPECT_EQ(delays, (QList<int>{4, 333}));
    }
    EXPECT_EQ(server.requests().size(), 8);
}

TEST_F(FirmwareService, RepeatedErrorsEndAsAFailureAfterTheAttempts) {
    for (int i = 0; i < 8; ++i)
        server.queueText("ERR!");
    WebService service = Service();
    const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 4);
    EXPECT_FALSE(d.ok);
    // With four attempts and only error replies, eight posts are made, two per attempt, and the
    // result carries an error text.
    EXPECT_EQ(d.posts, 8);
    EXPECT_FALSE(d.error.isEmpty());
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(FirmwareService, RefusedNamesAndBodiesWriteNothing) {
    struct Case {
        const char* what;
        QByteArray body;
    } cases[] = {
        {"parent folder", Reply(QStringLiteral("../../evil.HEX"), HexFile(10))},
        {"absolute path", Reply(QStringLiteral("/tmp/X.HEX"), HexFile(10))},
        {"blank inside", Reply(QStringLiteral("A B.HEX"), HexFile(10))},
        {"other suffix", Reply(QStringLiteral("A.HEX.SH"), HexFile(10))},
        {"ten lines only", Reply(QStringLiteral("A.HEX"), HexFile(8))},
        {"no hex name", Reply(QStringLiteral("FIRMWARE"), HexFile(10))},
    };
    // Each case gets its own service, one queued reply and one attempt. HexFile(8) gives nine
    // lines, eight data records plus the end record, and is refused although its name and records
    // are well formed.
    for (const Case& c : cases) {
        server.queueText(c.body);
        WebService service = Service();
        const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
        EXPECT_FALSE(d.ok) << c.what;
        EXPECT_TRUE(d.path.isEmpty()) << c.what;
    }
    // The joined list prints whatever was left behind, to show which case wrote a file.
    EXPECT_TRUE(FolderFiles().isEmpty()) << FolderFiles().join(',').toStdString();
    QDir up(folder.path());
    up.cdUp();
    // The parent of the temporary folder is checked too, since a parent-relative name would have
    // landed there.
    EXPECT_FALSE(QFile::exists(up.filePath("evil.HEX")));
}

TEST_F(FirmwareService, CorruptHexIsRefused) {
    QStringList badSum = HexFile(10);
    // The record at index 3, address 12, has bytes 04 00 0C 00 01 02 03 04 summing to 26 (0x1A),
    // so its checksum is E6; writing 00 there breaks the sum.
    badSum[3].replace(badSum[3].size() - 2, 2, QStringLiteral("00"));
    QStringList noEnd = HexFile(11);
    // Dropping the last line removes the end record while still leaving eleven data records.
    noEnd.removeLast();
    QStringList badLength = HexFile(10);
    // Replaces the colon, length, address and type (nine characters) with a header that claims
    // 0x10 = 16 data bytes while only four follow.
    badLength[2] = QStringLiteral(":10000000") + badLength[2].mid(9);
    QStringList notHex = HexFile(10);
    notHex[1] = QStringLiteral("echo hello");
    for (const QStringList& body : {badSum, noEnd, badLength, notHex}) {
        server.queueText(Reply(QStringLiteral("BAD.HEX"), body));
        WebService service = Service();
        const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
        EXPECT_FALSE(d.ok);
        // Every kind of damage is reported with the word corrupt in its error text.
        EXPECT_TRUE(d.error.contains("corrupt")) << d.error.toStdString();
    }
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(FirmwareService, OversizedRepliesAndDowngradingRedirectsFail) {
    // Each data line of HexFile(200) is 19 characters, so the 201-line reply is far above the
    // 1000-byte limit.
    settings.maxReplyBytes = 1000;
    server.queueText(Reply(QStringLiteral("BIG.HEX"), HexFile(200)));
    // Queued twice because a single attempt can post once more after a failed reply.
    server.queueText(Reply(QStringLiteral("BIG.HEX"), HexFile(200)));
    {
        WebService service = Service();
        const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
        EXPECT_FALSE(d.ok);
    }
    // A redirect to another host is not followed.
    server.queue({302, {}, "Location: http://192.0.2.1/Help/getFirmware\r\n"});
    server.queue({302, {}, "Location: http://192.0.2.1/Help/getFirmware\r\n"});
    WebService service = Service();
    const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(FolderFiles().isEmpty());

    // An https service never follows a redirect to plain http.
    WebServiceSettings https;
    https.base = QUrl(QStringLiteral("https://www.kavrel.example"));
    WebService secure(https, {});
    // With the same host, the http scheme is rejected and the https scheme accepted.
    EXPECT_FALSE(secure.isOwnUrl(QUrl(QStringLiteral("http://www.kavrel.example/x"))));
    EXPECT_TRUE(secure.isOwnUrl(QUrl(QStringLiteral("https://www.kavrel.example/x"))));
}

TEST_F(FirmwareService, FileSetRemovesItsFilesOnEveryPath) {
    server.queueText(Reply(QStringLiteral("DV.HEX"), HexFile(10)));
    {
        // FirmwareFileSet removes every path added to it or written through it when it leaves this
        // scope, here both the downloaded file and PROTECT.HEX.
        FirmwareFileSet files;
        WebService service = Service();
        const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 1);
        ASSERT_TRUE(d.ok);
        files.add(d.path);
        // write creates the file from the given lines and also puts it in the set, as its removal
        // below shows.
        ASSERT_TRUE(files.write(QDir(folder.path()).filePath("PROTECT.HEX"), {QStringLiteral("F0FF")}));
        EXPECT_EQ(FolderFiles().size(), 2);
    } // an update that ends early (return, exception) still removes them
    EXPECT_TRUE(FolderFiles().isEmpty());
}

TEST_F(FirmwareService, CancelStopsBeforeThePost) {
    WebService service = Service();
    // The cancel callback already answers true, so the download stops before any post and the
    // server sees no request.
    const FirmwareDownload d = DownloadFirmware(service, request, folder.path(), 4, [] { return true; });
    EXPECT_FALSE(d.ok);
    EXPECT_EQ(d.posts, 0);
    EXPECT_TRUE(server.requests().isEmpty());
}

TEST_F(FirmwareService, ASilentServerEndsWithinTheTimeout) {
    // It listens but never answers, so the request can only end through the 200 ms timeout.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    settings.base = QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort()));
    settings.timeoutMs = 200;
    WebService service = Service();
    const WebReply r = service.get(QStringLiteral("/Help/x"));
    EXPECT_FALSE(r.ok);
    EXPECT_FALSE(r.error.isEmpty());
}

TEST(FirmwareRules, BootLoaderTexts) {
    const auto known = ControllerBootLoaderTexts(QStringLiteral("6699"), QStringLiteral("b301"));
    // With a serial known, both texts are the given boot loader; with an empty serial, b302 goes
    // first and b299 on the repeat, whatever was passed.
    EXPECT_EQ(known.first, "b301");
    EXPECT_EQ(known.repeat, "b301");
    const auto unknown = ControllerBootLoaderTexts(QString(), QStringLiteral("b301"));
    EXPECT_EQ(unknown.first, "b302");
    EXPECT_EQ(unknown.repeat, "b299");

    const auto b12 = LcdImageRequests(QStringLiteral("b12"));
    // A given LCD boot loader yields one request; none yields two, b5 then b10, the first with
    // IMAGE.HEX as placeholder name. A text with no number maps to 5.
    ASSERT_EQ(b12.size(), 1);
    EXPECT_EQ(b12[0].bootLoader, "b12");
    EXPECT_EQ(b12[0].placeholderName, "KV1300.HEX");
    const auto none = LcdImageRequests(QString());
    ASSERT_EQ(none.size(), 2);
    EXPECT_EQ(none[0].bootLoader, "b5");
    EXPECT_EQ(none[0].placeholderName, "IMAGE.HEX");
    EXPECT_EQ(none[1].bootLoader, "b10");
    EXPECT_EQ(LcdBootLoaderNumber(QStringLiteral("x")), 5);
}

// Reuses the FirmwareService fixture under a separate suite name.
class HelpService : public FirmwareService {};

TEST_F(HelpService, VersionCheckAndLinks) {
    server.queueText("v3.10 Build 1");
    server.queueText("https://www.kavrel.example/Downloads/setup.exe");
    WebService service = Service();
    QString error;
    const QString latest = GetLatestVersion(service, QStringLiteral("Beta"), &error);
    EXPECT_EQ(latest, "v3.10 Build 1");
    // The channel text is appended to the request path; an empty channel adds nothing, as the
    // second path shows.
    EXPECT_EQ(server.requests()[0].path, "/Help/getMillora_VersionBeta");
    EXPECT_EQ(GetDownloadLink(service, QString(), &error), "https://www.kavrel.example/Downloads/setup.exe");
    EXPECT_EQ(server.requests()[1].path, "/Help/getMillora_Link");

    // The question shows the program's own version as v3.02 Build 10, and its wording switches
    // between may and may not be newer and between now and anyway.
    const VersionQuestion newer = VersionCheckQuestion(latest);
    EXPECT_TRUE(newer.newer);
    EXPECT_EQ(newer.text,
              "[v3.10 Build 1]  is available and may be newer than this version [v3.02 Build 10].\r\n"
              "Would you like to download it now?");
    const VersionQuestion same = VersionCheckQuestion(kProgramVersion);
    EXPECT_FALSE(same.newer);
    EXPECT_TRUE(same.text.contains("and may not be newer"));
    EXPECT_TRUE(same.text.endsWith("download it anyway?"));
}

TEST_F(HelpService, DocumentLinksFallBackAndOnlyOwnHostLinksOpen) {
    server.queueText("http://127.0.0.1/Downloads/Owner&#39;s%20Guide.pdf");
    server.queueText("broken", 500);
    WebService service = Service();
    const QString link = GetDocumentLink(service, QStringLiteral("getKey"), QStringLiteral("Guide.pdf"));
    // The &#39; entity in the reply is decoded to an apostrophe, while the percent-encoded space
    // is kept.
    EXPECT_EQ(link, "http://127.0.0.1/Downloads/Owner's%20Guide.pdf");
    EXPECT_EQ(server.requests()[0].path, "/Help/getKey");
    const QString fallback = GetDocumentLink(service, QStringLiteral("getKey"), QStringLiteral("Guide.pdf"));
    // The 500 reply for the second lookup makes GetDocumentLink fall back to the service base plus
    // /Downloads/ and the given file name.
    EXPECT_EQ(fallback, server.base() + "/Downloads/Guide.pdf");

    // Only a link on the service's own host opens; a short link, a file URL, another host and a
    // javascript URL that merely contains the host all give an invalid QUrl.
    EXPECT_TRUE(OpenableLink(service, link).isValid());
    EXPECT_FALSE(OpenableLink(service, QStringLiteral("http://a.b/c")).isValid()); // 12 characters
    EXPECT_FALSE(OpenableLink(service, QStringLiteral("file:///etc/passwd")).isValid());
    EXPECT_FALSE(OpenableLink(service, QStringLiteral("https://elsewhere.example/x.pdf")).isValid());
    EXPECT_FALSE(OpenableLink(service, QStringLiteral("javascript:alert(1)//127.0.0.1")).isValid());

    // The name is percent-decoded and cut to its last part; encoded slashes and backslashes count
    // as separators and a leading dot is dropped, so ..%2F..%2F.bashrc gives bashrc.
    EXPECT_EQ(DocumentFileName(QUrl(link)), "Owner's Guide.pdf");
    EXPECT_EQ(DocumentFileName(QUrl(QStringLiteral("https://h/Downloads/..%2F..%2F.bashrc"))), "bashrc");
    EXPECT_EQ(DocumentFileName(QUrl(QStringLiteral("https://h/Downloads/a%5C..%5Cb.pdf"))), "b.pdf");
}

} // namespace
