/*
 * Parses and formats decimal numbers around one process-wide separator, filters edit-box
 * keystrokes, and cuts fields out of texts. The separator lives in a function-local atomic seeded
 * from the system locale, so every parser, formatter and key filter here reads the same value and
 * SetLocaleDecimalSeparator changes them all at once. Typed input goes through
 * NormalizeNumberText, which maps whichever accepted separator was typed onto the locale one, then
 * TryStrToFloatLocale, which rewrites it as plain ASCII for strtod. The search helpers take and
 * return 1-based positions, with 0 or an empty text for not found.
 */
#include "common/core/StringUtilities.h"

#include <QLocale>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>

namespace {

char16_t SystemDecimalSeparator() {
    const QString point = QLocale::system().decimalPoint();
    // An empty locale decimal point falls back to '.'.
    return point.isEmpty() ? u'.' : point.at(0).unicode();
}

std::atomic<char16_t>& SeparatorSetting() {
    // Seeded on the first call from any function here; a SetLocaleDecimalSeparator made before any
    // other call still wins, since its store runs after the seeding.
    static std::atomic<char16_t> separator{SystemDecimalSeparator()};
    return separator;
}

bool IsBlankLike(QChar c) {
    const ushort u = c.unicode();
    // NUL counts as blank here, but the capitalising routines exclude it on their own.
    return u == 0 || u == 9 || u == 10 || u == 13 || u == ' ';
}

// 0-based index of key in text, case-insensitive, or -1.
int FindKey(const QString& text, const QString& key, int from = 0) {
    // An empty key is never found, instead of matching at position 0.
    if (key.isEmpty()) return -1;
    return text.indexOf(key, from, Qt::CaseInsensitive);
}

} // namespace

QChar LocaleDecimalSeparator() {
    return QChar(SeparatorSetting().load());
}

void SetLocaleDecimalSeparator(QChar separator) {
    SeparatorSetting().store(separator.unicode());
}

// --- Number texts ---------------------------------------------------------

QString NormalizeNumberText(const QString& text, const QString& defaultText) {
    QString s = text.trimmed();
    // Empty or all-blank text yields defaultText as given, without normalising it.
    if (s.isEmpty()) return defaultText;

    QChar found;
    bool leading = false;
    // Only the first accepted separator is taken; digits and minus signs are skipped, and other
    // characters do not stop the search.
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c == u'-' || (c >= u'0' && c <= u'9')) continue;
        if (AcceptedDecimalSeparators.contains(c)) {
            found = c;
            leading = (i == 0);
            break;
        }
    }
    const QChar locale = LocaleDecimalSeparator();
    // Every occurrence of that character is replaced, e.g. ",5" becomes ".5" when the locale uses
    // ".".
    if (!found.isNull() && found != locale) s.replace(found, locale);
    // A separator at the very start gets a leading zero, so ",5" ends as "0.5"; "-,5" stays "-.5",
    // which the parser still reads.
    if (leading) s.prepend(u'0');
    return s;
}

double StrToFloatNormalized(const QString& text, const QString& defaultText) {
    return StrToFloatLocale(NormalizeNumberText(text, defaultText));
}

bool TryStrToFloatLocale(const QString& text, double& value) {
    const QString s = text.trimmed();
    if (s.isEmpty()) return false;
    const QChar sep = LocaleDecimalSeparator();
    QByteArray ascii;
    ascii.reserve(s.size());
    bool seenSep = false, seenDigit = false;
    // Builds an ASCII copy for strtod: the first locale separator becomes '.', a sign is allowed
    // only as the first character, and a second separator, a blank or a letter rejects the text.
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        if (c >= u'0' && c <= u'9') {
            ascii.append(char(c.unicode()));
            seenDigit = true;
        } else if (c == sep && !seenSep) {
            ascii.append('.');
            seenSep = true;
        } else if ((c == u'-' || c == u'+') && i == 0) {
            ascii.append(char(c.unicode()));
        } else if ((c == u'e' || c == u'E') && seenDigit && i + 1 < s.size()) {
            // Exponent: sign and digits only.
            ascii.append('e');
            // An 'e' counts only after a digit and with text behind it: "1,5e-3" with ',' as
            // separator becomes "1.5e-3", while "1e" and "1e-" fail.
            int j = i + 1;
            if (s.at(j) == u'-' || s.at(j) == u'+') ascii.append(char(s.at(j++).unicode()));
            if (j >= s.size()) return false;
            for (; j < s.size(); ++j) {
                if (s.at(j) < u'0' || s.at(j) > u'9') return false;
                ascii.append(char(s.at(j).unicode()));
            }
            break;
        } else {
            return false;
        }
    }
    // A lone sign such as "-" holds no digit and is refused.
    if (!seenDigit) return false;
    char* end = nullptr;
    const double v = std::strtod(ascii.constData(), &end);
    // strtod must consume the whole buffer, and an overflow to infinity is refused, so "1e999"
    // fails.
    if (end != ascii.constData() + ascii.size() || !std::isfinite(v)) return false;
    value = v;
    return true;
}

