#include "views/picture/PlotZoom.h"

#include "views/picture/PlotPicture.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

bool IsRange(float from, float to) {
    return std::isfinite(from) && std::isfinite(to) && from < to;
}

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
std::optional<PlotRanges> RangesOfRectangle(const PlotPicture& picture, int left, int top,
                                            int right, int bottom) {
    if (picture.PlotWidth <= 0 || picture.PlotHeight <= 0)
        return std::nullopt;
    const auto column = [&picture](int x) {
        return static_cast<float>(double{picture.XFrom} +
                                  (x - PlotMargin) / static_cast<double>(picture.PlotWidth) *
                                      (double{picture.XTo} - double{picture.XFrom}));
    };
    const auto row = [&picture](int y) {
        return static_cast<float>(double{picture.YFrom} +
                                  (PlotMargin + picture.PlotHeight - y) /
                                      static_cast<double>(picture.PlotHeight) *
                                      (double{picture.YTo} - double{picture.YFrom}));
    };
    return Checked(column(std::min(left, right)), column(std::max(left, right)),
                   row(std::max(top, bottom)), row(std::min(top, bottom)));
}

std::optional<PlotRanges> ZoomedOut(const PlotRanges& ranges) {
    const auto wider = [](float from, float to) {
        const double centre = (double{from} + double{to}) / 2;
        const double width = double{to} - double{from};
        return std::pair{static_cast<float>(centre - width), static_cast<float>(centre + width)};
    };
    const auto [xFrom, xTo] = wider(ranges.XFrom, ranges.XTo);
    const auto [yFrom, yTo] = wider(ranges.YFrom, ranges.YTo);
    return Checked(xFrom, xTo, yFrom, yTo);
}

} // namespace zorv
