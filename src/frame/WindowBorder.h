#pragma once
// The one-pixel black border of the frame's child windows (status line, speed bar, hint
// popup). Their client area lies inside it.

#include <QColor>
#include <QPainter>
#include <QRect>

namespace zorv {

inline constexpr int BorderWidth = 1;
// The stock light-grey brush behind the status line and the speed bar.
inline const QColor LightGreyBrush{192, 192, 192};

// The client rectangle of a window with the border, in client coordinates.
inline QRect ClientRect(const QRect& window) {
    return QRect(0, 0, window.width() - 2 * BorderWidth, window.height() - 2 * BorderWidth);
}

inline void DrawWindowBorder(QPainter& painter, const QRect& window) {
    painter.save();
    painter.setPen(Qt::black);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(window.adjusted(0, 0, -1, -1));
    painter.restore();
}

} // namespace zorv
