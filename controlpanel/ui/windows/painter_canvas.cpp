/*
 * Draws preview lines and arcs on a QPainter while tracking the pen position in fAt, so each
 * operation continues from where the last one ended.
 */
#include "painter_canvas.h"

#include <cmath>
#include <numbers>

namespace millora {

void PainterCanvas::setPen(PreviewColour colour) {
    // Uses a one-pixel pen in the given colour.
    fPainter.setPen(QPen(QColor::fromRgb(colour), 1));
}

void PainterCanvas::lineTo(double x, double y) {
    const QPointF to(x, y);
    fPainter.drawLine(fAt, to);
    fAt = to;
}

void PainterCanvas::angleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) {
    const QRectF box(cx - radius, cy - radius, 2 * radius, 2 * radius);
    // Like a pen drawing the arc: a line to its start, then the arc.
    const double a = startDegrees * std::numbers::pi / 180;
    const QPointF start(cx + radius * std::cos(a), cy - radius * std::sin(a));
    fPainter.drawLine(fAt, start);
    // QPainter arc angles are in sixteenths of a degree, so 90 becomes 1440.
    fPainter.drawArc(box, int(std::lround(startDegrees * 16)), int(std::lround(sweepDegrees * 16)));
    const double b = (startDegrees + sweepDegrees) * std::numbers::pi / 180;
    fAt = {cx + radius * std::cos(b), cy - radius * std::sin(b)};
}

void PainterCanvas::line(double x1, double y1, double x2, double y2) {
    fPainter.drawLine(QPointF(x1, y1), QPointF(x2, y2));
    fAt = {x2, y2};
}

} // namespace millora
