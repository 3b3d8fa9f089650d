/*
 * Clips a line before drawing it, so that the casts to 16 bits keep their values; a line wholly
 * outside the range draws nothing.
 */
#include "views/picture/PlotLines.h"

#include "platform/paint/Canvas.h"

namespace zorv {

void DrawPlotLine(Canvas& canvas, PixelPoint from, PixelPoint to) {
    const std::optional<PixelSegment> segment = ClipToDrawingRange(from, to);
    if (!segment)
        return;
    canvas.MoveTo(static_cast<int16_t>(segment->From.X), static_cast<int16_t>(segment->From.Y));
    canvas.LineTo(static_cast<int16_t>(segment->To.X), static_cast<int16_t>(segment->To.Y));
}

} // namespace zorv
