#pragma once
// Where the ticks and texts of a plot's axes go: round ticks (AxisTicks.h) at the pixels of
// their values, each tick's label beside it, and the two axes' names, every text a box that
// overlaps no other and none of the boxes that stay where they are (the range labels at the
// corners). The plot window lays its axes over the picture; a tool's picture lays them out
// around the frame, in the room left for them.

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace zorv {

struct TextBox {
    std::string Text;
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
};

// True when the two boxes share a pixel.
bool Overlap(const TextBox& a, const TextBox& b);

struct TickMark {
    int X0 = 0;
    int Y0 = 0;
    int X1 = 0;
    int Y1 = 0;
};

// The plot's pixels: the value XFrom at column Left, XTo at Left + Width, YFrom at row
// Top + Height and YTo at row Top.
struct AxesFrame {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    double XFrom = 0.0;
    double XTo = 1.0;
    double YFrom = 0.0;
    double YTo = 1.0;
    // Around the frame: the pixels between the frame's line and the ticks, left free for what
    // the picture has there, left of it and below it.
    int ClearLeft = 0;
    int ClearBelow = 0;
};

// How texts measure: a label's width, a name's width (names may be set in another face), and
// the height of a line.
struct TextMeasure {
    std::function<int(const std::string&)> LabelWidth;
    std::function<int(const std::string&)> NameWidth;
    int Height = 0;
};

enum class AxesPlacement {
    Over,   // inside the frame: ticks point in, labels inside, names at the far ends
    Around, // outside the frame: ticks point out, labels below and left, names beyond them
};

struct AxesLayout {
    std::vector<TickMark> Ticks;
    std::vector<TextBox> Labels; // the tick labels kept, x first
    std::optional<TextBox> XName;
    std::optional<TextBox> YName;
};

// The ticks and texts of the axes; a label that would overlap a text laid out before it, or
// one of fixed, is left out (its tick stays); the name of y goes up above any of fixed.
AxesLayout LayOutAxes(const AxesFrame& frame, const std::string& xName, const std::string& yName,
                      const TextMeasure& measure, AxesPlacement placement,
                      std::span<const TextBox> fixed = {});

// The room a layout Around needs beside a frame of this height, left of it (the widest label
// and the name) and below it (a label line and a name line).
int AxesRoomLeft(const AxesFrame& frame, const std::string& yName, const TextMeasure& measure);
int AxesRoomBelow(const TextMeasure& measure, int clearBelow = 0);

} // namespace zorv
