#pragma once
// The ranges of a plot's zoom commands: those of a marked rectangle, and ranges twice as
// wide around the same centre. Nothing when the result would be no range (From not below To
// once it is a single, or not finite), so a zoom never leaves a plot without its ranges.

#include "views/picture/PlotSettingsChecks.h"

#include <QPointF>

#include <cstdint>
#include <optional>

namespace zorv {

class PlotPicture;

// The values at the rectangle's corners (client pixels; either corner first): the left and
// right columns give the horizontal range, the bottom and top rows the vertical one.
std::optional<PlotRanges> RangesOfRectangle(const PlotPicture& picture, int left, int top,
                                            int right, int bottom);

std::optional<PlotRanges> ZoomedOut(const PlotRanges& ranges);

// The values under a client pixel (the inverse of the picture's mapping), in double.
double ColumnValue(const PlotPicture& picture, double x);
double RowValue(const PlotPicture& picture, double y);

// Ranges factor times as wide and high, the value under client pixel (x, y) staying under it:
// the mouse wheel's zoom about the pointer.
std::optional<PlotRanges> ZoomedAbout(const PlotPicture& picture, double x, double y,
                                      double factor);

// The ranges moved so that what was under client pixel from comes under client pixel to: a
// drag's pan.
std::optional<PlotRanges> PannedBy(const PlotPicture& picture, QPointF from, QPointF to);

// The smallest ranges that hold every defined, finite coordinate of the kept states, a
// twentieth wider on each side (a coordinate of one value: that value +- 1, or +- a tenth of
// it when larger); nothing without such a state.
std::optional<PlotRanges> RangesOfKeptStates(const PlotPicture& picture);

} // namespace zorv
