/*
 * Checks the firmware service's replies before anything is written. ParseFirmwareReply splits the
 * body into lines and drops trailing blanks. It then requires kMinFirmwareReplyLines, checks the
 * upper-cased first line with IsFirmwareFileName, and checks the remaining lines with
 * IsValidIntelHex. FirmwareReplyNeedsRepost picks out error bodies for a second post. The other
 * helpers choose the boot-loader texts, placeholder names and serial sent in the form.
 */
#include "firmware_files.h"

#include <QRegularExpression>

namespace millora {

bool FirmwareReplyNeedsRepost(const QString& body) {
    if (body.trimmed().isEmpty()) return true;
    // Markers match anywhere in the body and are case-sensitive.
    static const char* const markers[] = {"ERR!", "Missing Data", "SqlException", "NullReferenceException"};
    for (const char* marker : markers)
        if (body.contains(QLatin1String(marker))) return true;
    return false;
}

bool IsFirmwareFileName(const QString& name) {
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9_-]+\\.HEX$"));
    // The anchored pattern refuses "../A.HEX" and "A.B.HEX". The 64-character cap includes ".HEX".
    return name.size() <= 64 && pattern.match(name).hasMatch();
}

namespace {

// Returns -1 when the characters at `at` are not a hex number, so callers can tell a failure from
// a byte of 0 to 255.
int HexByte(const QString& line, int at) {
    bool ok = false;
    const int v = line.mid(at, 2).toInt(&ok, 16);
    return ok ? v : -1;
}

bool Fail(QString* why, int lineNo, const char* text) {
    if (why) *why = QStringLiteral("line %1: %2").arg(lineNo).arg(QLatin1String(text));
    return false;
}

} // namespace

bool IsValidIntelHex(const QStringList& lines, QString* why) {
    bool sawEnd = false;
    int records = 0;
    for (int i = 0; i < lines.size(); ++i) {
        const QString line = lines[i].trimmed();
        // Blank lines are allowed only after the end record.
        if (line.isEmpty()) {
            if (sawEnd) continue;
            return Fail(why, i + 1, "empty line inside the file");
        }
        if (sawEnd) return Fail(why, i + 1, "data after the end record");
        // A record is ':' followed by hex pairs: length, two address bytes, type, data and
        // checksum. Those five fixed bytes give at least 11 characters.
        if (!line.startsWith(QLatin1Char(':')) || line.size() < 11 || (line.size() - 1) % 2 != 0)
            return Fail(why, i + 1, "not a record");
        const int length = HexByte(line, 1);
        // For example, length 0x10 means 16 data bytes, so the line must be 11 + 32 = 43
        // characters.
        if (length < 0 || line.size() != 11 + 2 * length) return Fail(why, i + 1, "wrong record length");
        int sum = 0;
        // Every byte is summed, the checksum included, and the low byte of the sum must be 0. For
        // ":00000001FF", the bytes add up to 0x100.
        for (int at = 1; at < line.size(); at += 2) {
            const int b = HexByte(line, at);
            if (b < 0) return Fail(why, i + 1, "not hexadecimal");
            sum += b;
        }
        if ((sum & 0xFF) != 0) return Fail(why, i + 1, "checksum mismatch");
        const int type = HexByte(line, 7);
        if (type > 5) return Fail(why, i + 1, "unknown record type");
        if (type == 1) sawEnd = true;
        ++records;
    }
    // The reported line is the list's last line number.
    if (!sawEnd) return Fail(why, lines.size(), "no end record");
    return records > 0;
}

FirmwareReply ParseFirmwareReply(const QString& body) {
    FirmwareReply r;
    // Lines split on CRLF, LF or CR. Trailing blank lines are then dropped, so a final newline
    // does not count toward lineCount.
    QStringList lines = body.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    while (!lines.isEmpty() && lines.last().trimmed().isEmpty())
        lines.removeLast();
    r.lineCount = lines.size();
    if (lines.size() < kMinFirmwareReplyLines) {
        r.error = QStringLiteral("reply too short");
        return r;
    }
    // The name is upper-cased first, so "image.hex" becomes "IMAGE.HEX" and passes.
    const QString first = lines.first().trimmed().toUpper();
    if (!first.contains(QStringLiteral(".HEX"))) {
        r.error = QStringLiteral("reply names no firmware file");
        return r;
    }
    // `usable` is set before the name check, so a refused name still leaves the reply usable but
    // not accepted.
    r.usable = true;
    if (!IsFirmwareFileName(first)) {
        r.error = QStringLiteral("refused file name");
        return r;
    }
    lines.removeFirst();
    QString why;
    if (!IsValidIntelHex(lines, &why)) {
        r.error = QStringLiteral("corrupt firmware file (") + why + QLatin1Char(')');
        return r;
    }
    r.accepted = true;
    r.fileName = first;
    r.content = lines;
    return r;
}

ControllerBootLoaders ControllerBootLoaderTexts(const QString& controllerID, const QString& bootloader) {
    // When both texts are known, both requests send the same boot loader. Otherwise two fixed
    // texts are sent in turn.
    if (!controllerID.isEmpty() && !bootloader.isEmpty()) return {bootloader, bootloader};
    return {QStringLiteral("b302"), QStringLiteral("b299")};
}

int LcdBootLoaderNumber(const QString& lcdBootloader) {
    QString digits = lcdBootloader;
    // Every 'b' is removed, so "b10" gives 10 and "bx" falls back to 5.
    digits.remove(QLatin1Char('b'));
    bool ok = false;
    const int n = digits.trimmed().toInt(&ok);
    return ok ? n : 5;
}

QList<LcdImageRequest> LcdImageRequests(const QString& lcdBootloader) {
    auto placeholder = [](int number) {
        // Numbers below 10 get IMAGE.HEX. An empty boot-loader text asks for both b5 and b10.
        return number < 10 ? QStringLiteral("IMAGE.HEX") : QStringLiteral("KV1300.HEX");
    };
    if (lcdBootloader.isEmpty())
        return {{QStringLiteral("b5"), placeholder(5)}, {QStringLiteral("b10"), placeholder(10)}};
    return {{lcdBootloader, placeholder(LcdBootLoaderNumber(lcdBootloader))}};
}

QString ProductSerialField(const QString& controllerID, const QString& lastControllerID) {
    if (!controllerID.isEmpty()) return controllerID;
    if (!lastControllerID.isEmpty()) return lastControllerID;
    return kUnknownIdentifier;
}

} // namespace millora
