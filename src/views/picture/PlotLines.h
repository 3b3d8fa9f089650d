#pragma once
// Lines of a plot between pixel positions of any 32-bit size.

#include "views/picture/DrawingRange.h"

namespace zorv {

class Canvas;

// The line from -> to with the canvas's pen, to itself left out, as far as it lies in the
// drawing range.
void DrawPlotLine(Canvas& canvas, PixelPoint from, PixelPoint to);

} // namespace zorv
