#pragma once
// Rules for firmware files fetched from the maker's web service: which
// replies are usable, which file names are taken, and whether the content
// is a sound Intel HEX file, before anything is written or installed.

#include <QString>
#include <QStringList>

namespace millora {

// A reply with fewer lines is never used.
constexpr int kMinFirmwareReplyLines = 11;
// Largest reply body taken from the service (bytes).
constexpr qint64 kMaxFirmwareReplyBytes = 8 * 1024 * 1024;

// True for the server's error replies (and an empty one), which are posted
// once more.
bool FirmwareReplyNeedsRepost(const QString& body);

// A bare file name: letters, digits, "_" and "-", ending ".HEX". Anything
// with a folder part, dots elsewhere or other characters is refused.
bool IsFirmwareFileName(const QString& name);

// Intel HEX check: every line a record with a sound length and checksum,
// known record types, and an end-of-file record last. Empty lines at the end
// are allowed. On failure `why` names the first bad line.
bool IsValidIntelHex(const QStringList& lines, QString* why = nullptr);

// A parsed reply of the firmware request.
struct FirmwareReply {
    bool usable = false;   // at least 11 lines and ".HEX" in the first one
    bool accepted = false; // usable, a bare name and a sound HEX body
    QString fileName;      // upper-cased first line when accepted
    QStringList content;   // the lines after the first
    int lineCount = 0;     // lines of the reply
    QString error;         // why it was not accepted
};
FirmwareReply ParseFirmwareReply(const QString& body);

// Boot-loader texts of the two controller requests (first, repeat).
struct ControllerBootLoaders {
    QString first;
    QString repeat;
};
ControllerBootLoaders ControllerBootLoaderTexts(const QString& controllerID, const QString& bootloader);

// One LCD image request: the boot-loader text sent, and the file's name in
// messages until the reply names it.
struct LcdImageRequest {
    QString bootLoader;
    QString placeholderName;
};
QList<LcdImageRequest> LcdImageRequests(const QString& lcdBootloader);

// The pendant's boot-loader number: the text without any "b", 5 when not a
// number.
int LcdBootLoaderNumber(const QString& lcdBootloader);

// Field values of the firmware form for unknown identifiers.
inline const QString kUnknownIdentifier = QStringLiteral("UNKNOWN");
QString ProductSerialField(const QString& controllerID, const QString& lastControllerID);

} // namespace millora
