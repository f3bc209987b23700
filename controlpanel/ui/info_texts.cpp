/*
 * Builds the texts of the about, announcements and diagnostics windows, and posts the diagnostics
 * to the web service. The diagnostic fields come from one ordered list, which gives both the query
 * string and the results file. The uploader posts the query on an address that must be http(s),
 * with no other upload running. It reports only success or an error text from which the address
 * has been removed.
 */
#include "info_texts.h"

#include <QNetworkReply>
#include <QNetworkRequest>

namespace millora {

ControllerInfoLines ControllerInfoText(const QString& controllerId, const QString& model,
                                       const QString& firmware, const QString& bootloader) {
    auto orElse = [](const QString& text, const QString& missing) {
        const QString t = text.trimmed();
        return t.isEmpty() ? missing : t;
    };
    const QString notFound = QStringLiteral("Not Found");
    const QString fw = orElse(firmware, notFound);
    ControllerInfoLines lines;
    lines.controller = QStringLiteral("Controller ID: %1  Model: %2  Bootloader: %3")
                           .arg(orElse(controllerId, notFound), orElse(model, notFound),
                                orElse(bootloader, QStringLiteral("Unknown")));
    // Firmware text that already names the controller is shown as it is, so it gets no second
    // prefix. Otherwise, 1.4 becomes "Controller Firmware: 1.4".
    lines.firmware = fw.contains(QStringLiteral("controller"), Qt::CaseInsensitive)
                         ? fw
                         : QStringLiteral("Controller Firmware: %1").arg(fw);
    return lines;
}

QList<Announcement> ParseAnnouncements(const QString& text) {
    QList<Announcement> list;
    for (QString line : text.split(u'\n')) {
        line.remove(u'\r');
        if (line.trimmed().isEmpty()) continue;
        // Only the first = splits the line, so "Guide=a=b" gives the name Guide and the value a=b.
        // A line without = becomes a name with an empty value. Names are not trimmed.
        const int eq = line.indexOf(u'=');
        if (eq < 0)
            list.append({line, QString()});
        else
            list.append({line.left(eq), line.mid(eq + 1)});
    }
    return list;
}

QUrl AnnouncementUrl(const QString& value) {
    const QUrl url(value.trimmed(), QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || (scheme != QStringLiteral("http") && scheme != QStringLiteral("https")) ||
        url.host().isEmpty())
        return {};
    return url;
}

namespace {

// Both outputs walk this one list, so the query and the file always carry the same keys in the
// same order.
QList<std::pair<const char*, QString>> Fields(const DiagnosticResults& r) {
    return {{"customerid", r.CustomerID},
            {"controllerid", r.Controller_ID},
            {"softwareversion", r.Software_Version},
            {"modelnum", r.Model_Num},
            {"firmware", r.Firmware},
            {"isconnected", r.IsConnected},
            {"isprobepinactive", r.Is_Probe_Pin_Active},
            {"isprobepinopen", r.Is_Probe_Pin_Open},
            {"osname", r.OS_Name},
            {"loadfileresults", r.LoadFileResults},
            {"datesent", r.DateSent}};
}

} // namespace

QString DiagnosticQueryText(const DiagnosticResults& r) {
    QString text;
    for (const auto& [key, value] : Fields(r))
        text += u'&' + QLatin1String(key) + u'=' + QString::fromLatin1(QUrl::toPercentEncoding(value));
    return text;
}

QString DiagnosticFileText(const DiagnosticResults& r) {
    QString text;
    for (const auto& [key, value] : Fields(r))
        text += QLatin1String(key) + u'=' + value + u'\n';
    return text;
}

QString DiagnosticCustomerId(const QString& known) {
    // The cut to eight characters comes before the integer test: "123456789" gives "12345678",
    // while "12a" or a blank value gives "0".
    const QString id = known.trimmed().left(8);
    bool ok = false;
    id.toLongLong(&ok);
    return ok ? id : QStringLiteral("0");
}

QString ShownReply(const QString& reply) {
    QString text = reply;
    // CR LF has to be replaced first, or its two halves would show as <CR><LF>.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    text.replace(u'\n', QStringLiteral("<LF>"));
    text.replace(u'\r', QStringLiteral("<CR>"));
    return text;
}

DiagnosticUploader::DiagnosticUploader(QUrl service, QObject* parent)
    : QObject(parent), service_(std::move(service)) {}

bool DiagnosticUploader::upload(const DiagnosticResults& results) {
    const QString scheme = service_.scheme().toLower();
    // busy_ stays set from the post until the reply finishes, so a second call in that time
    // returns false.
    if (busy_ || service_.host().isEmpty() ||
        (scheme != QStringLiteral("https") && scheme != QStringLiteral("http")))
        return false;
    QUrl url = service_;
    // setPath and setQuery replace any path and query the configured address had.
    url.setPath(QStringLiteral("/RegVCP15023hDiag.aspx"));
    url.setQuery(DiagnosticQueryText(results), QUrl::StrictMode);
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader,
                      QStringLiteral("Mozilla/4.0 (compatible; MSIE 7.0; Windows NT 6.0; SLCC1"));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(timeoutMs);
    busy_ = true;
    QNetworkReply* reply = manager_.post(request, QByteArray());
    connect(reply, &QNetworkReply::finished, this, [this, reply, url] {
        // deleteLater keeps the reply readable for the rest of this handler.
        reply->deleteLater();
        busy_ = false;
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        if (reply->error() == QNetworkReply::NoError && status >= 200 && status < 300) {
            emit finished(true, QString());
            return;
        }
        // Error texts may quote the address, which carries the identifiers.
        QString error = status != 0 ? QStringLiteral("HTTP %1").arg(status) : reply->errorString();
        for (const QString& address : {url.toString(QUrl::FullyEncoded), url.toString()})
            error.replace(address, url.host());
        emit finished(false, error);
    });
    return true;
}

} // namespace millora
