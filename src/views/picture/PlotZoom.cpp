/*
 * Works out new ranges for a picture from a rectangle, a zoom, a drag, the states it kept, or
 * older ranges. Pixel positions are first turned back into values, the arithmetic runs in double,
 * and the results are narrowed to float and pass one common check. The picture is only read here;
 * the caller gets the ranges, or nothing when no usable range comes out.
 */
#include "views/picture/PlotZoom.h"

#include "views/picture/PlotPicture.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

bool IsRange(float from, float to) {
    return std::isfinite(from) && std::isfinite(to) && from < to;
}

// Tests the bounds after narrowing, since different doubles can become the same float: 16777216
// and 16777217 both give 16777216, an empty range that is refused.
std::optional<PlotRanges> Checked(float xFrom, float xTo, float yFrom, float yTo) {
    if (!IsRange(xFrom, xTo) || !IsRange(yFrom, yTo))
        return std::nullopt;
    PlotRanges ranges;
    ranges.XFrom = xFrom;
    ranges.XTo = xTo;
    ranges.YFrom = yFrom;
    ranges.YTo = yTo;
    return ranges;
}

} // namespace

// The inverse of the mapping, in double: column c shows From + (c - 10) / PlotWidth * (To -
// From), row r shows From + (10 + PlotHeight - r) / PlotHeight * (To - From).
double ColumnValue(const PlotPicture& picture, double x) {
    // PlotWidth must not be 0, which callers make sure of. For a range of 0 to 10 over 200 pixels,
    // column 110 gives 100 / 200 * 10 = 5.
    return double{picture.XFrom} + (x - PlotMargin) / static_cast<double>(picture.PlotWidth) *
                                       (double{picture.XTo} - double{picture.XFrom});
}

double RowValue(const PlotPicture& picture, double y) {
    return double{picture.YFrom} + (PlotMargin + picture.PlotHeight - y) /
                                       static_cast<double>(picture.PlotHeight) *
                                       (double{picture.YTo} - double{picture.YFrom});
}

std::optional<PlotRanges> RangesOfRectangle(const PlotPicture& picture, int left, int top,
                                            int right, int bottom) {
    // The sizes are -1 until measured and can be 0 or less for a tiny client area.
    if (picture.PlotWidth <= 0 || picture.PlotHeight <= 0)
        return std::nullopt;
    const auto column = [&picture](int x) { return static_cast<float>(ColumnValue(picture, x)); };
    const auto row = [&picture](int y) { return static_cast<float>(RowValue(picture, y)); };
    // The corners may come in any order. Rows grow downwards, so the larger row gives the lower y
    // bound. A rectangle without width or height yields equal bounds and so nothing.
    return Checked(column(std::min(left, right)), column(std::max(left, right)),
                   row(std::max(top, bottom)), row(std::min(top, bottom)));
}

std::optional<PlotRanges> ZoomedAbout(const PlotPicture& picture, double x, double y,
                                      double factor) {
    if (picture.PlotWidth <= 0 || picture.PlotHeight <= 0)
        return std::nullopt;
    const double u = ColumnValue(picture, x);
    const double v = RowValue(picture, y);
    // The value at the centre keeps its pixel: 0 to 10 about 4 with factor 0.5 becomes 2 to 7, and
    // 4 still lies at 40 percent. A factor of 0 or less gives no range.
    const auto scaled = [factor](double centre, float value) {
        return static_cast<float>(centre + (double{value} - centre) * factor);
    };
    return Checked(scaled(u, picture.XFrom), scaled(u, picture.XTo), scaled(v, picture.YFrom),
                   scaled(v, picture.YTo));
}

std::optional<PlotRanges> PannedBy(const PlotPicture& picture, QPointF from, QPointF to) {
    if (picture.PlotWidth <= 0 || picture.PlotHeight <= 0)
        return std::nullopt;
    // The value under the start of the drag ends up under its end. Dragging 20 pixels right in 0
    // to 10 over 200 pixels gives dx = -1, so the range becomes -1 to 9.
    const double dx = ColumnValue(picture, from.x()) - ColumnValue(picture, to.x());
    const double dy = RowValue(picture, from.y()) - RowValue(picture, to.y());
    const auto moved = [](float value, double by) { return static_cast<float>(value + by); };
    return Checked(moved(picture.XFrom, dx), moved(picture.XTo, dx), moved(picture.YFrom, dy),
                   moved(picture.YTo, dy));
}

std::optional<PlotRanges> RangesOfKeptStates(const PlotPicture& picture) {
    const PlottedStates& states = picture.States();
    // Low starts above high, so an axis without a usable value is recognised below.
    double xLow = INFINITY, xHigh = -INFINITY, yLow = INFINITY, yHigh = -INFINITY;
    for (std::size_t i = 0; i < states.Size(); ++i) {
        const PlottedState& state = states[i];
        // An undefined variable is stored as 0, which would pull the range towards 0. The axes are
        // judged separately, so such a state can still count for y.
        if (!state.XUndefined && std::isfinite(state.X)) {
            xLow = std::min<double>(xLow, state.X);
            xHigh = std::max<double>(xHigh, state.X);
        }
        if (!state.YUndefined && std::isfinite(state.Y)) {
            yLow = std::min<double>(yLow, state.Y);
            yHigh = std::max<double>(yHigh, state.Y);
        }
    }
    if (xLow > xHigh || yLow > yHigh)
        return std::nullopt;
    const auto widened = [](double low, double high) {
        // Adds 5 percent on each side: 0 to 100 becomes -5 to 105. A constant value needs a margin
        // of its own: 50 gives 45 to 55, and 0 gives -1 to 1.
        const double margin = low < high ? (high - low) / 20 : std::max(1.0, std::abs(low) / 10);
        return std::pair{static_cast<float>(low - margin), static_cast<float>(high + margin)};
    };
    const auto [xFrom, xTo] = widened(xLow, xHigh);
    const auto [yFrom, yTo] = widened(yLow, yHigh);
    return Checked(xFrom, xTo, yFrom, yTo);
}

std::optional<PlotRanges> ZoomedOut(const PlotRanges& ranges) {
    const auto wider = [](float from, float to) {
        // The full width goes on both sides of the centre, doubling the range: 2 to 4 becomes 1 to
        // 5.
        const double centre = (double{from} + double{to}) / 2;
        const double width = double{to} - double{from};
        return std::pair{static_cast<float>(centre - width), static_cast<float>(centre + width)};
    };
    const auto [xFrom, xTo] = wider(ranges.XFrom, ranges.XTo);
    const auto [yFrom, yTo] = wider(ranges.YFrom, ranges.YTo);
    return Checked(xFrom, xTo, yFrom, yTo);
}

} // namespace zorv
