/*
 * Hands short texts between programs of the same user over local sockets, one endpoint per window
 * class, all kept in one folder. TextHandOffServer listens on that endpoint and accepts peers in
 * acceptPending. Peers of another user are refused, and the peer count and the time allowed for a
 * frame are bounded. readFrame then collects one frame, emits it, and answers a single handled
 * byte. The free functions are the sending side: they probe the endpoint, connect, write a frame
 * and wait for that byte. A failure can be reported through a callback.
 */
#include "text_hand_off.h"

#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QStandardPaths>
#include <QTimer>
#include <QtEndian>

#include <sys/socket.h>
#include <unistd.h>

namespace millora {

namespace {

constexpr int kHeaderBytes = 8;
constexpr char kHandledByte = 1;
const char* const kSendFailedCaption = "Send Failed!";

// The uid of the process at the other end of a connected local socket, or
// -1 when the kernel does not tell.
long PeerUid(qintptr descriptor) {
    // Uses the Linux SO_PEERCRED option, which gives the credentials of the connected peer
    // process.
    struct ucred credentials {};
    socklen_t size = sizeof(credentials);
    if (getsockopt(static_cast<int>(descriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &size) != 0)
        return -1;
    return static_cast<long>(credentials.uid);
}

QByteArray BuildFrame(quint32 message, const QString& text) {
    // "Hi" with message 1151 makes 8 header bytes plus 2 × 2 text bytes, 12 in all. A character
    // outside the BMP adds two units.
    QByteArray frame(kHeaderBytes, '\0');
    qToLittleEndian<quint32>(message, frame.data());
    qToLittleEndian<quint32>(static_cast<quint32>(text.size()), frame.data() + 4);
    for (QChar unit : text) {
        char bytes[2];
        qToLittleEndian<quint16>(unit.unicode(), bytes);
        frame.append(bytes, 2);
    }
    return frame;
}

bool ConnectTo(QLocalSocket& socket, const QString& path, int timeoutMs) {
    socket.connectToServer(path);
    return socket.waitForConnected(timeoutMs);
}

} // namespace

QString DefaultHandOffFolder() {
    QString folder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    // An empty runtime location falls back to the temporary folder.
    if (folder.isEmpty()) folder = QDir::tempPath();
    return folder;
}

QString HandOffSocketPath(const QString& folder, const QString& windowClass) {
    return QDir(folder).filePath(windowClass);
}

TextHandOffServer::TextHandOffServer(QString windowClass, QString folder, QObject* parent)
    : QObject(parent), windowClass_(std::move(windowClass)),
      socketPath_(HandOffSocketPath(folder, windowClass_)), allowedUid_(geteuid()) {}

TextHandOffServer::~TextHandOffServer() {
    close();
}

bool TextHandOffServer::listen() {
    // Closing first makes a repeated listen drop the old server instead of leaking it.
    close();
    // A live endpoint belongs to a running instance and stays its own; one
    // left behind by a crashed instance is replaced by the listen itself.
    if (HandOffWindowExists(windowClass_, QFileInfo(socketPath_).path())) return false;
    server_ = new QLocalServer(this);
    // Restricts the endpoint to the current user.
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server_->listen(socketPath_)) {
        // A file left behind blocks the first listen; the probe above has already shown that
        // nobody answers on it.
        QLocalServer::removeServer(socketPath_);
        if (!server_->listen(socketPath_)) {
            delete server_;
            server_ = nullptr;
            return false;
        }
    }
    connect(server_, &QLocalServer::newConnection, this, &TextHandOffServer::acceptPending);
    return true;
}

void TextHandOffServer::close() {
    if (server_) {
        server_->close();
        delete server_;
        server_ = nullptr;
    }
}

bool TextHandOffServer::isListening() const {
    return server_ && server_->isListening();
}

void TextHandOffServer::acceptPending() {
    // Drains every pending connection. Refused sockets are never counted, so they need no
    // decrement.
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        const long uid = PeerUid(socket->socketDescriptor());
        if (uid != static_cast<long>(allowedUid_)) {
            emit peerRefused(QStringLiteral("peer of user %1 refused").arg(uid));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        if (peers_ >= maxPeers_) {
            emit peerRefused(QStringLiteral("too many peers"));
            socket->abort();
            socket->deleteLater();
            continue;
        }
        // Each served peer holds at most one frame's bytes, and only for a
        // bounded time.
        ++peers_;
        // The slot is freed on destruction, so every path that deletes the socket (abort,
        // deadline, disconnect) gives it back.
        connect(socket, &QObject::destroyed, this, [this] { --peers_; });
        // 8 + 2 × 32768 = 65544 bytes, exactly the largest frame allowed.
        socket->setReadBufferSize(kHeaderBytes + 2 * static_cast<qint64>(kMaxHandOffTextUnits));
        // The timer is a child of the socket, so it dies with it, and readFrame finds it with
        // findChild.
        auto* deadline = new QTimer(socket);
        deadline->setSingleShot(true);
        connect(deadline, &QTimer::timeout, socket, [this, socket] {
            emit peerRefused(QStringLiteral("frame not complete in time"));
            socket->abort();
            socket->deleteLater();
        });
        deadline->start(frameTimeoutMs_);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] { readFrame(socket); });
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // Bytes that arrived before readyRead was connected would otherwise wait for more data.
        if (socket->bytesAvailable() > 0) readFrame(socket);
    }
}

