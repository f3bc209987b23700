/*
 * Pure string rules that classify and rewrite single G-code lines of a serial run. PrepareRunLine
 * is the only one that keeps state, and that state lives in the RunModalWords the caller passes in
 * across lines. The other functions only classify a line, or pick a value out of it, for the run
 * loop's waits and status queries. Each regular expression is a function-local static, compiled
 * once.
 */
#include "stream_line_rules.h"

#include <QRegularExpression>

namespace millora {

namespace {

const QRegularExpression& UnitWord() {
    // The lookahead keeps longer numbers out: G20 and G21 match, but G210 does not.
    static const QRegularExpression re(QStringLiteral("G(2[01])(?![0-9])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

const QRegularExpression& DistanceWord() {
    static const QRegularExpression re(QStringLiteral("G(9[01])(?![0-9])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re;
}

// The last match of a modal group in the line, upper-cased; empty when the
// line does not set the group.
QString LastWord(const QString& line, const QRegularExpression& re) {
    // When a group appears twice, the later word wins. For example, "G20 X1 G21" gives G21.
    QString word;
    auto it = re.globalMatch(line);
    while (it.hasNext())
        word = it.next().captured(0).toUpper();
    return word;
}

} // namespace

QString FeedWordOf(const QString& line) {
    const int at = line.indexOf(QLatin1Char('F'), 0, Qt::CaseInsensitive);
    if (at < 0) return {};
    QString word = QStringLiteral("F");
    // Stops at the first character that is neither a digit nor a point. So "F12.5X3" gives
    // "F12.5", and a bare "F" gives "F".
    for (int i = at + 1; i < line.size(); ++i) {
        const QChar c = line[i];
        if (!c.isDigit() && c != QLatin1Char('.')) break;
        word += c;
    }
    return word;
}

QString PrepareRunLine(const QString& input, RunModalWords& modal) {
    QString line = input;
    QString feed;
    const int at = line.indexOf(QLatin1Char('F'), 0, Qt::CaseInsensitive);
    if (at >= 0) {
        // The word as written (its letter may be lower case), then its
        // integer part: the controller takes whole feeds only.
        int end = at + 1;
        while (end < line.size() && (line[end].isDigit() || line[end] == QLatin1Char('.')))
            ++end;
        const QString written = line.mid(at, end - at);
        const int point = written.indexOf(QLatin1Char('.'));
        // "F.5" has its point at index 1 and so becomes a bare "F".
        feed = point >= 0 ? written.left(point) : written;
        // The line keeps the letter as written. Only the stored modal word is forced to an
        // upper-case F on the next line.
        line.replace(at, end - at, feed);
        feed[0] = QLatin1Char('F');
        modal.feedRate = feed;
    }

    const QString unit = LastWord(line, UnitWord());
    const QString distance = LastWord(line, DistanceWord());
    // The modal words are updated before the missing groups are worked out. That way the words the
    // line sets itself are never also prepended.
    if (!unit.isEmpty()) modal.unit = unit;
    if (!distance.isEmpty()) modal.distanceMode = distance;

    if (at >= 0) {
        QString missing;
        if (distance.isEmpty()) missing += modal.distanceMode + QLatin1Char(' ');
        if (unit.isEmpty()) missing += modal.unit + QLatin1Char(' ');
        // The insertion point is still valid, because the replacement only changed text from that
        // index on. With the defaults, "f12.7 X1" becomes "G90 G20 f12 X1".
        if (!missing.isEmpty()) line.insert(at, missing);
    }
    return line;
}

QString LaserMessageOf(const QString& line) {
    // Only the first "$DL" counts. Only a trailing ")" is cut; anything before the message is
    // dropped.
    if (line.size() <= 3) return {};
    const int at = line.indexOf(QStringLiteral("$DL"));
    if (at < 0) return {};
    QString message = line.mid(at + 3);
    if (message.endsWith(QLatin1Char(')'))) message.chop(1);
    return message;
}

QChar RasterBufferOf(const QString& line) {
    // The "$" must lead the line, but "$BH" may stand anywhere in it. "$BH2…" gives '2'.
    if (line.size() > 3 && line.startsWith(QLatin1Char('$')) && line.contains(QStringLiteral("$BH")))
        return line[3];
    return QChar();
}

bool IsProgramEndLine(const QString& line) {
    // The lookbehind rejects a letter directly before the M, in either case. The lookahead rejects
    // M20 and M2.5, while M002 still matches.
    static const QRegularExpression re(QStringLiteral("(?<![A-Z])M0*(2|30)(?![0-9.])"),
                                       QRegularExpression::CaseInsensitiveOption);
    return re.match(line).hasMatch();
}

bool StartsSpindleOrLaser(const QString& line) {
    return line.startsWith(QLatin1Char('M'), Qt::CaseInsensitive) &&
           (line.contains(QLatin1Char('3')) || line.contains(QLatin1Char('4')));
}

bool MovesAnAxis(const QString& line) {
    // The test for X, Y, Z and A is case-sensitive, so a line with only lower-case axis letters
    // does not count.
    if (line.startsWith(QLatin1Char('$')) || line.startsWith(QLatin1Char('('))) return false;
    for (QChar axis : {QLatin1Char('X'), QLatin1Char('Y'), QLatin1Char('Z'), QLatin1Char('A')})
        if (line.contains(axis)) return true;
    return false;
}

qint64 DwellMsOf(const QString& line) {
    static const QRegularExpression dwell(QStringLiteral("(?<![A-Z])G0*4(?![0-9.])"),
                                          QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression seconds(QStringLiteral("P\\s*([0-9]*\\.?[0-9]+)"),
                                            QRegularExpression::CaseInsensitiveOption);
    // G04 matches, but G40 and G4.1 do not.
    if (line.startsWith(QLatin1Char('$')) || !dwell.match(line).hasMatch()) return 0;
    const QRegularExpressionMatch m = seconds.match(line);
    if (!m.hasMatch()) return 0;
    // Takes the first P value and truncates it: "G4 P1.5" gives 1500, and "G4 P0.0004" gives 0.
    return static_cast<qint64>(m.captured(1).toDouble() * 1000.0);
}

bool IsProbeLine(const QString& line) {
    return line.contains(QStringLiteral("G38"), Qt::CaseInsensitive) ||
           line.contains(QStringLiteral("$B[P"), Qt::CaseInsensitive);
}

} // namespace millora
