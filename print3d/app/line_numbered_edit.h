#pragma once

// A plain text editor with the line numbers in a gutter on its left.

#include <QPlainTextEdit>

namespace print3d {

class TLineNumberedEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit TLineNumberedEdit(QWidget* parent = nullptr);

    int gutterWidth() const;
    void paintGutter(QPaintEvent* event);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void updateGutter(const QRect& rect, int dy);

    QWidget* fGutter;
};

} // namespace print3d
