#pragma once
// The drawing area of a window whose picture a drag of the left button chooses from: it shows
// the window's picture and the rectangle being dragged, and tells the window where the drag
// went (from and to the same point for a click).

#include <QImage>
#include <QPoint>
#include <QWidget>

#include <functional>
#include <optional>

namespace zorv {

class DragArea : public QWidget {
public:
    // What a drag chooses: a range of columns (the rectangle shown once they differ), or a
    // rectangle (shown once its corners differ).
    enum class Choice { Columns, Rectangle };

    DragArea(QWidget* parent, Choice choice, std::function<QImage()> picture,
             std::function<void(QPoint, QPoint)> dragged);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    bool Dragging() const;

    Choice Chooses;
    std::function<QImage()> Picture;
    std::function<void(QPoint, QPoint)> Dragged;
    std::optional<QPoint> Pressed;
    QPoint Now;
};

} // namespace zorv
