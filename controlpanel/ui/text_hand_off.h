#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <sys/types.h>

class QLocalServer;
class QLocalSocket;

namespace millora {

// Message numbers of the texts the programs hand each other.
constexpr quint32 kOpenFileTextMessage = 1151;    // a second start's command line
constexpr quint32 kSnapshotRequestMessage = 1152; // frame-capture tool
constexpr quint32 kImageCollectionMessage = 1155; // 3D program's print control window

// Window classes that own a hand-off endpoint.
inline const QString kControlPanelFormClass = QStringLiteral("TControlPanelForm");
inline const QString kControlPanelClass = QStringLiteral("TControlPanel");
inline const QString kFrameCaptureClass = QStringLiteral("TfrmTrellin");
inline const QString kPrintControlClass = QStringLiteral("TfrmControl3D");

// Longest text a frame may carry, in UTF-16 code units; a bigger frame is
// treated as garbage and the connection dropped.
constexpr quint32 kMaxHandOffTextUnits = 32768;
// Peers served at the same time, and how long one may take to send its
// frame; more peers are refused, slower ones dropped.
constexpr int kMaxHandOffPeers = 8;
constexpr int kHandOffFrameTimeoutMs = 3000;

// The user's runtime folder (private to the user); the endpoints live there.
QString DefaultHandOffFolder();
QString HandOffSocketPath(const QString& folder, const QString& windowClass);

// Receiving end of one window class. Frames are: message number, text length
// in UTF-16 code units (both 32-bit little-endian), then the UTF-16LE text.
// The receiver answers one byte once the text was handled, which is what the
// sender waits for. Only peers of the same user are served.
class TextHandOffServer : public QObject {
    Q_OBJECT
public:
    explicit TextHandOffServer(QString windowClass, QString folder = DefaultHandOffFolder(),
                               QObject* parent = nullptr);
    ~TextHandOffServer() override;

    // Starts listening; a stale endpoint left by a crashed instance is
    // replaced, a live one (another running instance) is not. False then.
    bool listen();
    void close();
    bool isListening() const;
    QString socketPath() const { return socketPath_; }

    // The user whose peers are served; the current user unless a test says
    // otherwise.
    void setAllowedUser(uid_t uid) { allowedUid_ = uid; }
    // Bounds on peers (tests shorten them).
    void setPeerLimits(int maxPeers, int frameTimeoutMs) {
        maxPeers_ = maxPeers;
        frameTimeoutMs_ = frameTimeoutMs;
    }
    int peersServed() const { return peers_; }

signals:
    void textReceived(quint32 message, const QString& text);
    void peerRefused(const QString& reason);

private:
    void acceptPending();
    void readFrame(QLocalSocket* socket);

    QString windowClass_;
    QString socketPath_;
    QLocalServer* server_ = nullptr;
    uid_t allowedUid_;
    int maxPeers_ = kMaxHandOffPeers;
    int frameTimeoutMs_ = kHandOffFrameTimeoutMs;
    int peers_ = 0;
};

// Reports a failed hand-off to the operator (caption, text).
using HandOffFailureReport = std::function<void(const QString& caption, const QString& text)>;
// Waits while keeping the event loop alive.
using HandOffDelay = std::function<void(unsigned milliseconds)>;

struct HandOffOptions {
    QString folder = DefaultHandOffFolder();
    int replyTimeoutMs = 3000;
    HandOffFailureReport reportFailure; // none: nothing is shown
    HandOffDelay delay;                 // none: no wait after the send
};

// True when a live endpoint of that window class answers.
bool HandOffWindowExists(const QString& windowClass, const QString& folder = DefaultHandOffFolder());

// Hands one text to the window class's endpoint and waits until it was
// handled; true when it was sent.
bool SendTextToWindow(const QString& windowClass, quint32 message, const QString& text,
                      const HandOffOptions& options = {});

// The calling rule of callers that probe first: send only when the endpoint
// exists; when the first send fails, send once more, then wait 100 ms.
bool OfferTextToWindow(const QString& windowClass, quint32 message, const QString& text,
                       const HandOffOptions& options = {});

} // namespace millora
