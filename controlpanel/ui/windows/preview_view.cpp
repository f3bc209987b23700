/*
 * Draws the tool-path preview once into an off-screen image, and each paint event copies that
 * image to the widget. The crosshair is drawn onto a copy of the image, so moving it never redraws
 * the tool path. The view keeps a pointer to the last preview for crosshair placement, so that
 * preview must stay alive until ClearPreview or the next FastDisplay replaces it.
 */
#include "preview_view.h"

#include "painter_canvas.h"

#include <QPaintEvent>

namespace millora {

TPreviewView::TPreviewView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("Image1"));
    setMinimumSize(200, 150);
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, Qt::white);
    setPalette(p);
}

void TPreviewView::FastDisplay(TFilePreview& preview, const QStringList& lines, TQZV& units,
                               const PreviewSettings& settings, const PreviewEvents& events) {
    // The picture is 4 pixels smaller than the widget but never below 16; for example, a 10 by 300
    // widget gets a 16 by 296 picture.
    const int w = std::max(width() - 4, 16);
    const int h = std::max(height() - 4, 16);
    fPicture = QImage(w, h, QImage::Format_RGB32);
    fPicture.fill(Qt::white);
    QPainter painter(&fPicture);
    painter.setRenderHint(QPainter::Antialiasing, false);
    PainterCanvas canvas(painter);
    preview.Draw(lines, units, settings, canvas, w, h, events);
    fPreview = &preview;
    update();
}

void TPreviewView::ClearPreview() {
    fPicture = QImage();
    fPreview = nullptr;
    update();
}

void TPreviewView::setCrosshair(std::optional<QPointF> machinePoint) {
    fCrosshair = machinePoint;
    update();
}

void TPreviewView::paintCrosshair(QPainter& painter) const {
    // There is no crosshair with no preview, no point, or a cleared picture.
    if (!fPreview || !fCrosshair || fPicture.isNull()) return;
    painter.setPen(QPen(QColor(0x00, 0xFF, 0x00), 1));
    const int x = fPreview->position().CalcXCrosshairLeft(fCrosshair->x());
    const int y = fPreview->position().CalcYCrosshairTop(fCrosshair->y());
    painter.drawLine(x, 3, x, fPicture.height() - 3);
    painter.drawLine(3, y, fPicture.width() - 3, y);
}

QImage TPreviewView::rendered() const {
    // The image is copied so the crosshair never gets burned into fPicture.
    QImage image = fPicture;
    if (!image.isNull()) {
        QPainter painter(&image);
        paintCrosshair(painter);
    }
    return image;
}

void TPreviewView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (fPicture.isNull()) return;
    painter.drawImage(0, 0, rendered());
}

void TPreviewView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // A resize does not redraw the picture; listeners must call FastDisplay again.
    emit resized();
}

} // namespace millora
