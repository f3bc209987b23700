/*
 * Splits incoming reply text into length-capped lines, and sorts a line into garbage, ok, error,
 * status or message using the caller's ok and error words.
 */
#include "reply_lines.h"

namespace millora {

namespace {

// Only printable ASCII (0x20 to 0x7E) and tab count as readable.
bool Readable(const QString& line) {
    for (QChar c : line) {
        const ushort u = c.unicode();
        if ((u < 0x20 && u != u'\t') || u > 0x7E) return false;
    }
    return true;
}

} // namespace

ReplyKind ClassifyReplyLine(const QString& line, const QString& okText, const QString& errorText) {
    const QString text = line.trimmed();
    if (!Readable(text)) return ReplyKind::Garbage;
    // An empty okText or errorText disables its test. Ok needs the whole line in any letter case.
    // Error needs a prefix not followed by a letter, so "error" matches "ERROR:5" but not
    // "errors".
    if (!okText.isEmpty() && text.compare(okText, Qt::CaseInsensitive) == 0) return ReplyKind::Ok;
    if (!errorText.isEmpty() && text.startsWith(errorText, Qt::CaseInsensitive) &&
        (text.size() == errorText.size() || !text.at(errorText.size()).isLetter()))
        return ReplyKind::Error;
    if (text.startsWith(QLatin1Char('<')) && text.endsWith(QLatin1Char('>'))) return ReplyKind::Status;
    return ReplyKind::Message;
}

// CR or LF ends a line, so CRLF gives one line, and blank lines are skipped. Characters beyond
// maxLineChars_ are dropped and counted, and the line is flagged as cut. An unfinished line
// carries over to the next call.
std::vector<ReplyLine> ReplyLineSplitter::take(const QString& text) {
    std::vector<ReplyLine> lines;
    for (QChar c : text) {
        if (c == u'\r' || c == u'\n') {
            if (!partial_.isEmpty() || partialCut_) lines.push_back({partial_, partialCut_});
            partial_.clear();
            partialCut_ = false;
            continue;
        }
        if (partial_.size() >= maxLineChars_) {
            partialCut_ = true;
            ++dropped_;
            continue;
        }
        partial_.append(c);
    }
    return lines;
}

// The dropped count stays for takeDropped.
void ReplyLineSplitter::clear() {
    partial_.clear();
    partialCut_ = false;
}

qint64 ReplyLineSplitter::takeDropped() {
    const qint64 d = dropped_;
    dropped_ = 0;
    return d;
}

} // namespace millora
