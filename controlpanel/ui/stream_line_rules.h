#pragma once

#include <QChar>
#include <QString>

namespace millora {

// Modal words a serial run last saw; lines that set a feed get the groups
// they do not set themselves, so the controller never runs a feed in a
// mode it has forgotten after a reset.
struct RunModalWords {
    QString feedRate = QStringLiteral("F50");
    QString distanceMode = QStringLiteral("G90");
    QString unit = QStringLiteral("G20");
};

// Takes a G-code line of a serial run (trimmed, not "$" and not a comment)
// and returns it as it is sent: a fractional feed is cut to its integer
// part; the line's own G20/G21 and G90/G91 update the modal words first, and
// when the line has a feed word, only the groups it does not set are put in
// front of that word.
QString PrepareRunLine(const QString& line, RunModalWords& modal);

// The feed word right behind the first "F" (case-insensitive): "F" and the
// digits and points after it; empty without an "F".
QString FeedWordOf(const QString& line);

// The laser message of a "$DL" line: the text behind "$DL" without a closing
// ")"; empty when the line carries none.
QString LaserMessageOf(const QString& line);

// The buffer character of a "$BH" raster data line (its 4th character), or
// a null character for any other line.
QChar RasterBufferOf(const QString& line);

// A line that ends the program on the controller: a whole word M2, M02 or
// M30 (not M0, M20 or M200).
bool IsProgramEndLine(const QString& line);

// A line that starts the spindle or laser and wants a run-up wait: it begins
// with "M" and holds a "3" or "4" anywhere (so M30 counts too).
bool StartsSpindleOrLaser(const QString& line);

// True when the G-code line moves an axis, so a status query may ride on
// it; "$" lines (raster data, controller commands) and comments never do.
bool MovesAnAxis(const QString& line);

// Milliseconds a dwell line (G4 with P seconds) keeps the controller busy;
// 0 for any other line.
qint64 DwellMsOf(const QString& line);

// A probing line (G38.x or the controller's own probe command): its answer
// may take as long as the probe travels.
bool IsProbeLine(const QString& line);

} // namespace millora
