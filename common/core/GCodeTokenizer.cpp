/*
 * Classifies a G-code line into runs by their first character. TokenizeGCodeLine calls
 * NextGCodeToken from index 0 and uses each returned end as the next start, so the tokens cover
 * the line without gaps or overlaps. Numbers are measured by NumberEnd, and letter words with
 * trailing digits by LetterWithDigitsEnd. TGCodeWords keeps its keyword list case-folded and
 * sorted, so IsKeyword can use a binary search.
 */
#include "common/core/GCodeTokenizer.h"

#include <algorithm>

namespace {

bool IsDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(QChar c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// Yields NUL past the end, so one-character lookahead needs no separate bounds check.
QChar At(QStringView line, int i) {
    return i < line.size() ? line[i] : QChar(0);
}

// A number: digits, points and the letters E, e and x; a second point in a
// row ends it, and an x takes the hexadecimal digits after it and ends it.
int NumberEnd(QStringView line, int run) {
    // The first character (sign, point or digit) is taken unconditionally; "1..5" ends before the
    // double point as "1", and "0x1Fz" ends after "F".
    ++run;
    while (run < line.size()) {
        const QChar c = line[run];
        if (c == u'.') {
            if (At(line, run + 1) == u'.') break;
        } else if (c == u'x') {
            ++run;
            while (run < line.size() && IsHexDigit(line[run]))
                ++run;
            return run;
        } else if (!IsDigit(c) && c != u'e' && c != u'E') {
            break;
        }
        ++run;
    }
    return run;
}

int LetterWithDigitsEnd(QStringView line, int run, bool pointsAndCommas) {
    // With points and commas, "F1.5,2" is one token; for G, M and N, "G01.5" stops at the point.
    ++run;
    while (run < line.size()) {
        const QChar c = line[run];
        if (!IsDigit(c) && !(pointsAndCommas && (c == u'.' || c == u','))) break;
        ++run;
    }
    return run;
}

} // namespace

int NextGCodeToken(QStringView line, int pos, TtkTokenKind& kind) {
    const QChar c = line[pos];
    const char16_t u = c.unicode();
    // A NUL character becomes its own one-character token.
    if (u == 0) {
        kind = TtkTokenKind::tkNull;
        return pos + 1;
    }
    if (u == '\n') {
        kind = TtkTokenKind::tkSpace;
        return pos + 1;
    }
    if (u == '\r') {
        kind = TtkTokenKind::tkSpace;
        // A CR LF pair forms one space token; a lone CR forms one alone.
        return At(line, pos + 1) == u'\n' ? pos + 2 : pos + 1;
    }
    if (u <= 32) {
        kind = TtkTokenKind::tkSpace;
        // The run stops at NUL (code 0), so a NUL inside whitespace still gets its own tkNull
        // token.
        int run = pos + 1;
        while (run < line.size() && line[run].unicode() >= 1 && line[run].unicode() <= 32)
            ++run;
        return run;
    }
    switch (u) {
    case '$': {
        kind = TtkTokenKind::tkNumber;
        int run = pos + 1;
        while (run < line.size() && IsHexDigit(line[run]))
            ++run;
        return run;
    }
    case '(':
    case '*':
    case '/': {
        // The comment runs through the first ')' at or after its opening character, or to the end
        // of the line when there is none; this applies to '*' and '/' as well.
        kind = TtkTokenKind::tkComment;
        const auto close = line.indexOf(u')', pos);
        return close < 0 ? static_cast<int>(line.size()) : static_cast<int>(close) + 1;
    }
    case '+':
    case '-':
    case '.':
        kind = TtkTokenKind::tkNumber;
        return NumberEnd(line, pos);
    default:
        break;
    }
    if (IsDigit(c)) {
        kind = TtkTokenKind::tkNumber;
        return NumberEnd(line, pos);
    }
    // Upper-casing makes "x" and "X" the same kind; an axis letter is one character, and its value
    // follows as a separate number token.
    switch (c.toUpper().unicode()) {
    case 'A':
    case 'B':
    case 'C':
    case 'D':
    case 'H':
    case 'I':
    case 'J':
    case 'K':
    case 'P':
    case 'Q':
    case 'R':
    case 'W':
    case 'X':
    case 'Y':
    case 'Z':
        kind = TtkTokenKind::tkAxis;
        return pos + 1;
    case 'F':
    case 'S':
    case 'T':
        kind = TtkTokenKind::tkTSF;
        return LetterWithDigitsEnd(line, pos, true);
    case 'G':
        kind = TtkTokenKind::tkGCode;
        return LetterWithDigitsEnd(line, pos, false);
    case 'M':
        kind = TtkTokenKind::tkMCode;
        return LetterWithDigitsEnd(line, pos, false);
    case 'N':
        kind = TtkTokenKind::tkLineNo;
        return LetterWithDigitsEnd(line, pos, false);
    default:
        kind = TtkTokenKind::tkUnknown;
        return pos + 1;
    }
}

std::vector<TGCodeToken> TokenizeGCodeLine(QStringView line) {
    std::vector<TGCodeToken> tokens;
    int pos = 0;
    while (pos < line.size()) {
        TtkTokenKind kind;
        // Every branch of NextGCodeToken returns at least pos + 1, so this loop always advances
        // and ends.
        const int end = NextGCodeToken(line, pos, kind);
        tokens.push_back({kind, pos, end - pos});
        pos = end;
    }
    return tokens;
}

bool TGCodeWords::IsIdentChar(QChar c) {
    const char16_t u = c.unicode();
    return u == '_' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

bool TGCodeWords::IsKeyword(const QString& word) const {
    // The lookup folds the word the same way SetKeyWords folded the list; binary_search relies on
    // that list being sorted.
    const QString folded = word.toLower();
    return std::binary_search(keyWords_.cbegin(), keyWords_.cend(), folded);
}

void TGCodeWords::SetKeyWords(const QStringList& words) {
    keyWords_.clear();
    for (const QString& w : words)
        keyWords_ << w.toLower();
    // Sorting after folding makes the order match the folded words that IsKeyword searches with.
    std::sort(keyWords_.begin(), keyWords_.end());
}
