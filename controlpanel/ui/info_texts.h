#pragma once
// Texts of the about, announcements and diagnostics windows, and the
// diagnostics upload to the maker's web service.

#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QUrl>

namespace millora {

// Controller line and firmware line of the about window.
struct ControllerInfoLines {
    QString controller, firmware;
};
ControllerInfoLines ControllerInfoText(const QString& controllerId, const QString& model,
                                       const QString& firmware, const QString& bootloader);

// One "name=address" line of the announcements file.
struct Announcement {
    QString name, value;
};
QList<Announcement> ParseAnnouncements(const QString& text);
// The address an announcement may open: only an http(s) web address with a
// host; anything else (files, programs, other schemes) gives an empty URL.
QUrl AnnouncementUrl(const QString& value);

struct DiagnosticResults {
    QString CustomerID, Controller_ID, Software_Version, Model_Num, Firmware, IsConnected,
        Is_Probe_Pin_Active, Is_Probe_Pin_Open, OS_Name, LoadFileResults, DateSent;
};
// "&customerid=..&controllerid=.." with URL-encoded values, in file order.
QString DiagnosticQueryText(const DiagnosticResults& r);
// The results file's lines ("customerid=..").
QString DiagnosticFileText(const DiagnosticResults& r);
// At most 8 characters, "0" when not an integer.
QString DiagnosticCustomerId(const QString& known);

// A controller reply as the debug panel lists it: CR LF, LF and CR shown as
// "<CRLF>", "<LF>" and "<CR>".
QString ShownReply(const QString& reply);

inline const QString DefaultServiceUrl = QStringLiteral("https://www.kavrel.com");

// Posts the diagnostics to the service; one upload at a time. Only the
// outcome is reported, never the values sent.
class DiagnosticUploader : public QObject {
    Q_OBJECT
public:
    explicit DiagnosticUploader(QUrl service = QUrl(DefaultServiceUrl), QObject* parent = nullptr);
    // False when an upload is already under way or the service address is
    // not a web address.
    bool upload(const DiagnosticResults& results);
    int timeoutMs = 15000;

signals:
    void finished(bool ok, const QString& error);

private:
    QUrl service_;
    QNetworkAccessManager manager_;
    bool busy_ = false;
};

} // namespace millora
