#pragma once
// Colours G-code in a text editor: the tokenizer decides each token's kind,
// the kind's attribute its style. Both programs' editors use it.

#include "common/core/GCodeTokenizer.h"

#include <QColor>
#include <QSyntaxHighlighter>
#include <QTextCharFormat>

#include <cstdint>
#include <optional>

// A colour given as a BGR number (red in the low byte).
QColor ColorFromBgr(std::uint32_t bgr);

struct TSynHighlighterAttributes {
    QString storageName;
    QString displayName;
    bool bold = false;
    bool italic = false;
    std::optional<QColor> foreground; // unset: the editor's text colour

    QTextCharFormat format() const;
};

class TSynGCodeSyn : public QSyntaxHighlighter {
    Q_OBJECT
public:
    explicit TSynGCodeSyn(QObject* parent = nullptr);

    TSynHighlighterAttributes CommentAttri;
    TSynHighlighterAttributes AxisAttri;
    TSynHighlighterAttributes GCodeAttri;
    TSynHighlighterAttributes MCodeAttri;
    TSynHighlighterAttributes LineNoAttri;
    TSynHighlighterAttributes TSFAttri;
    TSynHighlighterAttributes NumberAttri;
    TSynHighlighterAttributes SpaceAttri;

    // The attribute of a token kind; null for tkNull.
    const TSynHighlighterAttributes* GetTokenAttribute(TtkTokenKind kind) const;
    TGCodeWords& Words() { return words_; }

    // Call after changing attributes so that the shown text follows.
    void AttributesChanged() { rehighlight(); }

protected:
    void highlightBlock(const QString& text) override;

private:
    TGCodeWords words_;
};
