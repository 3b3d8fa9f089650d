// The background of a plot: frame, range labels and zero axes.

#include "views/picture/PlotPicture.h"

#include "model/NumberText.h"
#include "platform/paint/Canvas.h"
#include "views/picture/PlotLines.h"

#include <algorithm>

namespace zorv {

namespace {

int16_t ToCoordinate(int value) {
    return static_cast<int16_t>(std::clamp(value, DrawingMin, DrawingMax));
}

// A bound with 4 decimals in 10 characters, without its blanks: 100.0000, -0.2500.
QString LabelText(float value) {
    return QString::fromStdString(TrimmedFixed(value, LabelDecimals, LabelWidth));
}

void DrawLabel(Canvas& canvas, int left, int top, float value) {
    canvas.DrawText(ToCoordinate(left), ToCoordinate(top), LabelText(value));
}

} // namespace

void PlotPicture::DrawBackground(Canvas& canvas) const {
    const int w = PlotWidth;
    const int h = PlotHeight;
    const QPen previous = canvas.SelectPen(SolidPen(PlotFrameColor));

    // The frame, each line running 5 past the corners.
    DrawPlotLine(canvas, {5, 10}, {w + 15, 10});
    DrawPlotLine(canvas, {5, h + 10}, {w + 15, h + 10});
    DrawPlotLine(canvas, {10, 5}, {10, h + 15});
    DrawPlotLine(canvas, {w + 10, 5}, {w + 10, h + 15});

    // The range labels; the height of the XTo label serves for all four.
    const QString xToText = LabelText(XTo);
    const int tw = canvas.TextWidth(xToText);
    const int th = canvas.TextHeight();
    DrawLabel(canvas, 0, 0, YTo);
    DrawLabel(canvas, w + 20 - tw, h + 20 - th, XTo);
    DrawLabel(canvas, 10, h + 20 - th, XFrom);
    DrawLabel(canvas, 0, h + 10 - th, YFrom);

    // The zero axes with their arrowheads, wherever 0 maps, inside the range or not. An axis
    // beyond the drawing range would lie beyond any picture too.
    const std::optional<int32_t> x0 = MapX(0.0f);
    if (x0 && *x0 >= DrawingMin && *x0 <= DrawingMax) {
        DrawPlotLine(canvas, {*x0, h + 15}, {*x0, 5});
        DrawPlotLine(canvas, {*x0, 5}, {*x0 - 3, 8});
        DrawPlotLine(canvas, {*x0, 5}, {*x0 + 3, 8});
    }
    const std::optional<int32_t> y0 = MapY(0.0f);
    if (y0 && *y0 >= DrawingMin && *y0 <= DrawingMax) {
        DrawPlotLine(canvas, {5, *y0}, {w + 15, *y0});
        DrawPlotLine(canvas, {w + 15, *y0}, {w + 12, *y0 - 3});
        DrawPlotLine(canvas, {w + 15, *y0}, {w + 12, *y0 + 3});
    }

    canvas.SelectPen(previous);
}

std::vector<TextBox> PlotPicture::RangeLabelBoxes(const QFontMetrics& metrics) const {
    const int w = PlotWidth;
    const int h = PlotHeight;
    const int th = metrics.height();
    const int tw = metrics.horizontalAdvance(LabelText(XTo));
    const auto box = [&](int left, int top, float value) {
        const QString text = LabelText(value);
        return TextBox{text.toStdString(), left, top, metrics.horizontalAdvance(text), th};
    };
    return {box(0, 0, YTo), box(w + 20 - tw, h + 20 - th, XTo), box(10, h + 20 - th, XFrom),
            box(0, h + 10 - th, YFrom)};
}

} // namespace zorv
