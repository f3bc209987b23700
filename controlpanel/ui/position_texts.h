#pragma once

#include <QString>

#include <array>
#include <functional>
#include <optional>

namespace millora {

// Value a machine object reports for an axis it cannot supply.
constexpr double kNoAxisValue = -999.0;

// Texts the main window shows for one position (X, Y, Z, A in display units).
struct PositionTexts {
    std::array<std::optional<QString>, 4> axis; // absent: keep the label as it is
    std::optional<QString> routerLocation;      // only when X and Y have values
    QString moveToStartCaption;
    bool moveToStartEnabled = false;
};

using AxisFormatter = std::function<QString(double)>;

// axisText formats one axis for display; numberText writes a plain number.
PositionTexts ComposePositionTexts(const std::array<double, 4>& position, bool runOn,
                                   const AxisFormatter& axisText, const AxisFormatter& numberText);

// The general number form of the locale without digit grouping.
QString GeneralNumberText(double value);

} // namespace millora
