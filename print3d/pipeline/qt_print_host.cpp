/*
 * Supplies the Qt side of the print host: message pumping and waits go through the shared delay
 * clock, and the time stamp follows the user's locale.
 */
#include "print3d/pipeline/qt_print_host.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace print3d {

void TQtPrintHost::processMessages() {
    fClock.Pump();
}

void TQtPrintHost::delay(int ms) {
    // A negative wait is clamped to zero before the unsigned cast, so it cannot wrap round to a
    // huge delay.
    Delay(static_cast<std::uint32_t>(std::max(0, ms)), fClock, TDelaySlices::Fine);
}

std::string TQtPrintHost::timeAndDate() {
    const QLocale locale;
    const QDateTime now = QDateTime::currentDateTime();
    return (locale.toString(now.time(), QLocale::ShortFormat) + " " +
            locale.toString(now.date(), QLocale::ShortFormat))
        .toStdString();
}

} // namespace print3d
