/*
 * Draws line numbers for a plain text editor in a child gutter widget laid over a left viewport
 * margin. The editor keeps the margin as wide as gutterWidth and moves the gutter on resize. It
 * scrolls or repaints the gutter when the editor requests updates, and the gutter paints by
 * calling back into paintGutter.
 */
#include "print3d/app/line_numbered_edit.h"

#include <QLinearGradient>
#include <QPainter>
#include <QTextBlock>

#include <algorithm>

namespace print3d {
namespace {

// Forwards its size hint and painting to the editor, which is also its Qt parent and so deletes
// it.
class TGutter : public QWidget {
public:
    explicit TGutter(TLineNumberedEdit* edit) : QWidget(edit), fEdit(edit) {}
    QSize sizeHint() const override { return {fEdit->gutterWidth(), 0}; }

protected:
    void paintEvent(QPaintEvent* event) override { fEdit->paintGutter(event); }

private:
    TLineNumberedEdit* fEdit;
};

} // namespace

TLineNumberedEdit::TLineNumberedEdit(QWidget* parent) : QPlainTextEdit(parent), fGutter(new TGutter(this)) {
    // The margin depends on the digit count, so it is recomputed when the block count changes;
    // going from 99 to 100 lines widens it.
    connect(this, &QPlainTextEdit::blockCountChanged, this,
            [this] { setViewportMargins(gutterWidth(), 0, 0, 0); });
    connect(this, &QPlainTextEdit::updateRequest, this, &TLineNumberedEdit::updateGutter);
    setViewportMargins(gutterWidth(), 0, 0, 0);
}

// Counts the digits of the block count, using at least two, and adds 12 pixels of padding. With
// 1234 lines the width is four widths of '9' plus 12.
int TLineNumberedEdit::gutterWidth() const {
    int digits = 1;
    for (int n = std::max(1, blockCount()); n >= 10; n /= 10)
        ++digits;
    return 12 + fontMetrics().horizontalAdvance(QLatin1Char('9')) * std::max(digits, 2);
}

// A scroll shifts the painted gutter by the same dy; other requests repaint only the matching
// horizontal band.
void TLineNumberedEdit::updateGutter(const QRect& rect, int dy) {
    if (dy != 0)
        fGutter->scroll(0, dy);
    else
        fGutter->update(0, rect.y(), fGutter->width(), rect.height());
}

void TLineNumberedEdit::resizeEvent(QResizeEvent* event) {
    QPlainTextEdit::resizeEvent(event);
    const QRect r = contentsRect();
    // The gutter fills the left strip of the contents rect that setViewportMargins keeps free.
    fGutter->setGeometry(QRect(r.left(), r.top(), gutterWidth(), r.height()));
}

// Walks blocks from the first visible one, tracking each block's top in viewport coordinates, and
// stops below the damaged area. Only visible blocks reaching into that area are numbered, 1-based
// and right-aligned 6 pixels from the gutter's edge.
void TLineNumberedEdit::paintGutter(QPaintEvent* event) {
    QPainter painter(fGutter);
    QLinearGradient shade(0, 0, fGutter->width(), 0);
    shade.setColorAt(0, palette().color(QPalette::Window).lighter(105));
    shade.setColorAt(1, palette().color(QPalette::Window).darker(115));
    painter.fillRect(event->rect(), shade);
    painter.setPen(palette().color(QPalette::PlaceholderText));
    QTextBlock block = firstVisibleBlock();
    int top = qRound(blockBoundingGeometry(block).translated(contentOffset()).top());
    while (block.isValid() && top <= event->rect().bottom()) {
        const int height = qRound(blockBoundingRect(block).height());
        if (block.isVisible() && top + height >= event->rect().top())
            painter.drawText(0, top, fGutter->width() - 6, fontMetrics().height(), Qt::AlignRight,
                             QString::number(block.blockNumber() + 1));
        block = block.next();
        top += height;
    }
}

} // namespace print3d