double StrToFloatLocale(const QString& text) {
    double v = 0;
    if (!TryStrToFloatLocale(text, v))
        throw EConvertError("'" + text.toStdString() + "' is not a valid floating point value");
    return v;
}

QString FloatToLocaleText(double value, int decimals) {
    QString s = QString::number(value, 'f', decimals);
    const QChar sep = LocaleDecimalSeparator();
    // QString::number always writes '.', so it is swapped for the locale separator afterwards.
    if (sep != u'.') s.replace(u'.', sep);
    return s;
}

QString FloatToDotText(double value) {
    return QString::number(value, 'f', 4);
}

QString FloatToGeneralDotText(double value) {
    // NaN and infinities are written as "0".
    if (!std::isfinite(value)) return QStringLiteral("0");
    QString s = QString::number(value, 'g', 15);
    if (s.contains(u'e')) {
        // Controllers do not read exponents: write the same digits in fixed form.
        const int exponent = value == 0 ? 0 : int(std::floor(std::log10(std::fabs(value))));
        // The fixed form keeps about 15 significant digits: 1e-7 has exponent -7 and gets 21
        // decimals, "0.000000100000000000000", stripped to "0.0000001"; 1e20 gets 0 decimals and
        // keeps all its zeros because it has no point.
        const int decimals = std::max(0, 14 - exponent);
        // At most 40 decimals: 1e-45 rounds to all zeros and is stripped to "0", and -1e-45 to
        // "-0", which the check below turns into "0".
        s = QString::number(value, 'f', std::min(decimals, 40));
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.')) s.chop(1);
        }
    }
    if (s == QStringLiteral("-0")) s = QStringLiteral("0");
    return s;
}

// --- Key filters ------------------------------------------------------------

namespace {

bool PassesUnchanged(QChar key) {
    const ushort k = key.unicode();
    // Control characters and DEL, such as backspace, are never refused.
    return k < 32 || k == 127;
}

void FilterNumberKey(QString text, const QString& selectedText, int cursorPosition, QChar& key,
                     bool allowMinus, Qt::CaseSensitivity selectionMatch) {
    // Works on a copy with the selection removed (QString::remove drops every occurrence of the
    // selected text), so a key that replaces a selection is judged against what will remain.
    if (!selectedText.isEmpty()) text.remove(selectedText, selectionMatch);
    if (PassesUnchanged(key)) return;
    const QChar sep = LocaleDecimalSeparator();
    if (key >= u'0' && key <= u'9') return;
    if (key == sep) {
        if (text.contains(sep)) key = QChar(0);
        return;
    }
    if (key == u'-' && allowMinus) {
        // Minus is accepted while the remaining text has fewer than two characters; from two on,
        // only at cursor 0 and only when no minus is there yet.
        if (text.size() >= 2 && (cursorPosition > 0 || text.contains(u'-'))) key = QChar(0);
        return;
    }
    key = QChar(0);
}

} // namespace

void FilterSignedNumberKey(const QString& text, const QString& selectedText, int cursorPosition, QChar& key) {
    FilterNumberKey(text, selectedText, cursorPosition, key, true, Qt::CaseSensitive);
}

