#pragma once
// A small HTTP server on the loopback interface for the web-service tests:
// answers each request with the next canned reply and records what came.
// It serves at most a fixed number of requests and refuses the rest.

#include <QByteArray>
#include <QList>
#include <QRegularExpression>
#include <QTcpServer>
#include <QTcpSocket>

#include <functional>

// Headers hold everything before the blank line, without it; body holds exactly Content-Length
// bytes.
struct RecordedRequest {
    QByteArray method, path, headers, body;
    // Multipart field names and values, in the order they came.
    QList<QPair<QByteArray, QByteArray>> fields() const {
        QList<QPair<QByteArray, QByteArray>> out;
        // For each part it captures the name, skips the part's other header lines up to the blank
        // line, and takes the value up to the CRLF before the next boundary's "--"; the lazy match
        // keeps one part from swallowing the next.
        static const QRegularExpression part(
            QStringLiteral("Content-Disposition: form-data; "
                           "name=\"([^\"]+)\"\\r\\n(?:[^\\r\\n]+\\r\\n)*\\r\\n(.*?)\\r\\n--"),
            QRegularExpression::DotMatchesEverythingOption | QRegularExpression::CaseInsensitiveOption);
        auto it = part.globalMatch(QString::fromUtf8(body));
        while (it.hasNext()) {
            const auto m = it.next();
            out.append({m.captured(1).toUtf8(), m.captured(2).toUtf8()});
        }
        return out;
    }
};

class LoopbackHttp : public QObject {
public:
    // A reply: full HTTP status line and headers are built from these.
    struct Canned {
        int status = 200;
        QByteArray body;
        QByteArray extraHeaders; // e.g. "Location: ...\r\n"
    };

    explicit LoopbackHttp(int maxRequests = 16) : maxRequests_(maxRequests) {
        // No port is given, so the system picks a free one; port() and base() report it.
        server_.listen(QHostAddress::LocalHost);
        QObject::connect(&server_, &QTcpServer::newConnection, this, [this] { accept(); });
    }
    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(server_.serverPort()); }
    quint16 port() const { return server_.serverPort(); }
    // Replies are kept first in, first out.
    void queue(Canned reply) { replies_.append(std::move(reply)); }
    void queueText(const QByteArray& body, int status = 200) { queue({status, body, {}}); }
    const QList<RecordedRequest>& requests() const { return requests_; }

private:
    void accept() {
        while (QTcpSocket* socket = server_.nextPendingConnection()) {
            // The limit counts recorded requests, so connections still reading do not use it up;
            // any connection past it is aborted at once.
            if (requests_.size() >= maxRequests_) {
                socket->abort();
                socket->deleteLater();
                continue;
            }
            auto* buffer = new QByteArray;
            // The socket is the context of both lambdas, so they go when the socket does, and the
            // buffer is freed on disconnect.
            QObject::connect(socket, &QTcpSocket::disconnected, socket, [socket, buffer] {
                delete buffer;
                socket->deleteLater();
            });
            QObject::connect(socket, &QTcpSocket::readyRead, socket, [this, socket, buffer] {
                buffer->append(socket->readAll());
                // Called after each chunk; it returns early until the request is complete.
                handle(socket, *buffer);
            });
        }
    }
    void handle(QTcpSocket* socket, QByteArray& buffer) {
        const int end = buffer.indexOf("\r\n\r\n");
        // Without the blank line the headers are not all there yet.
        if (end < 0) return;
        RecordedRequest r;
        r.headers = buffer.left(end);
        const QList<QByteArray> first = r.headers.left(r.headers.indexOf("\r\n")).split(' ');
        // A request line with fewer than two words leaves method and path empty.
        if (first.size() >= 2) {
            r.method = first[0];
            r.path = first[1];
        }
        qsizetype length = 0;
        static const QRegularExpression cl(QStringLiteral("content-length:\\s*(\\d+)"),
                                           QRegularExpression::CaseInsensitiveOption);
        const auto m = cl.match(QString::fromLatin1(r.headers));
        // Without a Content-Length the body length is 0.
        if (m.hasMatch()) length = m.captured(1).toLongLong();
        // Needs headers, the four bytes of CRLF CRLF and the body: headers ending at 100 with
        // length 10 need 114 bytes.
        if (buffer.size() < end + 4 + length) return;
        r.body = buffer.mid(end + 4, length);
        buffer.clear();
        requests_.append(r);
        // A request with nothing queued is still recorded, and gets 404 with a fixed text.
        const Canned reply = replies_.isEmpty() ? Canned{404, "no reply queued", {}} : replies_.takeFirst();
        // The reason phrase is a bare X; Content-Length always matches the reply body.
        QByteArray out =
            "HTTP/1.1 " + QByteArray::number(reply.status) + " X\r\n" + reply.extraHeaders +
            "Content-Type: text/plain\r\nContent-Length: " + QByteArray::number(reply.body.size()) +
            "\r\nConnection: close\r\n\r\n" + reply.body;
        socket->write(out);
        // Qt closes only after pending data is written, and the disconnect then frees the buffer.
        socket->disconnectFromHost();
    }

    QTcpServer server_;
    int maxRequests_;
    QList<Canned> replies_;
    QList<RecordedRequest> requests_;
};
