/*
 * Checks three helpers on their own. Each line from the controller is sorted into ok, error,
 * status, message or garbage. A splitter holds partial input until a line end arrives and caps a
 * line's length. A rectangle is moved off the current line's rectangle. The cases are plain
 * values, so no application object is needed.
 */
#include "../common/QStringPrinter.h"
#include "progress_placement.h"
#include "reply_lines.h"

#include <gtest/gtest.h>

using namespace millora;

TEST(ReplyLines, ClassifiesEachKind) {
    struct Case {
        QString line;
        ReplyKind kind;
    } cases[] = {
        {"ok", ReplyKind::Ok},
        {" OK ", ReplyKind::Ok},
        {"error:20", ReplyKind::Error},
        {"error: Undefined feed rate", ReplyKind::Error},
        {"errors are fine", ReplyKind::Message}, // runs on into a longer word
        {"<Idle,MPos:0.0000,0.0000,0.0000,0.0000,0>", ReplyKind::Status},
        {"[Pgm End]", ReplyKind::Message},
        {"@LD:03", ReplyKind::Message},
        {"okay", ReplyKind::Message},
        {QString::fromLatin1("\x01\x07ZQ#garbl\xfe"), ReplyKind::Garbage},
        {QString::fromLatin1("ok\xff"), ReplyKind::Garbage},
    };
    // ClassifyReplyLine receives the ok and error words as arguments, and a failing case prints
    // its line.
    for (const Case& c : cases)
        EXPECT_EQ(ClassifyReplyLine(c.line, "ok", "error"), c.kind) << c.line.toStdString();
}

TEST(ReplyLines, SplitterKeepsWholeLinesAndCutsEndlessOnes) {
    // The cap is 8 characters. "err" is held until "or:2\r\n" completes it, and the empty line
    // that follows yields nothing.
    ReplyLineSplitter splitter(8);
    auto lines = splitter.take("ok\r\nerr");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "ok");
    lines = splitter.take("or:2\r\n\r\n");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].text, "error:2");
    EXPECT_FALSE(lines[0].cut);

    // 100000 characters with no line end: 8 are kept, so 99992 are counted as dropped.
    // takeDropped() returns the count and starts it again from zero.
    lines = splitter.take(QString(100000, 'A'));
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(splitter.takeDropped(), 100000 - 8);
    lines = splitter.take("ok\nok\n");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].cut); // the endless line ends here, cut
    EXPECT_EQ(lines[1].text, "ok");
    // The held line is already full at 8 characters, so the "ok" that ends it is dropped as well:
    // 2 more.
    EXPECT_EQ(splitter.takeDropped(), 2);
}

// The area is 1600 by 1000 and the line covers rows 480 to 499.
TEST(ProgressPlacement, StaysOffTheCurrentLine) {
    const QRect area(0, 0, 1600, 1000);
    const QRect line(100, 480, 800, 20);
    // Clear of the line: stays.
    EXPECT_EQ(PlaceOffLine(QRect(600, 100, 300, 120), line, area), QRect(600, 100, 300, 120));
    // Over the line: moves below it.
    const QRect below = PlaceOffLine(QRect(600, 440, 300, 120), line, area);
    // The box covers rows 440 to 559 and so crosses the line. It has to end up starting below row
    // 499.
    EXPECT_FALSE(below.intersects(line));
    EXPECT_GT(below.top(), line.bottom());
    // No room below: above it.
    const QRect lowLine(100, 940, 800, 20);
    // The line covers rows 940 to 959. A 120-high box below it would end at row 1079, outside the
    // area, so it goes above.
    const QRect above = PlaceOffLine(QRect(600, 900, 300, 120), lowLine, area);
    EXPECT_FALSE(above.intersects(lowLine));
    EXPECT_LT(above.bottom(), lowLine.top());
}
