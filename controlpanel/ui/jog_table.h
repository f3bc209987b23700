#pragma once
// The fixed numbers of manual moves: feeds and deceleration times by jog
// speed, the move a jog button asks for, step-size changes, zero masks and
// the touch-plate allowances of each link.

#include "controlpanel/machine/AxisRecords.h"

#include <QString>

namespace millora {

enum class JogSpeed { Slow, Medium, Fast, Scan };
enum class LinkKind { Serial, Usb };

// Feed per minute in display units before the link's own unit scaling.
double JogFeed(JogSpeed speed, bool downwardZ);
// Deceleration time the USB machine is given for a jog.
int JogDecelerationMs(JogSpeed speed);
// The feed query that tells the serial controller the chosen speed.
QString JogSpeedQuery(JogSpeed speed);

// A jog button's axes and directions, read from its name ("btnXplusYminus").
struct JogButtonAxes {
    QChar axis;             // 'X', 'Y', 'Z' or 'A'; null for a name that is no jog button
    bool positive = false;  // direction of the first axis
    bool diagonal = false;  // Y moves too
    bool yPositive = false; // direction of Y on a diagonal
};
JogButtonAxes JogButtonAxesOfName(const QString& name);

// One manual move: the offset or target, its axis mask and the same move
// as axis words (numbers always with ".").
struct JogMove {
    TXyza offset{};
    int mask = 0;
    QString words;
    double feed = 0;
    bool absolute = false;
};

// Axis words for the masked axes of a target ("X1.000 Y-2.500"), A as "A".
QString JogWords(const TXyza& values, int mask);

// The move of a jog button: a long continuous travel (X and Y 36, Z 4, A 90,
// times 25.4 in millimetres) or, when stepping, the step size.
// Empty (mask 0) when the name is no jog button or the step is not a number.
JogMove ButtonJog(const QString& buttonName, JogSpeed speed, bool stepping, const QString& stepText,
                  bool millimetre);

// The step size after "+" (up) or "-" (down), clamped to 5 / 125 and
// 0.001 / 0.03 (inches / millimetres). An unreadable text counts as 0.1.
double ChangedStep(const QString& stepText, bool up, bool millimetre);
// The A step after "+" or "-": 15 more or less, 15 when empty.
double ChangedStepA(const QString& stepText, bool up);
// A number as the step edits show it.
QString StepText(double value);

// Axis mask of a zero button's axis text ("X", "Y", "Z", "A", "All").
int ZeroMask(const QString& axisText);

// What the probed Z is corrected by for the plate and the probe's own
// travel: the serial controller's 2014/2015 firmware stops 0.002 inch low,
// newer firmware lifts 0.25 inch after touching; the USB machine 0.014 inch.
double ProbeAllowance(LinkKind link, const QString& firmware, bool millimetre);
// The lift after probing: 0.25 inch, 4 decimals.
double ProbeLift(bool millimetre);

} // namespace millora