void TextHandOffServer::readFrame(QLocalSocket* socket) {
    if (socket->bytesAvailable() < kHeaderBytes) return;
    char header[kHeaderBytes];
    // Peeking leaves the header in place until the whole frame has arrived, so a partial frame is
    // retried on the next readyRead.
    socket->peek(header, kHeaderBytes);
    const quint32 message = qFromLittleEndian<quint32>(header);
    const quint32 units = qFromLittleEndian<quint32>(header + 4);
    // An oversized length is refused at once rather than waited for.
    if (units > kMaxHandOffTextUnits) {
        emit peerRefused(QStringLiteral("frame of %1 units refused").arg(units));
        socket->abort();
        socket->deleteLater();
        return;
    }
    const qint64 frameBytes = kHeaderBytes + 2 * static_cast<qint64>(units);
    if (socket->bytesAvailable() < frameBytes) return;
    // Reads exactly one frame's bytes.
    const QByteArray frame = socket->read(frameBytes);
    QString text(static_cast<qsizetype>(units), Qt::Uninitialized);
    for (quint32 i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(frame.constData() + kHeaderBytes + 2 * i));
    // The frame is complete: the deadline is over. The receiver may open a
    // dialog, whose event loop may end the connection meanwhile.
    if (auto* deadline = socket->findChild<QTimer*>()) deadline->stop();
    // A handler that runs a nested event loop may let the socket be deleted, so it is checked
    // after the emit.
    QPointer<QLocalSocket> alive(socket);
    emit textReceived(message, text);
    if (!alive || socket->state() != QLocalSocket::ConnectedState) return;
    socket->write(&kHandledByte, 1);
    socket->flush();
    socket->disconnectFromServer();
    // If data is still pending, the disconnected connection made at accept deletes the socket
    // later instead.
    if (socket->state() == QLocalSocket::UnconnectedState) socket->deleteLater();
}

bool HandOffWindowExists(const QString& windowClass, const QString& folder) {
    QLocalSocket probe;
    // A connect within 500 ms counts as live. The probe is aborted at once, so the server sees no
    // frame from it.
    const bool live = ConnectTo(probe, HandOffSocketPath(folder, windowClass), 500);
    probe.abort();
    return live;
}

bool SendTextToWindow(const QString& windowClass, quint32 message, const QString& text,
                      const HandOffOptions& options) {
    const QString path = HandOffSocketPath(options.folder, windowClass);
    // Reports only when a callback is set, and always yields false.
    const auto fail = [&](const QString& detail) {
        if (options.reportFailure)
            options.reportFailure(QString::fromLatin1(kSendFailedCaption),
                                  QStringLiteral("Send Failed!\r\r") + detail +
                                      QStringLiteral("\r\r Please check target application and retry."));
        return false;
    };
    if (!QFileInfo::exists(path)) return fail(QStringLiteral(" No service or form found!"));
    QLocalSocket socket;
    if (!ConnectTo(socket, path, options.replyTimeoutMs))
        return fail(QStringLiteral(" handle is not for a Window!"));

    // From here on the text went out; like a window that closes between the
    // search and the send, a receiver that vanishes still counts as sent.
    socket.write(BuildFrame(message, text));
    // The results of both waits are ignored. The read wait is for the handled byte, and the send
    // counts as done either way.
    socket.waitForBytesWritten(options.replyTimeoutMs);
    socket.waitForReadyRead(options.replyTimeoutMs);
    socket.abort();
    if (options.delay) options.delay(20);
    return true;
}

bool OfferTextToWindow(const QString& windowClass, quint32 message, const QString& text,
                       const HandOffOptions& options) {
    if (!HandOffWindowExists(windowClass, options.folder)) return false;
    // The second attempt, and the 100 ms wait, happen only when the first send fails.
    if (SendTextToWindow(windowClass, message, text, options)) return true;
    const bool sent = SendTextToWindow(windowClass, message, text, options);
    if (options.delay) options.delay(100);
    return sent;
}

} // namespace millora
