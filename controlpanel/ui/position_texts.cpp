/*
 * Builds the main window's position texts from one X, Y, Z, A reading, leaving out axes that equal
 * kNoAxisValue.
 */
#include "position_texts.h"

#include <QLocale>

namespace millora {

namespace {
bool HasValue(double v) {
    return v != kNoAxisValue;
}
} // namespace

// Uses up to 15 significant digits and no group separator, so 1234.5 gives "1234.5".
QString GeneralNumberText(double value) {
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(value, 'g', 15);
}

PositionTexts ComposePositionTexts(const std::array<double, 4>& position, bool runOn,
                                   const AxisFormatter& axisText, const AxisFormatter& numberText) {
    PositionTexts texts;
    for (std::size_t i = 0; i < position.size(); ++i)
        if (HasValue(position[i])) texts.axis[i] = axisText(position[i]);
    const double x = position[0], y = position[1], z = position[2];
    if (HasValue(x) && HasValue(y))
        texts.routerLocation =
            QStringLiteral("Router Location: x= ") + numberText(x) + QStringLiteral("  y= ") + numberText(y);
    // Only X = Y = 0 with a nonzero Z, such as (0, 0, 1.5), picks "Move to Z0". The point (0, 0,
    // 0) gets "Move to X0 Y0" and is disabled.
    texts.moveToStartCaption =
        (x != 0 || y != 0 || z == 0) ? QStringLiteral("Move to X0 Y0") : QStringLiteral("Move to Z0");
    texts.moveToStartEnabled = !runOn && (x != 0 || y != 0 || z != 0);
    return texts;
}

} // namespace millora
