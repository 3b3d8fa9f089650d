/*
 * Steps the corner down the diagonal and restarts the cascade when the next window would not fit.
 */
#include "frame/ChildPlacement.h"

#include <algorithm>

namespace zorv {

QRect ChildPlacement::Next(QSize area, int step) {
    const QSize size(std::max(area.width() * 3 / 4, MinimumSize.width()),
                     std::max(area.height() * 3 / 4, MinimumSize.height()));
    QPoint corner(Index * step, Index * step);
    // At 800 by 600 and step 20, the corner at 160 wraps: 160 + 450 > 600.
    if (Index > 0 &&
        (corner.x() + size.width() > area.width() || corner.y() + size.height() > area.height())) {
        Index = 0;
        corner = QPoint(0, 0);
    }
    ++Index;
    return QRect(corner, size);
}

} // namespace zorv
