#pragma once
// Splits one G-code line into the tokens the editors colour: each token's
// kind decides its colour. Nothing carries from one line to the next.

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

enum class TtkTokenKind {
    tkAxis,
    tkComment,
    tkGCode,
    tkLineNo,
    tkMCode,
    tkNull,
    tkNumber,
    tkSpace,
    tkTSF,
    tkUnknown
};

struct TGCodeToken {
    TtkTokenKind kind;
    int start;
    int length;
    bool operator==(const TGCodeToken&) const = default;
};

// The token that begins at pos (pos < line.size()); returns the index just
// behind it.
int NextGCodeToken(QStringView line, int pos, TtkTokenKind& kind);
std::vector<TGCodeToken> TokenizeGCodeLine(QStringView line);

// The identifier and keyword side of the highlighter; the token rules above
// do not consult the keywords.
class TGCodeWords {
public:
    static QString GetLanguageName() { return QStringLiteral("General"); }
    static bool IsIdentChar(QChar c);
    bool IsKeyword(const QString& word) const;
    const QStringList& KeyWords() const { return keyWords_; }
    // Every entry is case-folded; the list is kept sorted for the search.
    void SetKeyWords(const QStringList& words);

private:
    QStringList keyWords_;
};
