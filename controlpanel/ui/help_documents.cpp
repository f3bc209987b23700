/*
 * Gets help-document links and the latest version answers from the web service, turns a link into
 * a URL that may be opened or into a local file name, and words the version question. Each service
 * query waits the configured attempt delay and then does one GET, whose body is read as trimmed
 * UTF-8. A failed query gives an empty string, or the downloads-folder address for a document link
 * that names a fallback file.
 */
#include "help_documents.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace millora {

QString GetDocumentLink(WebService& service, const QString& key, const QString& fallbackFile) {
    service.delay(service.settings().attemptDelayMs);
    const WebReply reply = service.get(QStringLiteral("/Help/") + key);
    if (reply.ok)
        return QString::fromUtf8(reply.body).trimmed().replace(QStringLiteral("&#39;"), QStringLiteral("'"));
    if (fallbackFile.isEmpty()) return QString();
    QUrl url = service.settings().base;
    // setPath replaces any path the base address already has, so the result is always /Downloads/
    // plus the file name on the base host.
    url.setPath(QStringLiteral("/Downloads/") + fallbackFile);
    return url.toString();
}

QUrl OpenableLink(const WebService& service, const QString& link) {
    if (link.trimmed().size() <= 12) return QUrl();
    const QUrl url(link.trimmed(), QUrl::StrictMode);
    return service.isOwnUrl(url) ? url : QUrl();
}

QString DocumentFileName(const QUrl& link) {
    QString name = link.path(QUrl::FullyDecoded);
    // lastIndexOf gives -1 when the separator is absent, and +1 then keeps the whole string. The
    // backslash pass catches separators that only show up once %5C is decoded. For example,
    // /docs/My%20Guide.pdf gives My Guide.pdf.
    name = name.mid(name.lastIndexOf(QLatin1Char('/')) + 1);
    name = name.mid(name.lastIndexOf(QLatin1Char('\\')) + 1);
    // Nothing that could leave the documents folder or hide the file.
    name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9 _.,()'-]")), QStringLiteral("_"));
    while (name.startsWith(QLatin1Char('.')))
        name.remove(0, 1);
    name = name.trimmed();
    return name.left(128);
}

VersionQuestion VersionCheckQuestion(const QString& answer, const QString& current) {
    VersionQuestion q;
    QString mine = current;
    if (mine.contains(QStringLiteral("Beta")) && !answer.contains(QStringLiteral("Beta")))
        mine.replace(QStringLiteral("Beta"), QStringLiteral("Build"));
    // This is plain string order, not numeric order: v3.03 Build 1 against v3.02 Build 10 first
    // differs at 3 over 2, so newer is true and the text asks to download now.
    q.newer = QString::compare(answer, mine, Qt::CaseSensitive) > 0;
    const QString first = q.newer ? QString() : QStringLiteral("not ");
    const QString second = q.newer ? QStringLiteral("now") : QStringLiteral("anyway");
    q.text = QStringLiteral("[") + answer + QStringLiteral("]  is available ") + QStringLiteral("and may ") +
             first + QStringLiteral("be newer than this version [") + current + QStringLiteral("].") +
             QStringLiteral("\r\n") + QStringLiteral("Would you like to download it ") + second +
             QStringLiteral("?");
    return q;
}

namespace {
QString HelpText(WebService& service, const QString& path, QString* error) {
    service.delay(service.settings().attemptDelayMs);
    const WebReply reply = service.get(path);
    if (!reply.ok) {
        // error is written only on failure and only when given, so on success it keeps its old
        // value.
        if (error) *error = reply.error;
        return QString();
    }
    return QString::fromUtf8(reply.body).trimmed();
}
} // namespace

QString GetLatestVersion(WebService& service, const QString& kind, QString* error) {
    return HelpText(service, QStringLiteral("/Help/getMillora_Version") + kind, error);
}

QString GetDownloadLink(WebService& service, const QString& kind, QString* error) {
    return HelpText(service, QStringLiteral("/Help/getMillora_Link") + kind, error);
}

} // namespace millora
