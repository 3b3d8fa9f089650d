#pragma once
// A tool's picture with axes: a plain frame, its zero lines, round ticks pointing out, their
// labels below and left of it, and the variables' names beyond them (AxisLayout.h), in the
// picture font. The frame stands where the texts leave room for them.

#include "views/picture/AxisLayout.h"

#include <string>

namespace zorv {

class Canvas;

// The picture font's measures.
TextMeasure PictureTextMeasure();

// The room the axes take around a frame: left of it, above it (the name of y) and below it.
struct AxesRoom {
    int Left = 0;
    int Above = 0;
    int Below = 0;
    int Right = 0; // for half the last label of x, which may stand at the frame's right edge
};

// The room for a frame of the given height and range of y; only the height is read of frame
// (the widths of the y labels depend on it, not on the width).
AxesRoom RoomForAxes(const AxesFrame& frame, const std::string& yName);

// A plain frame, with its zero lines in the frame colour where 0 lies inside the ranges.
void DrawAxesFrame(Canvas& canvas, const AxesFrame& frame);

// The ticks, labels and names around the frame; no label over one of fixed.
void DrawAxesAround(Canvas& canvas, const AxesFrame& frame, const std::string& xName,
                    const std::string& yName, std::span<const TextBox> fixed = {});

} // namespace zorv
