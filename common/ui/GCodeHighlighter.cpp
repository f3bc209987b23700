/*
 * Turns G-code text into coloured runs: highlightBlock hands each block to TokenizeGCodeLine and
 * gives each token's range the format of the attribute that GetTokenAttribute picks for its kind.
 * The eight attributes are built once in the constructor from a name, weight, slant and optional
 * BGR colour.
 */
#include "common/ui/GCodeHighlighter.h"

// Byte 0 is red, byte 1 green and byte 2 blue. For example 0xFF0000 gives red 0, green 0, blue
// 255, so comments are blue, 0x0000FF makes M-codes red and 0x008000 makes G-codes mid green.
QColor ColorFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF),
                  static_cast<int>((bgr >> 16) & 0xFF));
}

// Only the set properties go into the format, so a clear bold or italic flag leaves the editor's
// own weight and slant unchanged.
QTextCharFormat TSynHighlighterAttributes::format() const {
    QTextCharFormat f;
    if (bold) f.setFontWeight(QFont::Bold);
    if (italic) f.setFontItalic(true);
    if (foreground) f.setForeground(*foreground);
    return f;
}

namespace {

TSynHighlighterAttributes Attribute(const char* name, bool bold, bool italic,
                                    std::optional<std::uint32_t> bgr) {
    TSynHighlighterAttributes a;
    a.storageName = QString::fromLatin1(name);
    a.displayName = a.storageName;
    a.bold = bold;
    a.italic = italic;
    if (bgr) a.foreground = ColorFromBgr(*bgr);
    return a;
}

} // namespace

TSynGCodeSyn::TSynGCodeSyn(QObject* parent)
    : QSyntaxHighlighter(parent), CommentAttri(Attribute("Comment", false, true, 0xFF0000)),
      AxisAttri(Attribute("Axis", true, false, std::nullopt)),
      GCodeAttri(Attribute("GCode", true, false, 0x008000)),
      MCodeAttri(Attribute("MCode", true, false, 0x0000FF)),
      LineNoAttri(Attribute("Line Number", true, false, std::nullopt)),
      TSFAttri(Attribute("T, S, F Codes", true, false, std::nullopt)),
      NumberAttri(Attribute("Number", false, false, std::nullopt)),
      SpaceAttri(Attribute("Space", false, false, std::nullopt)) {}

// tkSpace and tkUnknown share one style. tkNull gets null, so highlightBlock leaves that range
// unformatted. The pointer refers to a member and lives as long as the highlighter does.
const TSynHighlighterAttributes* TSynGCodeSyn::GetTokenAttribute(TtkTokenKind kind) const {
    switch (kind) {
    case TtkTokenKind::tkAxis:
        return &AxisAttri;
    case TtkTokenKind::tkComment:
        return &CommentAttri;
    case TtkTokenKind::tkGCode:
        return &GCodeAttri;
    case TtkTokenKind::tkLineNo:
        return &LineNoAttri;
    case TtkTokenKind::tkMCode:
        return &MCodeAttri;
    case TtkTokenKind::tkNumber:
        return &NumberAttri;
    case TtkTokenKind::tkTSF:
        return &TSFAttri;
    case TtkTokenKind::tkSpace:
    case TtkTokenKind::tkUnknown:
        return &SpaceAttri;
    case TtkTokenKind::tkNull:
        break;
    }
    return nullptr;
}

void TSynGCodeSyn::highlightBlock(const QString& text) {
    for (const TGCodeToken& t : TokenizeGCodeLine(text))
        if (const TSynHighlighterAttributes* a = GetTokenAttribute(t.kind))
            setFormat(t.start, t.length, a->format());
}
