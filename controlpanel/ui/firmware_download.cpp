/*
 * Builds the firmware form, posts it to the service and writes an accepted reply into a folder.
 * DownloadFirmware gets its fields from FirmwareFormFields, reposts once within an attempt when
 * the reply failed or looks like an error, and hands the body to ParseFirmwareReply; only an
 * accepted reply reaches WriteLines. FirmwareFileSet keeps the paths of written files so that
 * clear(), which its destructor also runs, can delete them.
 */
#include "firmware_download.h"

#include "firmware_files.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>

namespace millora {

FormFields FirmwareFormFields(const FirmwareRequest& r) {
    // Empty identifiers go out as kUnknownIdentifier, so the form never carries a blank CustomerID
    // or ProductSerial.
    const QString customer = r.customerID.isEmpty() ? kUnknownIdentifier : r.customerID;
    const QString serial = r.productSerial.isEmpty() ? kUnknownIdentifier : r.productSerial;
    return {{QStringLiteral("CustomerID"), customer},
            {QStringLiteral("ProductSerial"), serial},
            {QStringLiteral("Product"), QStringLiteral("Dravik")},
            {QStringLiteral("BootLoader"), r.bootLoader},
            {QStringLiteral("UnitType"), r.unitType}};
}

namespace {

bool WriteLines(const QString& path, const QStringList& lines) {
    // QSaveFile writes to a temporary file and replaces `path` only on commit(), so a failed write
    // leaves no partial file there.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text)) return false;
    for (const QString& line : lines)
        file.write(line.toUtf8() + '\n');
    return file.commit();
}

} // namespace

FirmwareDownload DownloadFirmware(WebService& service, const FirmwareRequest& request, const QString& folder,
                                  int attempts, const CancelCheck& cancelled) {
    FirmwareDownload result;
    const FormFields fields = FirmwareFormFields(request);
    // With `attempts` zero or less, nothing is posted and the default result comes back with ok
    // false and no error text.
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (cancelled && cancelled()) {
            result.error = QStringLiteral("Cancelled");
            return result;
        }
        // The wait comes before every attempt, the first one included.
        service.delay(service.settings().attemptDelayMs);
        WebReply reply = service.postForm(kFirmwarePath, fields);
        ++result.posts;
        // An attempt makes at most two posts, and `posts` counts both. For example, three attempts
        // that each repost give 6. A marker in the second reply does not trigger a third post;
        // that reply goes straight on to parsing.
        if (!reply.ok || FirmwareReplyNeedsRepost(QString::fromUtf8(reply.body))) {
            service.delay(service.settings().repostDelayMs);
            reply = service.postForm(kFirmwarePath, fields);
            ++result.posts;
        }
        if (!reply.ok) {
            result.error = reply.error;
            // A failed attempt keeps its error and the loop moves on, so when attempts run out the
            // result holds the last attempt's error.
            continue;
        }
        const FirmwareReply parsed = ParseFirmwareReply(QString::fromUtf8(reply.body));
        result.replyLines = parsed.lineCount;
        if (!parsed.accepted) {
            result.error = parsed.error;
            continue;
        }
        result.fileName = parsed.fileName;
        // The name passed IsFirmwareFileName: a bare name, so it stays in the folder.
        const QString path = QDir(folder).filePath(parsed.fileName);
        // A write failure ends the loop at once. Unlike a bad reply, it is not retried.
        if (!WriteLines(path, parsed.content)) {
            result.error = QStringLiteral("Unable to write ") + path;
            return result;
        }
        result.path = path;
        result.ok = true;
        // Clears any error left by an earlier failed attempt.
        result.error.clear();
        return result;
    }
    return result;
}

void FirmwareFileSet::add(const QString& path) {
    // Empty and repeated paths are skipped, so clear() visits each file once.
    if (!path.isEmpty() && !paths_.contains(path)) paths_.append(path);
}

bool FirmwareFileSet::write(const QString& path, const QStringList& lines) {
    // The path is remembered even when the write fails. clear() then skips it if no file exists.
    add(path);
    return WriteLines(path, lines);
}

bool FirmwareFileSet::clear() {
    bool allGone = true;
    for (const QString& path : paths_) {
        // A file that is already gone counts as removed. The list is emptied either way, so a file
        // that could not be removed is forgotten.
        if (QFile::exists(path) && !QFile::remove(path)) allGone = false;
    }
    paths_.clear();
    return allGone;
}

} // namespace millora
