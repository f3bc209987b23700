// The editor colours of G-code: BGR colour numbers become the right colours
// and each token kind gets its attribute's style.

#include "common/ui/GCodeHighlighter.h"

#include <QApplication>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <gtest/gtest.h>

namespace {

// Highlighting a QTextDocument needs an application object; one is made on the first call and kept
// for the rest of the process. argc and argv are static because QApplication keeps using them.
void EnsureApplication() {
    static int argc = 1;
    static char name[] = "gcode_highlighter_test";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance()) new QApplication(argc, argv);
}

// Returns the format of the range holding position, ranges being half-open from start to
// start+length, or a default format when none covers it.
QTextCharFormat FormatAt(const QTextBlock& block, int position) {
    for (const QTextLayout::FormatRange& r : block.layout()->formats())
        if (position >= r.start && position < r.start + r.length) return r.format;
    return {};
}

// The number holds blue in its high byte and red in its low byte, so 0xFF0000 is pure blue.
TEST(GCodeHighlighter, BgrNumbersBecomeColours) {
    EXPECT_EQ(ColorFromBgr(0xFF0000), QColor(0, 0, 255));
    EXPECT_EQ(ColorFromBgr(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(ColorFromBgr(0x008080), QColor(128, 128, 0));
}

// Positions 0, 3, 6 and 10 fall in the G word, the M word, the axis word and the comment; the axis
// style is bold with no colour of its own until one is set.
TEST(GCodeHighlighter, TokensTakeTheirAttributes) {
    EnsureApplication();
    QTextDocument doc;
    auto* syn = new TSynGCodeSyn(&doc);
    syn->setDocument(&doc);
    doc.setPlainText("G1 M3 X2 (note)");
    syn->rehighlight(); // the first pass otherwise waits for the event loop
    const QTextBlock block = doc.firstBlock();
    EXPECT_EQ(FormatAt(block, 0).foreground().color(), QColor(0, 128, 0));
    EXPECT_EQ(FormatAt(block, 0).fontWeight(), QFont::Bold);
    EXPECT_EQ(FormatAt(block, 3).foreground().color(), QColor(255, 0, 0));
    EXPECT_EQ(FormatAt(block, 6).fontWeight(), QFont::Bold);
    EXPECT_FALSE(FormatAt(block, 6).hasProperty(QTextFormat::ForegroundBrush));
    EXPECT_TRUE(FormatAt(block, 10).fontItalic());
    EXPECT_EQ(FormatAt(block, 10).foreground().color(), QColor(0, 0, 255));

    // The owner may recolour after creation.
    syn->AxisAttri.foreground = ColorFromBgr(0xFF0000);
    // AttributesChanged re-applies the styles, so the new axis colour shows without another
    // rehighlight call.
    syn->AttributesChanged();
    EXPECT_EQ(FormatAt(doc.firstBlock(), 6).foreground().color(), QColor(0, 0, 255));
    // tkNull has no attribute, and unknown tokens share the space attribute.
    EXPECT_EQ(syn->GetTokenAttribute(TtkTokenKind::tkNull), nullptr);
    EXPECT_EQ(syn->GetTokenAttribute(TtkTokenKind::tkUnknown), &syn->SpaceAttri);
}

} // namespace
