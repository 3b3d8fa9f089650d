/*
 * Draws a frame with its zero lines, then the ticks, labels and names around it, and works out
 * beforehand how much room those texts take. The reserving and the drawing both measure text
 * through the same picture font, so the room agrees with what is drawn. Coordinates are held to 16
 * bits on their way to the canvas, and each drawing function puts back the pen it found.
 */
#include "views/picture/PlotAxes.h"

#include "platform/paint/Canvas.h"
#include "views/picture/PlotPicture.h"

#include <algorithm>
#include <cmath>

namespace zorv {

TextMeasure PictureTextMeasure() {
    const QFontMetrics metrics(PictureFont());
    // The metrics are captured by copy because the returned measure keeps this function after the
    // local is gone.
    const auto width = [metrics](const std::string& text) {
        return metrics.horizontalAdvance(QString::fromStdString(text));
    };
    return {width, width, metrics.height()};
}

AxesRoom RoomForAxes(const AxesFrame& frame, const std::string& yName) {
    const TextMeasure measure = PictureTextMeasure();
    // The right side gets half of a six-digit label, an estimate that does not look at the range
    // of x.
    return {AxesRoomLeft(frame, yName, measure), measure.Height,
            AxesRoomBelow(measure, frame.ClearBelow), measure.LabelWidth("000000") / 2};
}

namespace {

// Holds a coordinate at the 16-bit limits instead of letting the cast wrap: 40000 becomes 32767,
// not -25536.
int16_t At(int v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

void Line(Canvas& canvas, int x0, int y0, int x1, int y1) {
    canvas.MoveTo(At(x0), At(y0));
    canvas.LineTo(At(x1), At(y1));
}

} // namespace

void DrawAxesFrame(Canvas& canvas, const AxesFrame& frame) {
    const int left = frame.Left;
    const int top = frame.Top;
    const int right = left + frame.Width;
    const int bottom = top + frame.Height;
    const auto line = [&](int x0, int y0, int x1, int y1) { Line(canvas, x0, y0, x1, y1); };
    const QPen previous = canvas.SelectPen(SolidPen(PlotFrameColor));
    // The zero lines where 0 lies inside the ranges.
    if (frame.XFrom < 0.0 && frame.XTo > 0.0) {
        // The strict test above also rules out a zero divisor. For -1 to 3 and a width of 200, the
        // line stands 1/4 * 200 = 50 right of the left edge.
        const int x =
            left +
            static_cast<int>(std::lround(-frame.XFrom / (frame.XTo - frame.XFrom) * frame.Width));
        line(x, top, x, bottom);
    }
    if (frame.YFrom < 0.0 && frame.YTo > 0.0) {
        const int y =
            bottom -
            static_cast<int>(std::lround(-frame.YFrom / (frame.YTo - frame.YFrom) * frame.Height));
        line(left, y, right, y);
    }
    // The black frame comes after the zero lines, so it covers their ends.
    canvas.SelectPen(SolidPen(Qt::black));
    line(left, top, right, top);
    line(right, top, right, bottom);
    line(right, bottom, left, bottom);
    line(left, bottom, left, top);
    canvas.SelectPen(previous);
}

void DrawAxesAround(Canvas& canvas, const AxesFrame& frame, const std::string& xName,
                    const std::string& yName, std::span<const TextBox> fixed) {
    const QPen previous = canvas.SelectPen(SolidPen(Qt::black));
    const AxesLayout layout =
        LayOutAxes(frame, xName, yName, PictureTextMeasure(), AxesPlacement::Around, fixed);
    for (const TickMark& tick : layout.Ticks)
        Line(canvas, tick.X0, tick.Y0, tick.X1, tick.Y1);
    for (const TextBox& label : layout.Labels)
        canvas.DrawText(At(label.Left), At(label.Top), QString::fromStdString(label.Text));
    for (const auto& name : {layout.XName, layout.YName})
        if (name)
            canvas.DrawText(At(name->Left), At(name->Top), QString::fromStdString(name->Text));
    canvas.SelectPen(previous);
}

} // namespace zorv