void FilterUnsignedNumberKey(const QString& text, const QString& selectedText, QChar& key,
                             Qt::CaseSensitivity selectionMatch) {
    // With minus not allowed it falls through to refusal, and the cursor position plays no part.
    FilterNumberKey(text, selectedText, 0, key, false, selectionMatch);
}

void FilterDigitKey(const QString&, QChar& key) {
    const ushort k = key.unicode();
    if (k == 13) return;
    // Accepts digits, CR and the other control characters below 32, and DEL; refuses blanks,
    // punctuation below '0' and every character above '9'.
    if (((k >= 32 && k <= 47) || k > 57) && k != 127) key = QChar(0);
}

void FilterLetterKey(const QString& text, QChar& key) {
    const ushort k = key.unicode();
    // Backspace always passes; other control keys are refused like any non-letter.
    if (k == 8) return;
    const bool lower = k >= 'a' && k <= 'z';
    const bool upper = k >= 'A' && k <= 'Z';
    // A letter fits while the text holds fewer than three characters, selection not considered;
    // lower-case ASCII letters are raised by subtracting 32, so "a" arrives as "A".
    if ((lower || upper) && text.size() < 3) {
        if (lower) key = QChar(ushort(k - 32));
        return;
    }
    key = QChar(0);
}

// --- Text search and extraction -------------------------------------------

int LastPosText(const QString& text, const QString& key, int startOffset) {
    if (key.isEmpty()) return 0;
    // startOffset is 1-based; values outside 1..size-1 fall back to 1, which accepts any position.
    const int start = (startOffset > 0 && startOffset < text.size()) ? startOffset : 1;
    const int idx = text.lastIndexOf(key, -1, Qt::CaseInsensitive);
    // Only the last occurrence is tested: in "ABCABX" key "ab" is last at 1-based 4, so
    // startOffset 3 returns 4 and startOffset 5 returns 0.
    if (idx < 0 || idx + 1 < start) return 0;
    return idx + 1;
}

QString ExtractNumberAfter(QString& text, const QString& key) {
    const int idx = FindKey(text, key);
    if (idx < 0) return {};
    // Digits and '.' are collected; signs, blanks and letters end the number.
    static const QString numberChars = QStringLiteral("01234567890.");
    int end = idx + key.size();
    while (end < text.size() && numberChars.contains(text.at(end)))
        ++end;
    const QString collected = text.mid(idx + key.size(), end - idx - key.size());
    const QString word = key + collected;
    const int dot = collected.indexOf(u'.');
    // Only an 'F' in the key as passed, case-sensitively, triggers the cut; a word without a point
    // is returned untouched.
    if (dot < 0 || !word.contains(u'F')) return word;

    const QString whole = collected.left(dot);
    // A feed below 1 would become F0 (or a bare F): keep its fraction.
    bool ok = false;
    // A whole part that is empty, unreadable or zero keeps the fraction, so "F0.5" and "F.5" are
    // returned as found.
    if (whole.isEmpty() || whole.toLongLong(&ok) == 0 || !ok) return word;
    const QString truncated = key + whole;
    // Only the word found is rewritten, and only where it is written exactly so.
    if (QStringView(text).mid(idx, word.size()) == word) text.replace(idx, word.size(), truncated);
    return truncated;
}

QString ShowLineEnds(const QString& text) {
    QString s = text;
    // CRLF pairs are marked first; replacing lone CR before them would split each pair into
    // "<CR><LF>".
    if (s.size() > 1) s.replace(QStringLiteral("\r\n"), QStringLiteral("<CRLF>"));
    s.replace(QStringLiteral("\r"), QStringLiteral("<CR>"));
    s.replace(QStringLiteral("\n"), QStringLiteral("<LF>"));
    return s;
}

QString CopyUntilChar(const QString& text, int startPosition, QChar stopChar) {
    // startPosition is 1-based; 0 or below counts as 1, and a start past the end yields an empty
    // text.
    const int from = std::max(startPosition, 1) - 1;
    if (from >= text.size()) return {};
    const int stop = text.indexOf(stopChar, from);
    // The stop character is excluded, and without one the rest is taken: "X=12;Y" from 3 up to ';'
    // gives "12".
    return (stop < 0 ? text.mid(from) : text.mid(from, stop - from)).trimmed();
}

