/*
 * Draws a window's picture and turns a left-button drag over it into one call of Dragged. A press
 * sets the anchor Pressed, moves update Now and ask for a repaint, and the release clears the
 * anchor and reports both ends in widget coordinates.
 */
#include "app/DragArea.h"

#include <QMouseEvent>
#include <QPainter>

#include <utility>

namespace zorv {

DragArea::DragArea(QWidget* parent, Choice choice, std::function<QImage()> picture,
                   std::function<void(QPoint, QPoint)> dragged)
    : QWidget(parent), Chooses(choice), Picture(std::move(picture)), Dragged(std::move(dragged)) {}

bool DragArea::Dragging() const {
    if (!Pressed)
        return false;
    // A drag from (10, 5) to (10, 90) keeps its x, so Columns shows no rectangle while Rectangle
    // does.
    return Chooses == Choice::Columns ? Pressed->x() != Now.x() : *Pressed != Now;
}

void DragArea::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(0, 0, Picture());
    if (Dragging()) {
        painter.setPen(QPen(palette().color(QPalette::Highlight), 1, Qt::DashLine));
        painter.drawRect(QRect(*Pressed, Now).normalized());
    }
}

void DragArea::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    Pressed = event->position().toPoint();
    Now = *Pressed;
}

void DragArea::mouseMoveEvent(QMouseEvent* event) {
    if (!Pressed)
        return;
    Now = event->position().toPoint();
    update();
}

void DragArea::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !Pressed)
        return;
    const QPoint from = *Pressed;
    // Cleared before the callback, so a repaint it causes draws no rectangle.
    Pressed.reset();
    Dragged(from, event->position().toPoint());
    update();
}

} // namespace zorv
