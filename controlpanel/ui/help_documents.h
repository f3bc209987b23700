#pragma once
// User guides and the software-version check against the maker's web
// service: which links are opened, where a document is kept, and how the
// version answer is worded.

#include "web_service.h"

#include <QString>
#include <QUrl>

namespace millora {

inline const QString kProgramVersion = QStringLiteral("v3.02 Build 10");

// The link the service gives for a key ("&#39;" read as "'"); the web site's
// downloads folder + fallbackFile when the service fails; empty otherwise.
QString GetDocumentLink(WebService& service, const QString& key, const QString& fallbackFile);

// The link as a URL that may be opened: http(s) on the configured host.
// Invalid otherwise (and for links of 12 characters or fewer).
QUrl OpenableLink(const WebService& service, const QString& link);

// A safe local name for a linked document: its last path part, "%20" read as
// blanks, without any folder part; empty when nothing usable is left.
QString DocumentFileName(const QUrl& link);

// Version check wording.
struct VersionQuestion {
    bool newer = false; // the answer is greater than the current version
    QString text;       // the question's text
};
VersionQuestion VersionCheckQuestion(const QString& answer, const QString& current = kProgramVersion);

// Answers of "/Help/getMillora_Version" + kind and "/Help/getMillora_Link" +
// kind; empty with `error` set on failure.
QString GetLatestVersion(WebService& service, const QString& kind, QString* error);
QString GetDownloadLink(WebService& service, const QString& kind, QString* error);

} // namespace millora
