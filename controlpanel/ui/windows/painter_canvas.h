#pragma once

// The preview's drawing operations on a QPainter (a picture in memory, so
// it renders the same on screen and offscreen).

#include "preview_canvas.h"

#include <QPainter>
#include <QPointF>

namespace millora {

class PainterCanvas : public PreviewCanvas {
public:
    explicit PainterCanvas(QPainter& painter) : fPainter(painter) {}
    void setPen(PreviewColour colour) override;
    void moveTo(double x, double y) override { fAt = {x, y}; }
    void lineTo(double x, double y) override;
    void angleArc(double cx, double cy, double radius, double startDegrees, double sweepDegrees) override;
    void line(double x1, double y1, double x2, double y2) override;

private:
    QPainter& fPainter;
    QPointF fAt;
};

} // namespace millora
