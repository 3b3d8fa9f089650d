/*
 * Turns an axis range and a pixel frame into tick marks, label boxes and name boxes. LayOutAxes
 * claims space in order of importance: fixed texts, names, x labels, then y labels, each label
 * being dropped if it meets a box already claimed. AxesRoomLeft and AxesRoomBelow repeat the
 * offsets it uses for Around, so a change to the gaps or the stacking there has to be made in both
 * places.
 */
#include "views/picture/AxisLayout.h"

#include "views/picture/AxisTicks.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

constexpr int TickLength = 4;
constexpr int TickGap = 6;      // between a tick's end and its label
constexpr int NameGap = 4;      // between the labels and a name
constexpr int XTickPixels = 80; // about one tick per this many pixels across
constexpr int YTickPixels = 50; // and per this many up

// A width of 400 asks for about 400 / 80 + 1 = 6 ticks; the 1 keeps the request valid for narrow
// frames.
std::vector<double> XTicks(const AxesFrame& frame) {
    return TickValues(frame.XFrom, frame.XTo, frame.Width / XTickPixels + 1);
}

std::vector<double> YTicks(const AxesFrame& frame) {
    return TickValues(frame.YFrom, frame.YTo, frame.Height / YTickPixels + 1);
}

// With fewer than two ticks there is no distance to measure, and the 0 makes TickLabel fall back
// to six decimals.
double Spacing(const std::vector<double>& ticks) {
    return ticks.size() > 1 ? ticks[1] - ticks[0] : 0.0;
}

// Expects a range that is not empty, as it divides by its length; the values come from TickValues,
// which gives none for an empty range. With Left 10, Width 200 and a range of 0 to 4, the value 1
// lands at 10 + 50 = 60.
int Column(const AxesFrame& frame, double value) {
    const double share = (value - frame.XFrom) / (frame.XTo - frame.XFrom);
    return frame.Left + static_cast<int>(std::lround(share * frame.Width));
}

// Rows grow downwards, so the share is taken off the bottom: Top 20, Height 100 and a share of
// 0.25 give row 95.
int Row(const AxesFrame& frame, double value) {
    const double share = (value - frame.YFrom) / (frame.YTo - frame.YFrom);
    return frame.Top + frame.Height - static_cast<int>(std::lround(share * frame.Height));
}

// Keeps box when it overlaps none of the texts so far.
void Place(std::vector<TextBox>& placed, std::vector<TextBox>& kept, TextBox box) {
    for (const TextBox& other : placed)
        if (Overlap(box, other))
            return;
    // Copied before the next line moves the text out of box.
    placed.push_back(box);
    kept.push_back(std::move(box));
}

} // namespace

// Strict comparisons let boxes touch: one ending at column 10 and one starting there do not
// overlap.
bool Overlap(const TextBox& a, const TextBox& b) {
    return a.Left < b.Left + b.Width && b.Left < a.Left + a.Width && a.Top < b.Top + b.Height &&
           b.Top < a.Top + a.Height;
}

int AxesRoomLeft(const AxesFrame& frame, const std::string& yName, const TextMeasure& measure) {
    const std::vector<double> ticks = YTicks(frame);
    int widest = 0;
    for (const double value : ticks)
        widest = std::max(widest, measure.LabelWidth(TickLabel(value, Spacing(ticks))));
    (void)yName; // the name of y stands above the frame, where it takes no room beside it
    // The extra 1 matches tickLeft in LayOutAxes, which starts the ticks one pixel beyond the
    // clear strip.
    return (frame.ClearLeft > 0 ? frame.ClearLeft + 1 : 0) + TickLength + TickGap + widest +
           NameGap;
}

// With a line height of 12 and nothing kept clear this is 4 + 3 + 24 + 4 = 35, exactly where the
// name of x ends in an Around layout.
int AxesRoomBelow(const TextMeasure& measure, int clearBelow) {
    return (clearBelow > 0 ? clearBelow + 1 : 0) + TickLength + TickGap / 2 + 2 * measure.Height +
           NameGap;
}

AxesLayout LayOutAxes(const AxesFrame& frame, const std::string& xName, const std::string& yName,
                      const TextMeasure& measure, AxesPlacement placement,
                      std::span<const TextBox> fixed) {
    AxesLayout layout;
    if (frame.Width <= 0 || frame.Height <= 0)
        return layout;
    const bool around = placement == AxesPlacement::Around;
    const int left = frame.Left;
    const int bottom = frame.Top + frame.Height;
    // Where the ticks begin: the frame's lines, or beyond the pixels kept clear.
    const int tickBottom = around && frame.ClearBelow > 0 ? bottom + frame.ClearBelow + 1 : bottom;
    const int tickLeft = around && frame.ClearLeft > 0 ? left - frame.ClearLeft - 1 : left;
    const int right = frame.Left + frame.Width;
    const int height = measure.Height;
    // Seeded with the fixed texts so that labels avoid them, though they never enter the layout
    // returned.
    std::vector<TextBox> placed(fixed.begin(), fixed.end());

    // The names first: they matter more than any one label.
    if (!xName.empty()) {
        const int width = measure.NameWidth(xName);
        // Sits directly above the row of x labels: with bottom 300 and height 12 the name covers
        // 270 to 282 and the labels 282 to 294.
        TextBox name{xName, right - width - 2, bottom - TickGap - 2 * height, width, height};
        if (around)
            name = {xName, left + (frame.Width - width) / 2,
                    tickBottom + TickLength + TickGap / 2 + height + NameGap, width, height};
        placed.push_back(name);
        layout.XName = name;
    }
    if (!yName.empty()) {
        const int width = measure.NameWidth(yName);
        TextBox name{yName, left + TickGap + measure.LabelWidth("0"), frame.Top + 2, width, height};
        if (around)
            name = {yName, std::max(left - width / 2, 0), frame.Top - height - NameGap, width,
                    height};
        // Above a text that stays where it is, such as a range label at the corner.
        for (const TextBox& other : fixed)
            if (Overlap(name, other))
                name.Top = std::min(name.Top, other.Top - height);
        placed.push_back(name);
        layout.YName = name;
    }

    const std::vector<double> xTicks = XTicks(frame);
    // Values ascend, so of two labels that collide the lower value keeps its text.
    for (const double value : xTicks) {
        const int x = Column(frame, value);
        layout.Ticks.push_back(
            {x, tickBottom, x, around ? tickBottom + TickLength : bottom - TickLength});
        const std::string text = TickLabel(value, Spacing(xTicks));
        const int width = measure.LabelWidth(text);
        const int top = around ? tickBottom + TickLength + TickGap / 2 : bottom - TickGap - height;
        Place(placed, layout.Labels, {text, x - width / 2, top, width, height});
    }
    const std::vector<double> yTicks = YTicks(frame);
    for (const double value : yTicks) {
        const int y = Row(frame, value);
        layout.Ticks.push_back(
            {tickLeft, y, around ? tickLeft - TickLength : left + TickLength, y});
        const std::string text = TickLabel(value, Spacing(yTicks));
        const int width = measure.LabelWidth(text);
        const int labelLeft = around ? tickLeft - TickLength - TickGap - width : left + TickGap;
        Place(placed, layout.Labels, {text, labelLeft, y - height / 2, width, height});
    }
    return layout;
}

} // namespace zorv
