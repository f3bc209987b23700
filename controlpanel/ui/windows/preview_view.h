#pragma once

// The tool-path picture of the loaded file with its crosshair.

#include "file_preview.h"

#include <QImage>
#include <QWidget>

#include <optional>

namespace millora {

class TPreviewView : public QWidget {
    Q_OBJECT
public:
    explicit TPreviewView(QWidget* parent = nullptr);

    // Draws the file into a picture of the widget's size (less 4 pixels).
    void FastDisplay(TFilePreview& preview, const QStringList& lines, TQZV& units,
                     const PreviewSettings& settings, const PreviewEvents& events = {});
    void ClearPreview();
    // The crosshair at a machine point; none while the position is unknown.
    void setCrosshair(std::optional<QPointF> machinePoint);
    const QImage& picture() const { return fPicture; }
    // The picture with the crosshair, as the widget shows it.
    QImage rendered() const;

signals:
    void resized();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void paintCrosshair(QPainter& painter) const;
    QImage fPicture;
    const TFilePreview* fPreview = nullptr;
    std::optional<QPointF> fCrosshair;
};

} // namespace millora