QString CopyTrimmed(const QString& text, int startPosition, int count) {
    const int from = std::max(startPosition, 1) - 1;
    if (from >= text.size()) return {};
    // A count of 0 or less takes everything to the end.
    return (count <= 0 ? text.mid(from) : text.mid(from, count)).trimmed();
}

QString CopyFromKey(const QString& text, const QString& key, int count) {
    const int idx = FindKey(text, key);
    if (idx < 0) return {};
    // The result starts with the key itself; idx + 1 turns the index into the 1-based position
    // CopyTrimmed expects.
    return CopyTrimmed(text, idx + 1, count);
}

QString ExtractBetween(const QString& text, const QString& startKey, const QString& endKey,
                       bool skipStartKey) {
    const int idx = FindKey(text, startKey);
    if (idx < 0) return {};
    const int start = skipStartKey ? idx + startKey.size() : idx;
    const int end = FindKey(text, endKey, start);
    // When the end key is missing, empty or found right at the start, the rest of the text is
    // returned.
    if (end > start) return text.mid(start, end - start).trimmed();
    return text.mid(start).trimmed();
}

QStringList SplitString(const QString& text, const QString& delimiter, int mode) {
    QStringList parts;
    QString rest = text.trimmed();
    if (rest.isEmpty()) return parts;
    if (!delimiter.isEmpty()) {
        int idx;
        // Delimiters match case-insensitively, and the remainder is trimmed after each cut, so
        // blanks around delimiters vanish.
        while ((idx = FindKey(rest, delimiter)) >= 0) {
            const QString part = rest.left(idx).trimmed();
            if (!part.isEmpty() || mode != 1) parts.append(part);
            rest = rest.mid(idx + delimiter.size()).trimmed();
        }
    }
    // A trailing empty part is never appended, even in mode 0: "a,,b," gives "a", "", "b" in mode
    // 0 and "a", "b" in mode 1.
    if (!rest.isEmpty()) parts.append(rest);
    return parts;
}

void UpCaseAsciiChar(QChar& c) {
    if (c >= u'a' && c <= u'z') c = QChar(ushort(c.unicode() - 32));
}

QString CapitalizeWords(const QString& text) {
    QString s = text.trimmed();
    QChar previous = u' ';
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        // The first character and each character after a space, tab, CR or LF is upper-cased; the
        // rest keep their case.
        if (IsBlankLike(previous) && previous.unicode() != 0) s[i] = c.toUpper();
        previous = c;
    }
    return s;
}

QString CapitalizeSentences(const QString& text) {
    QString s = text.trimmed();
    QChar before = u'.', previous = u' ';
    for (int i = 0; i < s.size(); ++i) {
        const QChar c = s.at(i);
        const bool prevBlank = IsBlankLike(previous) && previous.unicode() != 0;
        // A character is raised when the one before it is blank and the one before that is blank,
        // a period or a digit; the start values make the first character count. In "ok. fine" the
        // "f" becomes "F", in "a b" the "b" stays.
        const bool beforeOk = IsBlankLike(before) || before == u'.' || (before >= u'0' && before <= u'9');
        if (prevBlank && beforeOk) s[i] = c.toUpper();
        before = previous;
        previous = c;
    }
    return s;
}

void TidyStringList(QStringList& list) {
    // Re-splitting on CRLF also splits lines that themselves hold CRLF, and the outer trim drops
    // blank lines at both ends.
    const QString whole = list.join(QStringLiteral("\r\n")).trimmed();
    QStringList lines = whole.split(QStringLiteral("\r\n"));
    for (auto& line : lines)
        line = line.trimmed();
    QString text = lines.join(QStringLiteral("\r\n"));
    // One non-overlapping pass: a single empty line between two lines is removed, so "a", "", "b"
    // gives "a", "b".
    text.replace(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"));
    // An empty text becomes an empty list, not a list holding one empty string.
    list = text.isEmpty() ? QStringList{} : text.split(QStringLiteral("\r\n"));
}

TAxisValues& ClearAxisValues(TAxisValues& values) {
    values = {0.0, 0.0, 0.0, 0.0};
    // Returns the same array so the call can be used inline.
    return values;
}
