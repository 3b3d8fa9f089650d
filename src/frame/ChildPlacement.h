#pragma once
// Where a new MDI child goes when it brings no place of its own, as an MDI client of Windows
// places a child made at the default position and size: three quarters of the client area's
// width and height, each new child one caption height lower and further right than the one
// before, back at the top-left once it would leave the area.

#include <QRect>
#include <QSize>

namespace zorv {

class ChildPlacement {
public:
    static constexpr QSize MinimumSize{200, 150};

    // The window rectangle of the next child in an area of that size; step: the caption
    // height.
    QRect Next(QSize area, int step);

private:
    int Index = 0; // of the next child in the cascade
};

} // namespace zorv
