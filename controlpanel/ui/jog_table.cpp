/*
 * Fixed tables and small conversions for manual jogging. JogButtonAxesOfName reads a button name
 * into axes and directions, and ButtonJog turns that into a JogMove whose offset, mask, feed and
 * words come from AxisIndex, JogFeed and JogWords. The step, zero-mask and probe helpers supply
 * the values the step edits, zero buttons and touch-plate probing use. Axis masks use bit 0 for X,
 * 1 for Y, 2 for Z and 3 for A.
 */
#include "jog_table.h"

#include <algorithm>
#include <cmath>

namespace millora {

double JogFeed(JogSpeed speed, bool downwardZ) {
    // A downward Z jog gets 30 whatever the speed.
    if (downwardZ) return 30;
    switch (speed) {
    case JogSpeed::Slow:
        return 30;
    case JogSpeed::Fast:
        return 150;
    case JogSpeed::Scan:
        return 18;
    case JogSpeed::Medium:
        break;
    }
    // Medium, and any value not listed in the switch, gives 90.
    return 90;
}

int JogDecelerationMs(JogSpeed speed) {
    switch (speed) {
    case JogSpeed::Slow:
    case JogSpeed::Scan:
        return 225;
    case JogSpeed::Fast:
        return 900;
    case JogSpeed::Medium:
        break;
    }
    return 450;
}

QString JogSpeedQuery(JogSpeed speed) {
    // QString::number keeps "." and drops trailing zeros, so Medium gives "G20 F90".
    return QStringLiteral("G20 F") + QString::number(JogFeed(speed, false));
}

JogButtonAxes JogButtonAxesOfName(const QString& name) {
    JogButtonAxes a;
    // Names shorter than five characters or not starting with "btn" give a null axis, which
    // ButtonJog takes as no jog button.
    if (name.size() < 5 || !name.startsWith(QStringLiteral("btn"))) return a;
    const QChar axis = name.at(3).toUpper();
    if (axis != u'X' && axis != u'Y' && axis != u'Z' && axis != u'A') return a;
    a.axis = axis;
    // Only a "plus" directly after the axis letter makes the first axis positive; in
    // "btnXminusYplus" the "plus" sits at 10.
    a.positive = name.indexOf(QStringLiteral("plus")) == 4;
    // Ten or more characters means a Y part follows the first axis.
    if (name.size() >= 10) {
        a.diagonal = true;
        // "btnXplusYminus": its only "plus" is X's, at 4.
        a.yPositive = name.lastIndexOf(QStringLiteral("plus")) >= 5;
    }
    return a;
}

namespace {

int AxisIndex(QChar axis) {
    // Any letter other than X, Y or Z maps to 3, the A slot.
    return axis == u'X' ? 0 : axis == u'Y' ? 1 : axis == u'Z' ? 2 : 3;
}

bool ReadNumber(const QString& text, double& value) {
    QString t = text.trimmed();
    // A comma decimal is accepted, so "0,5" reads as 0.5.
    t.replace(u',', u'.');
    bool ok = false;
    // value is written even when parsing fails, so callers set their fallback again afterwards.
    value = t.toDouble(&ok);
    return ok && std::isfinite(value);
}

} // namespace

QString JogWords(const TXyza& values, int mask) {
    static const char letters[] = {'X', 'Y', 'Z', 'A'};
    QString words;
    for (int i = 0; i < 4; ++i) {
        if (!(mask & (1 << i))) continue;
        if (!words.isEmpty()) words += u' ';
        // Four decimals with ".", e.g. mask 3 with X 1 and Y -2.5 gives "X1.0000 Y-2.5000".
        words += QChar::fromLatin1(letters[i]) + QString::number(values[i], 'f', 4);
    }
    return words;
}

JogMove ButtonJog(const QString& buttonName, JogSpeed speed, bool stepping, const QString& stepText,
                  bool millimetre) {
    JogMove move;
    const JogButtonAxes axes = JogButtonAxesOfName(buttonName);
    if (axes.axis.isNull()) return move;
    double distance = axes.axis == u'Z' ? 4 : axes.axis == u'A' ? 90 : 36;
    if (stepping) {
        // A blank step edit means 0.1; a zero, negative or unreadable step returns the move with
        // mask 0.
        const QString text = stepText.trimmed().isEmpty() ? QStringLiteral("0.1") : stepText;
        if (!ReadNumber(text, distance) || distance <= 0) return move;
    } else if (millimetre) {
        // Only the long continuous travel is scaled to millimetres; a typed step is taken as
        // already in display units.
        distance *= 25.4;
    }
    const int first = AxisIndex(axes.axis);
    move.offset[first] = axes.positive ? distance : -distance;
    move.mask = 1 << first;
    if (axes.diagonal) {
        move.offset.Y = axes.yPositive ? distance : -distance;
        move.mask |= 2;
    }
    move.feed = JogFeed(speed, axes.axis == u'Z' && !axes.positive);
    move.words = JogWords(move.offset, move.mask);
    return move;
}

double ChangedStep(const QString& stepText, bool up, bool millimetre) {
    double value = 0.1;
    // Non-positive and unreadable texts both fall back to 0.1.
    if (!ReadNumber(stepText, value) || value <= 0) value = 0.1;
    // Each press scales by ten: 0.1 up gives 1, down gives 0.01, bounded by 5 inches or 125 mm
    // above and 0.001 inch or 0.03 mm below.
    if (up) return std::min(value * 10, millimetre ? 125.0 : 5.0);
    return std::max(value * 0.1, millimetre ? 0.03 : 0.001);
}

double ChangedStepA(const QString& stepText, bool up) {
    double value = 15;
    // No bounds: an unreadable text counts as 15, so up gives 30 and down 0, and 0 down gives -15.
    if (!ReadNumber(stepText, value)) value = 15;
    return up ? value + 15 : value - 15;
}

QString StepText(double value) {
    // Rounding to four decimals before 'g' formatting hides float noise, so 0.1 * 3 shows "0.3".
    return QString::number(std::round(value * 10000) / 10000, 'g', 10);
}

int ZeroMask(const QString& axisText) {
    const QString a = axisText.trimmed().toUpper();
    // Same bits as JogWords; "All" sets all four, and any other text gives 0.
    if (a == QStringLiteral("ALL")) return 15;
    if (a == QStringLiteral("X")) return 1;
    if (a == QStringLiteral("Y")) return 2;
    if (a == QStringLiteral("Z")) return 4;
    if (a == QStringLiteral("A")) return 8;
    return 0;
}

double ProbeAllowance(LinkKind link, const QString& firmware, bool millimetre) {
    double inches = 0.014;
    if (link == LinkKind::Serial) {
        // Any firmware text containing 2014 or 2015 counts as old.
        const bool old =
            firmware.contains(QStringLiteral("2014")) || firmware.contains(QStringLiteral("2015"));
        inches = old ? -0.002 : 0.25;
    }
    return millimetre ? inches * 25.4 : inches;
}

double ProbeLift(bool millimetre) {
    // In millimetres the lift is scaled by InchFactor and rounded to four decimals.
    return millimetre ? std::round(0.25 * InchFactor * 10000) / 10000 : 0.25;
}

} // namespace millora
