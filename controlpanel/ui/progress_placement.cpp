#include "progress_placement.h"

#include <algorithm>

namespace millora {

QRect PlaceOffLine(const QRect& window, const QRect& line, const QRect& area) {
    if (!window.intersects(line)) return window;
    constexpr int kGap = 8;
    QRect below = window;
    below.moveTop(line.bottom() + 1 + kGap);
    if (area.isEmpty() || below.bottom() <= area.bottom()) return below;
    QRect above = window;
    above.moveBottom(line.top() - 1 - kGap);
    if (above.top() >= area.top()) return above;
    // No room above or below: beside the line's end, where the text is short.
    QRect beside = window;
    beside.moveRight(area.right());
    beside.moveTop(std::max(area.top(), line.top() - window.height() / 2));
    return beside;
}

} // namespace millora
