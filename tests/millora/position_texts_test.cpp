/*
 * Tests ComposePositionTexts, which turns four axis values and the run flag into optional axis
 * texts, a router location line, and the caption and state of the move-to-start button. Axis
 * formats with three decimals and serves as both formatters in most calls; kNoAxisValue marks an
 * axis that gets no text.
 */
#include "position_texts.h"

#include <gtest/gtest.h>

using namespace millora;

namespace {
QString Axis(double v) {
    return QString::number(v, 'f', 3);
}
} // namespace

TEST(PositionTexts, SkipsAxesWithoutValue) {
    const PositionTexts t = ComposePositionTexts({1.5, kNoAxisValue, -0.25, kNoAxisValue}, false, Axis, Axis);
    EXPECT_EQ(t.axis[0], QString("1.500"));
    EXPECT_FALSE(t.axis[1].has_value());
    EXPECT_EQ(t.axis[2], QString("-0.250"));
    EXPECT_FALSE(t.axis[3].has_value());
    EXPECT_FALSE(t.routerLocation.has_value()); // Y has no value
}

TEST(PositionTexts, RouterLocationAndMoveToStart) {
    struct Case {
        std::array<double, 4> p;
        bool runOn;
        const char* caption;
        bool enabled;
    } cases[] = {
        {{1, 2, 0, 0}, false, "Move to X0 Y0", true},
        {{0, 0, 3, 0}, false, "Move to Z0", true},
        {{0, 0, 0, 0}, false, "Move to X0 Y0", false},
        {{1, 0, 0, 0}, true, "Move to X0 Y0", false},
    };
    // In these rows, a nonzero X or Y gives the X0 Y0 caption, enabled; only Z nonzero gives the
    // Z0 caption; all zero, or a run in progress, disables the button.
    for (const Case& c : cases) {
        const PositionTexts t = ComposePositionTexts(c.p, c.runOn, Axis, Axis);
        EXPECT_EQ(t.moveToStartCaption, c.caption);
        EXPECT_EQ(t.moveToStartEnabled, c.enabled);
    }
    // With GeneralNumberText as the second formatter, the values 1 and 2 show without decimals in
    // the router location.
    const PositionTexts t = ComposePositionTexts({1, 2, 0, 0}, false, Axis, GeneralNumberText);
    EXPECT_EQ(t.routerLocation, QString("Router Location: x= 1  y= 2"));
}
