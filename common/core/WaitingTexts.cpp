/*
 * Formats the run-time and finish-estimate captions as unbounded minutes and two-digit seconds.
 */
#include "common/core/WaitingTexts.h"

#include <cmath>

QString MinutesSecondsText(std::int64_t seconds) {
    if (seconds < 0) seconds = 0;
    return QString::number(seconds / 60) + QStringLiteral(":") +
           QStringLiteral("%1").arg(seconds % 60, 2, 10, QChar(u'0'));
}

QString RunTimeCaption(std::int64_t elapsedSeconds) {
    return QStringLiteral("Run Time: ") + MinutesSecondsText(elapsedSeconds);
}

QString EstimateText(std::int64_t elapsedSeconds, std::int64_t position, std::int64_t maximum) {
    if (position <= 0) return QStringLiteral("Estimated wait... 00:00");
    // Linear projection: 30 s elapsed at position 25 of 100 gives 120, shown as "2:00"; negative
    // results show "0:00".
    const double total = std::nearbyint(double(elapsedSeconds) * double(maximum) / double(position));
    return QStringLiteral("Estimated Finish Time: ") + MinutesSecondsText(std::int64_t(total));
}
