#pragma once
// The panel's client of the maker's web service: text answers from
// "/Help/" keys and the firmware form. Every request is bounded in time and
// size, redirects stay on the configured host and never drop from https to
// http, and a failure is returned, never thrown.

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace millora {

struct WebServiceSettings {
    // Scheme and host (and port) of the service; https unless configured.
    QUrl base = QUrl(QStringLiteral("https://www.kavrel.example"));
    int timeoutMs = 6000;
    int maxRedirects = 3;
    qint64 maxReplyBytes = 8 * 1024 * 1024;
    int repostDelayMs = 333; // before a failed firmware post is repeated
    int attemptDelayMs = 4;  // before each request
};

// Reads the "Host" entry of the [WebService] group of an ini file; missing
// or unusable entries keep the defaults. Only http and https are taken.
WebServiceSettings LoadWebServiceSettings(const QString& iniFile);

// Waits while keeping the event loop alive (tests may pass their own).
using WebDelay = std::function<void(int milliseconds)>;
void PumpingDelay(int milliseconds);

struct WebReply {
    bool ok = false;
    int status = 0;
    QByteArray body;
    QString error;
};

using FormFields = QList<QPair<QString, QString>>;

class WebService {
public:
    explicit WebService(WebServiceSettings settings, WebDelay delay = PumpingDelay);
    ~WebService();
    WebService(const WebService&) = delete;
    WebService& operator=(const WebService&) = delete;

    const WebServiceSettings& settings() const { return settings_; }
    QString hostName() const { return settings_.base.host(); }

    // GET base + path.
    WebReply get(const QString& path);
    // POST base + path as multipart/form-data with the fields in order.
    WebReply postForm(const QString& path, const FormFields& fields);
    void delay(int ms) const {
        if (delay_ && ms > 0) delay_(ms);
    }

    // True for an http(s) URL on the configured host.
    bool isOwnUrl(const QUrl& url) const;

private:
    WebReply run(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send);

    WebServiceSettings settings_;
    WebDelay delay_;
};

} // namespace millora
