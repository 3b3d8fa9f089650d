#pragma once
// The ranges of a plot's zoom commands: those of a marked rectangle, and ranges twice as
// wide around the same centre. Nothing when the result would be no range (From not below To
// once it is a single, or not finite), so a zoom never leaves a plot without its ranges.

#include "views/picture/PlotSettingsChecks.h"

#include <cstdint>
#include <optional>

namespace zorv {

class PlotPicture;

// The values at the rectangle's corners (client pixels; either corner first): the left and
// right columns give the horizontal range, the bottom and top rows the vertical one.
std::optional<PlotRanges> RangesOfRectangle(const PlotPicture& picture, int left, int top,
                                            int right, int bottom);

std::optional<PlotRanges> ZoomedOut(const PlotRanges& ranges);

} // namespace zorv
