/*
 * Sends single HTTP requests to one configured service host and turns every outcome into a
 * WebReply rather than an exception. get and postForm build the URL from the configured base plus
 * a path, then hand a request-making callback to run. run owns the whole exchange: a fresh network
 * manager, a nested event loop, a timeout, a size cap, and a redirect check built on isOwnUrl.
 * LoadWebServiceSettings fills the base from an ini file, and PumpingDelay waits without freezing
 * the event loop. Each call is synchronous and returns only once its reply has finished or been
 * aborted.
 */
#include "web_service.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHttpMultiPart>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>

namespace millora {

// A missing entry reads as an empty string, which gives an invalid URL, so the default base stays;
// an entry with no host or with a scheme other than http or https is ignored the same way.
WebServiceSettings LoadWebServiceSettings(const QString& iniFile) {
    WebServiceSettings s;
    QSettings ini(iniFile, QSettings::IniFormat);
    const QUrl host(ini.value(QStringLiteral("WebService/Host")).toString().trimmed());
    if (host.isValid() && !host.host().isEmpty() &&
        (host.scheme() == QLatin1String("https") || host.scheme() == QLatin1String("http")))
        s.base = host.adjusted(QUrl::RemovePath | QUrl::RemoveQuery | QUrl::RemoveFragment);
    return s;
}

// Runs a nested event loop until the single-shot timer quits it, so window events and network
// replies keep being processed during the wait; handlers for those events can therefore run before
// this returns.
void PumpingDelay(int milliseconds) {
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    loop.exec();
}

WebService::WebService(WebServiceSettings settings, WebDelay delay)
    : settings_(std::move(settings)), delay_(std::move(delay)) {}

WebService::~WebService() = default;

bool WebService::isOwnUrl(const QUrl& url) const {
    if (!url.isValid() || url.host().isEmpty()) return false;
    if (url.scheme() != QLatin1String("https") && url.scheme() != QLatin1String("http")) return false;
    // An https base refuses any plain http URL, even one on the same host.
    if (settings_.base.scheme() == QLatin1String("https") && url.scheme() != QLatin1String("https"))
        return false;
    // Only the host names are compared, ignoring case; port and path play no part.
    return url.host().compare(settings_.base.host(), Qt::CaseInsensitive) == 0;
}

WebReply WebService::get(const QString& path) {
    QUrl url = settings_.base;
    // setPath replaces the base's path entirely; the lambda below captures url by reference, which
    // holds because run has finished before this method returns.
    url.setPath(path);
    return run([&](QNetworkAccessManager& nam) {
        QNetworkRequest request(url);
        // With the user-verified policy, Qt waits at each redirect until redirectAllowed is
        // emitted, which lets run inspect the target first.
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(settings_.maxRedirects);
        return nam.get(request);
    });
}

WebReply WebService::postForm(const QString& path, const FormFields& fields) {
    QUrl url = settings_.base;
    url.setPath(path);
    return run([&](QNetworkAccessManager& nam) {
        auto* form = new QHttpMultiPart(QHttpMultiPart::FormDataType);
        for (const auto& [name, value] : fields) {
            QHttpPart part;
            part.setHeader(QNetworkRequest::ContentDispositionHeader,
                           QStringLiteral("form-data; name=\"%1\"").arg(name));
            part.setBody(value.toUtf8());
            form->append(part);
        }
        QNetworkRequest request(url);
        request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                             QNetworkRequest::UserVerifiedRedirectPolicy);
        request.setMaximumRedirectsAllowed(settings_.maxRedirects);
        QNetworkReply* reply = nam.post(request, form);
        // Parenting the multipart body to the reply keeps it alive during the upload and frees it
        // when run deletes the reply.
        form->setParent(reply);
        return reply;
    });
}

WebReply WebService::run(const std::function<QNetworkReply*(QNetworkAccessManager&)>& send) {
    WebReply result;
    // A manager per request: nothing is kept between requests (the connection
    // is dropped after each, as the service expects).
    QNetworkAccessManager nam;
    // Auto-deletion is off because the unique_ptr below owns the reply, which is still read after
    // the loop; it is declared after nam, so it is destroyed before the manager.
    nam.setAutoDeleteReplies(false);
    std::unique_ptr<QNetworkReply> reply(send(nam));
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    bool timedOut = false, tooBig = false, refusedRedirect = false;
    QObject::connect(&deadline, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        // Aborting makes the reply finish, which quits the loop; the flag lets the result say why
        // it ended.
        reply->abort();
    });
    QObject::connect(reply.get(), &QNetworkReply::redirected, &loop, [&](const QUrl& target) {
        if (isOwnUrl(target) &&
            !(reply->url().scheme() == QLatin1String("https") && target.scheme() != QLatin1String("https"))) {
            emit reply->redirectAllowed();
        } else {
            refusedRedirect = true;
            reply->abort();
        }
    });
    QObject::connect(reply.get(), &QNetworkReply::downloadProgress, &loop,
                     [&](qint64 received, qint64 total) {
                         // total is -1 when the server sends no length, so then only the received
                         // count can trip the cap; with an 8 MiB cap, a declared length of 9 MiB
                         // aborts on the first progress signal.
                         if (received > settings_.maxReplyBytes || total > settings_.maxReplyBytes) {
                             tooBig = true;
                             reply->abort();
                         }
                     });
    QObject::connect(reply.get(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
    deadline.start(settings_.timeoutMs);
    // A reply that has already finished, for example one that failed at once, would never emit
    // finished again, so the loop is skipped.
    if (!reply->isFinished()) loop.exec();
    deadline.stop();

    // Zero when no HTTP status arrived, as after an abort or a connection failure.
    result.status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    // The abort flags are tested before the network error, because an abort also sets an error
    // whose text would hide the real reason.
    if (timedOut)
        result.error = QStringLiteral("No answer from ") + settings_.base.host();
    else if (tooBig)
        result.error = QStringLiteral("Answer too large");
    else if (refusedRedirect)
        result.error = QStringLiteral("Redirect refused");
    else if (reply->error() != QNetworkReply::NoError)
        result.error = reply->errorString();
    else if (result.status < 200 || result.status >= 300)
        result.error = QStringLiteral("HTTP status %1").arg(result.status);
    else {
        result.body = reply->readAll();
        // The progress check only works while the loop runs, so the body that is read here is
        // capped again.
        if (result.body.size() > settings_.maxReplyBytes) {
            result.body.clear();
            result.error = QStringLiteral("Answer too large");
        } else {
            result.ok = true;
        }
    }
    return result;
}

} // namespace millora
