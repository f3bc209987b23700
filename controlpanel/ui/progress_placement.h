#pragma once

#include <QRect>

namespace millora {

// Where the progress window goes so that it does not cover the editor's
// current line: where it is when it does not, else just below the line,
// else just above it, kept inside the area (the screen) where possible.
QRect PlaceOffLine(const QRect& window, const QRect& line, const QRect& area);

} // namespace millora
