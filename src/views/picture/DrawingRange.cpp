/*
 * Cuts a line to the square of signed 16-bit coordinates. ClipToDrawingRange describes the line as
 * from + t * (to - from), lets KeepInside narrow the interval of t edge by edge, and rounds the
 * ends that moved to whole pixels.
 */
#include "views/picture/DrawingRange.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

int32_t Nearest(double coordinate) {
    return static_cast<int32_t>(
        std::clamp(std::nearbyint(coordinate), double{DrawingMin}, double{DrawingMax}));
}

// Narrows [enter, leave] of the line's parameter by one edge: p * t <= q must hold inside.
bool KeepInside(double p, double q, double& enter, double& leave) {
    // Parallel to the edge, the line lies wholly on one side of it, and q / p would divide by
    // zero.
    if (p == 0.0)
        return q >= 0.0;
    const double t = q / p;
    if (p < 0.0)
        enter = std::max(enter, t);
    else
        leave = std::min(leave, t);
    return enter <= leave;
}

} // namespace

bool InDrawingRange(PixelPoint point) {
    return point.X >= DrawingMin && point.X <= DrawingMax && point.Y >= DrawingMin &&
           point.Y <= DrawingMax;
}

// Liang and Barsky's clipping against the square of the drawing range.
std::optional<PixelSegment> ClipToDrawingRange(PixelPoint from, PixelPoint to) {
    if (InDrawingRange(from) && InDrawingRange(to))
        return PixelSegment{from, to};
    const double x = from.X;
    const double y = from.Y;
    // Subtracting in double avoids overflow between distant 32-bit positions.
    const double dx = static_cast<double>(to.X) - x;
    const double dy = static_cast<double>(to.Y) - y;
    double enter = 0.0;
    double leave = 1.0;
    if (!KeepInside(-dx, x - DrawingMin, enter, leave) ||
        !KeepInside(dx, DrawingMax - x, enter, leave) ||
        !KeepInside(-dy, y - DrawingMin, enter, leave) ||
        !KeepInside(dy, DrawingMax - y, enter, leave))
        return std::nullopt;
    const auto at = [&](double t) { return PixelPoint{Nearest(x + t * dx), Nearest(y + t * dy)}; };
    // From (0, 0) to (65534, 0) the right edge gives leave = 32767 / 65534 = 0.5, so the end
    // becomes (32767, 0) and the start stays as given.
    return PixelSegment{enter == 0.0 ? from : at(enter), leave == 1.0 ? to : at(leave)};
}

} // namespace zorv
