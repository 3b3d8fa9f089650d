/*
 * Turns computed results (orbit values, planes of numbers, basin labels, branches) into PNG bytes,
 * with an SVG document beside them when the style has a place for one. Each picture function
 * builds a Frame, which settles where the plot lies, fills pixels through Raster() if it has a
 * dense result, queues drawing steps for lines and texts, and ends with Finish(), which runs the
 * steps in the order they were queued. Steps refer to the frame and to the caller's data, so these
 * must live until Finish() returns. An empty string means no picture: an interrupt, an image that
 * could not be saved, or a build without Qt.
 */
#include "explore/ExplorePictures.h"

#include "analysis/Basins.h"

#ifdef ZORV_HAS_PICTURE
#include "explore/Progress.h"
#include "model/NumberText.h"
#include "platform/paint/Canvas.h"
#include "views/picture/AxisTicks.h"
#include "views/picture/PlotAxes.h"
#include "views/picture/PlotLines.h"
#include "views/picture/PlotPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#ifdef ZORV_HAS_SVG
#include <QSvgGenerator>
#endif

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <new>
#include <vector>
#endif

namespace zorv {

#ifdef ZORV_HAS_PICTURE

namespace {

// Pixels kept free at the right of the plot. Strips and legends start 10 pixels into this column,
// so a frame that gets one has to be built with the same width as its rightRoom.
constexpr int LegendWidth = 90;
// The basins' legend names its entries ("12 chaotic", "undefined").
constexpr int BasinLegendWidth = 120;

// One sample of a colour table, each part 0 to 255.
struct Rgb {
    int R;
    int G;
    int B;
};

// Viridis and cividis, sampled evenly; colours between samples are interpolated.
constexpr std::array<Rgb, 9> Viridis = {{{68, 1, 84},
                                         {72, 40, 120},
                                         {62, 74, 137},
                                         {49, 104, 142},
                                         {38, 130, 142},
                                         {31, 158, 137},
                                         {53, 183, 121},
                                         {109, 205, 89},
                                         {253, 231, 37}}};
constexpr std::array<Rgb, 5> Cividis = {
    {{0, 34, 78}, {61, 77, 110}, {124, 123, 120}, {188, 175, 111}, {254, 232, 56}}};
// Blue through white to red, as ColorBrewer's RdBu read from its blue end.
constexpr std::array<Rgb, 7> Diverging = {{{33, 102, 172},
                                           {103, 169, 207},
                                           {209, 229, 240},
                                           {247, 247, 247},
                                           {253, 219, 199},
                                           {239, 138, 98},
                                           {178, 24, 43}}};
// Two samples are the fewest Scale can take, since it mixes sample k with sample k + 1. Share 0 is
// white, the colour of the empty picture, and share 1 is black.
constexpr std::array<Rgb, 2> Grey = {{{255, 255, 255}, {0, 0, 0}}};

// The Okabe-Ito colours for periods 1..7; period 0 (none found) is black, longer ones grey.
constexpr std::array<Rgb, 7> OkabeIto = {{{230, 159, 0},
                                          {86, 180, 233},
                                          {0, 158, 115},
                                          {240, 228, 66},
                                          {0, 114, 178},
                                          {213, 94, 0},
                                          {204, 121, 167}}};

// Gives the colour at a share of the table by mixing the two samples around it. With the 9 samples
// of Viridis, share 0.3 becomes 2.4: sample 2 and 0.4 of the way to sample 3, so red is 62 + (49 -
// 62) * 0.4, rounded to 57. Shares outside 0 to 1 take the end colours, but NaN passes through
// clamp and has no index, so callers sort it out first.
template <std::size_t N> QColor Scale(const std::array<Rgb, N>& samples, double share) {
    share = std::clamp(share, 0.0, 1.0) * static_cast<double>(N - 1);
    // Capped at the last pair, so that share 1 gives that pair with f = 1 and samples[k + 1] stays
    // inside the table.
    const auto k = std::min<std::size_t>(static_cast<std::size_t>(share), N - 2);
    const double f = share - static_cast<double>(k);
    const Rgb& a = samples[k];
    const Rgb& b = samples[k + 1];
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

QColor PeriodColor(double period) {
    // Written as a negation so that NaN, for which every comparison is false, goes black together
    // with 0 and negative values.
    if (!(period >= 1.0))
        return Qt::black;
    if (period <= 7.0) {
        // The cast drops the fraction and period 1 is at index 0: 7.0 reads index 6, the last one.
        const Rgb& c = OkabeIto[static_cast<std::size_t>(period) - 1];
        return QColor(c.R, c.G, c.B);
    }
    return QColor(160, 160, 160);
}

QColor MapColour(ColorMap map, double share) {
    switch (map) {
    case ColorMap::Diverging:
        return Scale(Diverging, share);
    case ColorMap::Viridis:
        return Scale(Viridis, share);
    case ColorMap::Cividis:
        return Scale(Cividis, share);
    case ColorMap::Grey:
        return Scale(Grey, share);
    }
    // Reached only by a value that is no enumerator. With no default in the switch, a compiler can
    // warn when a new map is left out of it.
    return Qt::white;
}

// The colour of cells without a value on a map: one the map itself never gives.
QColor MissingColour(ColorMap map) {
    // Diverging passes through near-white in its middle, so its missing cells are black; viridis
    // and cividis hold no white. The grey map uses every grey from white to black, so only a hue
    // stands out there. A new map needs a colour here that its own samples never mix to.
    switch (map) {
    case ColorMap::Diverging:
        return Qt::black;
    case ColorMap::Viridis:
    case ColorMap::Cividis:
        return Qt::white;
    case ColorMap::Grey:
        return QColor(213, 94, 0);
    }
    return Qt::white;
}

// The value goes through float before it becomes text, so a label shows single precision at most,
// even for a scale held in doubles.
QString Label(double value) {
    return QString::fromStdString(
        TrimmedFixed(static_cast<float>(value), LabelDecimals, LabelWidth));
}

using DrawingStep = std::function<void(Canvas&)>;

// A picture of a plot window of the given client size: white, with its frame, labels and
// zero axes; the plot's own area left for the results. With the style's axes the frame has
// ticks and names around it instead of the corner labels, and stands where they leave room.
// What fills the plot pixel by pixel goes into Raster(); lines, marks and texts are steps,
// drawn on the PNG's pixels and, when asked, again as the SVG document's shapes.
class Frame {
public:
    // The style is kept by reference and read again while the steps run, so it must outlive the
    // frame. That is why callers with a changed or default style hold it in a local variable
    // first, not in a temporary.
    Frame(int width, int height, PictureRanges ranges, int rightRoom, const PictureStyle& style)
        : Style(style), Plot(TrajectoryPens::Application(), 1, 2, ranges.XFrom, ranges.XTo,
                             ranges.YFrom, ranges.YTo),
          Image(width, height, QImage::Format_RGB32) {
        // A picture the memory could not hold is null.
        if (Image.isNull())
            throw std::bad_alloc();
        // A new QImage holds undefined pixels, and code that fills the raster may skip pixels
        // without a result, counting on white being there.
        Image.fill(Qt::white);
        const int plotWidth = std::max(width - rightRoom, 1);
        if (!Style.Axes) {
            Plot.MeasureClientArea(plotWidth, height);
            return;
        }
        // The room at the left depends on the y labels, which depend on the height only.
        const AxesRoom room = RoomForAxes({}, {});
        // The offsets are settled in an order that matters: Top() must be right before the height
        // is measured, and the height before the y labels can be chosen.
        OffsetY = room.Above;
        // A first measure with the full width. It gives the plot its final height, from which
        // Axes() then yields the y labels whose widths decide the room at the left.
        Plot.MeasureClientArea(plotWidth, height - OffsetY - room.Below);
        OffsetX = RoomForAxes(Axes(), Style.YName).Left;
        // The second measure narrows the plot by that room. The width is kept at 1 or more, so a
        // picture too small for its labels still gives the plot a client area.
        Plot.MeasureClientArea(std::max(plotWidth - OffsetX - room.Right, 1),
                               height - OffsetY - room.Below);
    }

    // The frame and labels, drawn after whatever fills the area.
    void DrawBackground() {
        // Nothing is drawn yet: the frame becomes a step, so it ends up over the raster even if
        // the raster is filled after this call. Among the steps, those queued later cover it.
        if (!Style.Axes) {
            // Without axes both offsets stay 0, so the plot's own coordinates are already the
            // picture's. The step holds this, so a frame must not be copied or moved once steps
            // are queued.
            Steps.push_back([this](Canvas& canvas) { Plot.DrawBackground(canvas); });
            return;
        }
        Steps.push_back([this](Canvas& canvas) { DrawAxes(canvas); });
    }

    // One more step of lines, marks and texts.
    void Draw(DrawingStep step) { Steps.push_back(std::move(step)); }
    // Told by a step that an interrupt stopped it: no picture then.
    void Stop() { Stopped = true; }

    // The pixels under every step, for what fills the plot pixel by pixel.
    QImage& Raster() {
        // Remembered for the SVG document: with a raster it gets the pixels as an image
        // underneath, without one a plain white ground. Pixels must be written through this call
        // for that reason.
        Rastered = true;
        return Image;
    }

    int Left() const { return PlotMargin + OffsetX; }
    int Top() const { return PlotMargin + OffsetY; }
    // The plot covers Left() to Left() + Width() with both ends included, and likewise downwards.
    // A buffer for it needs one more in each direction: a width of 500 is 501 columns.
    int Width() const { return std::max<int>(Plot.PlotWidth, 0); }
    int Height() const { return std::max<int>(Plot.PlotHeight, 0); }
    int PictureWidth() const { return Image.width(); }
    int PictureHeight() const { return Image.height(); }
    bool Inside(int x, int y) const {
        return x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height();
    }
    // Shifts the plot's own coordinate into the picture. No value means that it could not be
    // mapped; a value may still lie outside the plot, so code that writes pixels tests Inside() or
    // the column itself.
    std::optional<int32_t> X(float value) const {
        const auto x = Plot.MapX(value);
        return x ? std::optional<int32_t>(*x + OffsetX) : std::nullopt;
    }
    std::optional<int32_t> Y(float value) const {
        const auto y = Plot.MapY(value);
        return y ? std::optional<int32_t>(*y + OffsetY) : std::nullopt;
    }
    const PictureStyle& Style;

    // The steps drawn: the PNG's bytes, the SVG document into the style's when asked; nothing
    // when a step was stopped.
    std::string Finish() {
        // Copied before any step runs, because the steps draw on Image itself. Taken later, the
        // copy would hold the lines and texts as pixels, and the SVG would show them twice, once
        // blurred and once as shapes.
        const QImage raster = Style.Svg != nullptr && Rastered ? Image.copy() : QImage();
        for (const DrawingStep& step : Steps) {
            Canvas canvas(Image);
            step(canvas);
            // Asked after each step, since a step has no other way to report that it gave up.
            // Returning here leaves the style's SVG text as it was.
            if (Stopped)
                return {};
        }
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (Image.isNull() || !Image.save(&buffer, "PNG"))
            return {};
        // The SVG is made after the PNG has been encoded, and runs every step a second time. Steps
        // therefore must not use up or change what they captured.
        if (Style.Svg != nullptr)
            *Style.Svg = Svg(raster);
        // Built with an explicit length, as PNG data contains zero bytes that would end a plain C
        // string.
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

private:
    // Worked out afresh at each call from the current offsets and plot size, which lets the
    // constructor use it halfway through its measuring.
    AxesFrame Axes() const {
        return {Left(), Top(), Width(), Height(), Plot.XFrom, Plot.XTo, Plot.YFrom, Plot.YTo};
    }

    void DrawAxes(Canvas& canvas) const {
        DrawAxesFrame(canvas, Axes());
        DrawAxesAround(canvas, Axes(), Style.XName, Style.YName);
    }

    // The same picture as shapes: the raster under them as an image, when there is one.
    std::string Svg(const QImage& raster) const {
#ifdef ZORV_HAS_SVG
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QSvgGenerator generator;
        generator.setOutputDevice(&buffer);
        // Size and view box are both the image's, so one SVG unit is one pixel and the steps'
        // coordinates serve for both outputs unchanged.
        generator.setSize(Image.size());
        generator.setViewBox(QRect(QPoint(0, 0), Image.size()));
        {
            // The canvas lives in a block of its own because the generator completes the document
            // when painting on it ends; the bytes may be read only after that.
            Canvas canvas(generator, CanvasDrawing::Shapes);
            if (!raster.isNull())
                canvas.DrawImage(0, 0, raster);
            else
                canvas.FillRect(0, 0, static_cast<int16_t>(Image.width()),
                                static_cast<int16_t>(Image.height()), Qt::white);
            for (const DrawingStep& step : Steps) {
                // All steps share this one canvas, while Finish() gives each its own. The pen is
                // put back to black so that a step does not inherit the colour chosen by the one
                // before.
                canvas.SelectPen(SolidPen(Qt::black));
                step(canvas);
            }
        }
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
#else
        (void)raster;
        return {};
#endif
    }

    // Works in coordinates of its own client area, which knows nothing of the room for axes.
    // Results of its mapping need OffsetX and OffsetY added, as X() and Y() do.
    PlotPicture Plot;
    QImage Image;
    // Run from first to last, so a later step covers an earlier one.
    std::vector<DrawingStep> Steps;
    int OffsetX = 0;
    int OffsetY = 0;
    bool Rastered = false;
    bool Stopped = false;
};

// Draws the segment only when both ends can be mapped; with one coordinate missing it is left out
// whole, not shortened.
void Line(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1) {
    const auto a = frame.X(x0);
    const auto b = frame.Y(y0);
    const auto c = frame.X(x1);
    const auto d = frame.Y(y1);
    if (a && b && c && d)
        DrawPlotLine(canvas, {*a, *b}, {*c, *d});
}

// A vertical strip of the scale's colours, share 0 at the bottom and 1 at the top, right of
// the plot, height pixels high (the plot's height unless legend entries need room below it).
// Labelled with the values at both ends, and mark, when given, a value marked by a line at
// its share; with the style's axes, labelled instead at round values.
template <typename Colour>
void DrawScaleStrip(Frame& frame, double low, double high, Colour colourAt,
                    std::optional<std::pair<double, double>> mark, int height) {
    // The step keeps its own copy of colourAt, but whatever that function captured by reference
    // must still exist when Finish() runs.
    frame.Draw([&frame, low, high, colourAt, mark, height](Canvas& canvas) {
        const int left = frame.PictureWidth() - LegendWidth + 10;
        const int top = frame.Top();
        // Rows run downwards while shares run upwards: with a height of 200, row 0 has share 1,
        // row 50 has 0.75 and row 200 has 0. A strip of height 0 is one row in the colour of share
        // 0.
        for (int y = 0; y <= height; ++y) {
            const double share = height > 0 ? 1.0 - static_cast<double>(y) / height : 0.0;
            canvas.FillRect(static_cast<int16_t>(left), static_cast<int16_t>(top + y),
                            static_cast<int16_t>(left + 16), static_cast<int16_t>(top + y + 1),
                            colourAt(share));
        }
        if (frame.Style.Axes) {
            // Outlined, so that its ticks read as ticks whatever the colours beside them.
            canvas.SelectPen(SolidPen(Qt::black));
            canvas.MoveTo(static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1));
            canvas.LineTo(static_cast<int16_t>(left + 16), static_cast<int16_t>(top - 1));
            canvas.LineTo(static_cast<int16_t>(left + 16), static_cast<int16_t>(top + height + 1));
            canvas.LineTo(static_cast<int16_t>(left - 1), static_cast<int16_t>(top + height + 1));
            canvas.LineTo(static_cast<int16_t>(left - 1), static_cast<int16_t>(top - 1));
            // The number asked for grows with the strip, by one for every 50 pixels: a height of
            // 400 asks for 9.
            const std::vector<double> ticks = TickValues(low, high, height / 50 + 1);
            const double spacing = ticks.size() > 1 ? ticks[1] - ticks[0] : 0.0;
            int free = -canvas.TextHeight(); // the first row a label may take
            // Goes from the highest value to the lowest, that is from the top of the strip down,
            // so the row kept in free only moves downwards. The test comes before the decrement,
            // which lets the unsigned index stop at 0.
            for (auto k = ticks.size(); k-- > 0;) {
                const int y =
                    top + static_cast<int>(std::lround((high - ticks[k]) / (high - low) * height));
                // The tick is drawn before its label is judged, so a value whose text would
                // overlap the one above still has its tick.
                canvas.MoveTo(static_cast<int16_t>(left + 16), static_cast<int16_t>(y));
                canvas.LineTo(static_cast<int16_t>(left + 20), static_cast<int16_t>(y));
                const int labelTop = y - canvas.TextHeight() / 2;
                if (labelTop < free)
                    continue;
                canvas.DrawText(static_cast<int16_t>(left + 22), static_cast<int16_t>(labelTop),
                                QString::fromStdString(TickLabel(ticks[k], spacing)));
                free = labelTop + canvas.TextHeight();
            }
            return;
        }
        canvas.DrawText(static_cast<int16_t>(left + 20), static_cast<int16_t>(top), Label(high));
        canvas.DrawText(static_cast<int16_t>(left + 20),
                        static_cast<int16_t>(top + height - canvas.TextHeight()), Label(low));
        // A mark at or beyond an end is left out: its text would fall on the label of that end, or
        // outside the strip. For exponents of one sign, 0 is such a mark.
        if (mark && mark->second > 0.0 && mark->second < 1.0) {
            const int y = top + static_cast<int>(std::lround((1.0 - mark->second) * height));
            canvas.SelectPen(SolidPen(Qt::black));
            canvas.MoveTo(static_cast<int16_t>(left - 3), static_cast<int16_t>(y));
            canvas.LineTo(static_cast<int16_t>(left + 20), static_cast<int16_t>(y));
            canvas.DrawText(static_cast<int16_t>(left + 20),
                            static_cast<int16_t>(y - canvas.TextHeight() / 2), Label(mark->first));
        }
    });
}

// The share of an exponent on the scale: when the exponents have both signs, 0 sits in the
// middle, so that order (below) and chaos (above) part at one colour whatever their ranges.
double ExponentShare(double v, double low, double high) {
    // Each sign has half the scale to itself, with its own unit. From -2 to 0.5, the exponent -1
    // has share 0.5 - 0.5 * 0.5 = 0.25 and 0.25 has share 0.75, though one is four times as far
    // from 0 as the other.
    if (low < 0.0 && high > 0.0)
        return v < 0.0 ? 0.5 - 0.5 * v / low : 0.5 + 0.5 * v / high;
    // With one sign only, or an end at 0, the scale is plainly linear. High must be above low,
    // which ColoursOf sees to for ranges it takes from the values.
    return (v - low) / (high - low);
}

// An entry of a legend: a swatch of its colour, outlined, and its text.
struct LegendEntry {
    QColor Colour;
    QString Text;
};

// The height of one legend row: the text and 4 pixels of gap. It is measured from the font, not
// from a canvas, because rows are placed while the picture is being laid out, before a canvas
// exists.
int LegendLine(const Frame&) {
    return QFontMetrics(PictureFont()).height() + 4;
}

// The entries one under the other in the legend column, the first at top.
void DrawLegendEntries(Frame& frame, std::vector<LegendEntry> entries, int top) {
    // The entries move into the step, which then owns them. Being const inside the lambda, they
    // are still there when the step runs again for the SVG.
    frame.Draw([&frame, entries = std::move(entries), top](Canvas& canvas) {
        const int left = frame.PictureWidth() - LegendWidth + 10;
        const int line = LegendLine(frame);
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const int y = top + static_cast<int>(k) * line;
            const auto at = [](int v) { return static_cast<int16_t>(v); };
            canvas.FillRect(at(left), at(y), at(left + 16), at(y + line - 4), entries[k].Colour);
            canvas.SelectPen(SolidPen(Qt::black));
            canvas.MoveTo(at(left), at(y));
            canvas.LineTo(at(left + 15), at(y));
            // The outline runs along the swatch's own last column and row: the fill ends before
            // left + 16 and y + line - 4.
            canvas.LineTo(at(left + 15), at(y + line - 5));
            canvas.LineTo(at(left), at(y + line - 5));
            canvas.LineTo(at(left), at(y));
            canvas.DrawText(at(left + 20), at(y), entries[k].Text);
        }
    });
}

// The entries below everything else in the legend column: the top of the first.
int LegendEntriesTop(const Frame& frame, std::size_t count) {
    // The plot has Height() + 1 rows, hence the 1. With the plot's top at 10, a height of 400 and
    // two rows of 20, the first entry starts at 10 + 400 + 1 - 40 = 371. For no entries it is the
    // row just below the plot.
    return frame.Top() + frame.Height() + 1 - static_cast<int>(count) * LegendLine(frame);
}

void DrawPeriodLegend(Frame& frame) {
    frame.Draw([&frame](Canvas& canvas) {
        const int left = frame.PictureWidth() - LegendWidth + 10;
        const int line = canvas.TextHeight() + 4;
        // Nine rows, 0 to 8. Row 8 stands for every longer period, as PeriodColor gives them all
        // the same grey. Entries placed under this legend count on there being nine.
        for (int period = 0; period <= 8; ++period) {
            const int top = frame.Top() + period * line;
            canvas.FillRect(static_cast<int16_t>(left), static_cast<int16_t>(top),
                            static_cast<int16_t>(left + 16), static_cast<int16_t>(top + line - 4),
                            PeriodColor(period));
            const QString text = period == 0   ? QStringLiteral("none")
                                 : period == 8 ? QStringLiteral("8+")
                                               : QString::number(period);
            canvas.DrawText(static_cast<int16_t>(left + 20), static_cast<int16_t>(top), text);
        }
    });
}

// Attractor 1.. in the Okabe-Ito colours, then in viridis colours spread by the golden ratio;
// escape white, undefined black.
QColor BasinColor(int32_t label) {
    // Asked before the test for labels below 1, so that escape is white whatever number its label
    // has.
    if (label == EscapeLabel)
        return Qt::white;
    if (label < 1)
        return Qt::black;
    if (label <= static_cast<int32_t>(OkabeIto.size())) {
        const Rgb& c = OkabeIto[static_cast<std::size_t>(label - 1)];
        return QColor(c.R, c.G, c.B);
    }
    // Steps of the golden ratio, taken modulo 1, keep neighbouring labels apart on the scale: 8
    // falls at 0.944, 9 at 0.562 and 10 at 0.180. The colour depends on the label alone, so more
    // attractors do not change the earlier ones.
    const double share = std::fmod(0.6180339887 * static_cast<double>(label), 1.0);
    return Scale(Viridis, share);
}

// A swatch and a name for each attractor ("1 P2", "3 chaotic"), then escape and undefined, as
// many as the picture's height holds.
void DrawBasinLegend(Frame& frame, std::span<const int32_t> periods) {
    const int left = frame.PictureWidth() - BasinLegendWidth + 10;
    const int line = LegendLine(frame);
    // At least three rows even in a very low picture: one attractor, escape and undefined.
    // Otherwise the two fixed entries are taken off first: a height of 200 with rows of 20 leaves
    // 8 attractors.
    const int fits = std::max(frame.Height() / line, 3);
    std::vector<std::pair<int32_t, QString>> entries;
    const int shown = std::min<int>(static_cast<int>(periods.size()), fits - 2);
    for (int k = 0; k < shown; ++k) {
        // Attractors are numbered from 1, so the period of label k + 1 is at index k. A period of
        // 0 or less is shown as chaotic.
        const int32_t period = periods[static_cast<std::size_t>(k)];
        entries.emplace_back(k + 1, QString::number(k + 1) +
                                        (period > 0 ? QStringLiteral(" P") + QString::number(period)
                                                    : QStringLiteral(" chaotic")));
    }
    entries.emplace_back(EscapeLabel, QStringLiteral("escape"));
    entries.emplace_back(UnsettledLabel, QStringLiteral("undefined"));
    frame.Draw([&frame, entries = std::move(entries), left, line](Canvas& canvas) {
        for (std::size_t k = 0; k < entries.size(); ++k) {
            const int top = frame.Top() + static_cast<int>(k) * line;
            canvas.FillRect(static_cast<int16_t>(left), static_cast<int16_t>(top),
                            static_cast<int16_t>(left + 16), static_cast<int16_t>(top + line - 4),
                            BasinColor(entries[k].first));
            canvas.SelectPen(SolidPen(Qt::black));
            canvas.MoveTo(static_cast<int16_t>(left), static_cast<int16_t>(top));
            canvas.LineTo(static_cast<int16_t>(left + 16), static_cast<int16_t>(top));
            canvas.LineTo(static_cast<int16_t>(left + 16), static_cast<int16_t>(top + line - 4));
            canvas.LineTo(static_cast<int16_t>(left), static_cast<int16_t>(top + line - 4));
            canvas.LineTo(static_cast<int16_t>(left), static_cast<int16_t>(top));
            canvas.DrawText(static_cast<int16_t>(left + 20), static_cast<int16_t>(top),
                            entries[k].second);
        }
    });
}

} // namespace

namespace {

// The orbit diagram's density into the plot: false when an interrupt stopped it.
bool DrawDensity(Frame& frame, const OrbitDensity& orbit) {
    // One counter for each pixel of the plot, both edges included, which keeps a point on the
    // right or bottom edge inside the buffer.
    const int w = frame.Width() + 1;
    const int h = frame.Height() + 1;
    std::vector<uint32_t> hits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    uint32_t most = 0;
    for (std::size_t k = 0; k < orbit.Params.size(); ++k) {
        if (k % 1024 == 0 && InterruptRequested.load(std::memory_order_relaxed))
            return false; // no picture of stopped work
        const auto x = frame.X(orbit.Params[k]);
        // One parameter is one column, so a column outside the plot drops all of its values at
        // once, and the index below needs no further check of x.
        if (!x || *x < frame.Left() || *x > frame.Left() + frame.Width())
            continue;
        // Values holds a row of Record places for each parameter, of which the first Counts[k] are
        // read. Rows start at k * Record even when earlier ones are not full.
        for (std::size_t j = 0; j < orbit.Counts[k]; ++j) {
            const auto y = frame.Y(orbit.Values[k * orbit.Record + j]);
            if (!y || !frame.Inside(*x, *y))
                continue;
            uint32_t& hit = hits[static_cast<std::size_t>(*y - frame.Top()) * w +
                                 static_cast<std::size_t>(*x - frame.Left())];
            most = std::max(most, ++hit);
        }
    }
    // The logarithm keeps rarely visited pixels visible beside crowded ones. If nothing fell
    // inside the plot this is 0, but then no pixel gets as far as the division.
    const double top = std::log1p(static_cast<double>(most));
    QImage& raster = frame.Raster();
    for (int y = 0; y < h; ++y) {
        // The image has 32 bits for each pixel, so a scan line can be written as an array of QRgb.
        QRgb* row = reinterpret_cast<QRgb*>(raster.scanLine(frame.Top() + y));
        for (int x = 0; x < w; ++x) {
            const uint32_t hit = hits[static_cast<std::size_t>(y) * w + x];
            if (hit == 0)
                continue;
            // Even one point is clearly visible; the most visited pixels are black.
            const double share = 0.25 + 0.75 * std::log1p(hit) / top;
            // If the most visited pixel has 99 hits, a pixel with one hit has share 0.25 + 0.75 *
            // 0.693 / 4.605 = 0.363 and grey 162, and the one with 99 has share 1 and grey 0.
            const int grey = static_cast<int>(std::lround(255.0 * (1.0 - share)));
            row[frame.Left() + x] = qRgb(grey, grey, grey);
        }
    }
    return true;
}

// The names of a picture's axes: the style's, else those given.
PictureStyle Named(const PictureStyle& style, const std::string& xName, const std::string& yName) {
    // A copy, so the caller's style stays as it is, while the SVG still goes to the same place.
    // The caller keeps the result in a variable for as long as its frame lives.
    PictureStyle named = style;
    if (named.XName.empty())
        named.XName = xName;
    if (named.YName.empty())
        named.YName = yName;
    return named;
}

} // namespace

// Settled when the program is built; without SVG support the frame gives an empty document.
bool SvgPicturesAvailable() {
#ifdef ZORV_HAS_SVG
    return true;
#else
    return false;
#endif
}

std::string OrbitPicture(int width, int height, PictureRanges ranges, std::span<const float> params,
                         std::span<const uint32_t> counts, std::span<const float> values,
                         std::size_t record, const PictureStyle& style) {
    Frame frame(width, height, ranges, 0, style);
    // The density goes into the raster at once, and an interrupt ends the work before anything has
    // been encoded.
    if (!DrawDensity(frame, {params, counts, values, record}))
        return {};
    frame.DrawBackground();
    return frame.Finish();
}

std::string HysteresisPicture(int width, int height, PictureRanges ranges, OrbitLayer up,
                              OrbitLayer down, std::size_t record) {
    // The default style, named so that it outlives the frame that refers to it.
    const PictureStyle style;
    Frame frame(width, height, ranges, 0, style);
    const int w = frame.Width() + 1;
    const int h = frame.Height() + 1;
    // Bit 1: the sweep up reaches the pixel, bit 2: the sweep down.
    std::vector<uint8_t> hits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    // Each sweep has its own bit, so pixels gather marks by OR and the order of the sweeps does
    // not matter. Both layers are read with the same record as row length.
    const std::array<std::pair<OrbitLayer, uint8_t>, 2> layers = {{{up, 1}, {down, 2}}};
    for (const auto& [layer, bit] : layers) {
        for (std::size_t k = 0; k < layer.Params.size(); ++k) {
            if (k % 1024 == 0 && InterruptRequested.load(std::memory_order_relaxed))
                return {};
            const auto x = frame.X(layer.Params[k]);
            if (!x || *x < frame.Left() || *x > frame.Left() + frame.Width())
                continue;
            for (std::size_t j = 0; j < layer.Counts[k]; ++j) {
                const auto y = frame.Y(layer.Values[k * record + j]);
                if (!y || !frame.Inside(*x, *y))
                    continue;
                hits[static_cast<std::size_t>(*y - frame.Top()) * w +
                     static_cast<std::size_t>(*x - frame.Left())] |= bit;
            }
        }
    }
    // Indexed by the two bits together: 1 is blue for the sweep up alone, 2 vermilion for the
    // sweep down alone, 3 black where both arrive. Entry 0 is never written, as untouched pixels
    // are skipped.
    const std::array<QRgb, 4> colours = {qRgb(255, 255, 255), qRgb(0, 114, 178), qRgb(213, 94, 0),
                                         qRgb(0, 0, 0)};
    QImage& image = frame.Raster();
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(frame.Top() + y));
        for (int x = 0; x < w; ++x) {
            const uint8_t hit = hits[static_cast<std::size_t>(y) * w + x];
            if (hit != 0)
                row[frame.Left() + x] = colours[hit];
        }
    }
    frame.DrawBackground();
    return frame.Finish();
}

std::string LinePicture(int width, int height, PictureRanges ranges, std::span<const float> xs,
                        std::span<const double> ys, const PictureStyle& style) {
    Frame frame(width, height, ranges, 0, style);
    frame.DrawBackground();
    // Everything is captured by reference, which holds because Finish() runs the step before this
    // function returns.
    frame.Draw([&](Canvas& canvas) {
        canvas.SelectPen(SolidPen(QColor(0, 114, 178)));
        // Says whether the previous value was drawable. A NaN or a value that cannot be mapped
        // breaks the line, so for 1, NaN, 2, 3 there is a dot at the first, a gap, a dot at the
        // third and a line from there to the fourth.
        bool joined = false;
        std::optional<PixelPoint> last;
        for (std::size_t k = 0; k < xs.size(); ++k) {
            const auto x = frame.X(xs[k]);
            // NaN is sorted out here and counts as a gap, so the mapping is not asked about it.
            const auto y = std::isnan(ys[k]) ? std::nullopt : frame.Y(static_cast<float>(ys[k]));
            if (!x || !y) {
                joined = false;
                continue;
            }
            const PixelPoint point{*x, *y};
            // The first value, and one after a gap, has nothing to be joined to and is set as a
            // single pixel, or a lone value between two gaps would vanish. The range test comes
            // before the narrowing to 16 bits.
            if (joined && last)
                DrawPlotLine(canvas, *last, point);
            else if (InDrawingRange(point))
                canvas.SetPixel(static_cast<int16_t>(point.X), static_cast<int16_t>(point.Y),
                                QColor(0, 114, 178));
            last = point;
            joined = true;
        }
    });
    return frame.Finish();
}

std::string PlanePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                         std::size_t rows, std::span<const double> values, PlaneMeasure measure,
                         const PictureStyle& style) {
    // With empty curves the loop over their segments does not run, which leaves the plane alone.
    return PlaneWithCurvePicture(width, height, ranges, columns, rows, values, measure, {}, {},
                                 style);
}

namespace {

// How a plane's values take their colours.
struct PlaneColours {
    // Decides which numbers count as results and how they spread over the scale. Map has an effect
    // only when Styled is set; otherwise each measure has its fixed colours.
    PlaneMeasure Measure;
    bool Styled = false;
    ColorMap Map = ColorMap::Viridis;
    double Low = 0.0; // the values at the ends of the scale
    double High = 1.0;

    // Share 0 at Low, 1 at High, outside values at the ends; escape steps on a log scale.
    double Share(double v) const {
        // The fixed look. Escape steps have share 0 at one step and 1 at High: with High 100, ten
        // steps lie at 0.5. High is taken as 2 or more because the logarithm of 1 would make the
        // divisor 0.
        if (!Styled) {
            if (Measure == PlaneMeasure::Lyapunov)
                return ExponentShare(v, Low, High);
            return std::log(v) / std::log(std::max(High, 2.0));
        }
        if (Measure == PlaneMeasure::Escape) {
            // Both ends are held where the logarithms work: low at 1 or more, high at least twice
            // low. From 1 to 1000, ten steps have share 1/3, and values beyond either end keep the
            // colour of that end.
            const double low = std::max(Low, 1.0);
            const double high = std::max(High, low * 2.0);
            return std::clamp(std::log(std::max(v, low) / low) / std::log(high / low), 0.0, 1.0);
        }
        return std::clamp((v - Low) / (High - Low), 0.0, 1.0);
    }

    QColor Missing() const { return Styled ? MissingColour(Map) : QColor(Qt::white); }

    QColor operator()(double v) const {
        // NaN is answered first, because no share or table index can be made from it.
        if (std::isnan(v))
            return Missing();
        switch (Measure) {
        case PlaneMeasure::Lyapunov:
            return Styled ? MapColour(Map, Share(v)) : Scale(Viridis, Share(v));
        case PlaneMeasure::Period:
            return PeriodColor(v);
        case PlaneMeasure::Escape:
            // Values below 1 mark cells that do not escape. They leave here before Share() could
            // take the logarithm of 0.
            if (v < 1.0)
                return Styled ? Missing() : QColor(Qt::black); // never escapes
            return Styled ? MapColour(Map, Share(v)) : Scale(Cividis, Share(v));
        }
        return Qt::white;
    }
};

// Finds the ends of the scale in steps that build on each other: the span of the values, the
// corrections for the measure, and last the style's own range, which replaces whatever was found.
PlaneColours ColoursOf(std::span<const double> values, PlaneMeasure measure,
                       const PictureStyle& style) {
    PlaneColours colours{measure, style.Styled()};
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (const double v : values) {
        // A single infinite cell would stretch the scale until all others had one colour, so it
        // does not count towards the ends.
        if (std::isnan(v) || std::isinf(v))
            continue;
        // The first finite value sets both ends. Starting from 0 would pull 0 into the range of
        // values that are all, say, between 3 and 5.
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    // Cells that never escape hold values below 1 and must not become the low end of a scale that
    // counts steps.
    if (measure == PlaneMeasure::Escape)
        low = 1.0;
    // Equal values would give a scale of width 0 and a division by it. A plane of nothing but 3
    // gets 3 to 4, and one without finite values 0 to 1.
    if (!(high > low))
        high = low + 1.0;
    if (colours.Styled && measure == PlaneMeasure::Lyapunov && !style.ColorRange) {
        // Centred on 0: order and chaos part at the map's middle.
        const double reach = std::max(std::abs(low), std::abs(high));
        // Values from -0.2 to 0.5 get the scale -0.5 to 0.5. The range was widened above if it was
        // empty, so reach is above 0 even for a plane of zeros, which gets -1 to 1.
        low = -reach;
        high = reach;
    }
    if (style.ColorRange) {
        low = style.ColorRange->first;
        high = style.ColorRange->second;
    }
    colours.Low = low;
    colours.High = high;
    colours.Map = style.Map.value_or(measure == PlaneMeasure::Escape ? ColorMap::Cividis
                                                                     : ColorMap::Diverging);
    return colours;
}

// The legend entries of the cells that have no place on the scale, those that occur.
std::vector<LegendEntry> MissingEntries(std::span<const double> values,
                                        const PlaneColours& colours) {
    bool undefined = false;
    bool never = false;
    for (const double v : values) {
        undefined = undefined || std::isnan(v);
        // NaN is not below 1, so an undefined cell is not counted as bounded too.
        never = never || (colours.Measure == PlaneMeasure::Escape && v < 1.0);
    }
    std::vector<LegendEntry> entries;
    if (undefined)
        entries.push_back({colours.Missing(), QStringLiteral("undefined")});
    if (never)
        entries.push_back({colours.Missing(), QStringLiteral("bounded")});
    return entries;
}

} // namespace

std::string PlaneWithCurvePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                                  std::size_t rows, std::span<const double> values,
                                  PlaneMeasure measure, std::span<const double> curveX,
                                  std::span<const double> curveY, const PictureStyle& style) {
    // The column for the strip or legend is kept free here; without it they would be drawn over
    // the plot.
    Frame frame(width, height, ranges, LegendWidth, style);
    const PlaneColours colours = ColoursOf(values, measure, style);
    // Every pixel of the plot shows the nearest grid point.
    const int w = frame.Width();
    const int h = frame.Height();
    QImage& raster = frame.Raster();
    for (int y = 0; y <= h; ++y) {
        // Picture rows count from the top and grid rows from the low end of y, hence the turn.
        // With h = 400 and 101 rows, picture row 100 is 0.75 of the way up and shows grid row 75.
        const double up = h > 0 ? static_cast<double>(h - y) / h : 0.0;
        const auto j = static_cast<std::size_t>(std::lround(up * static_cast<double>(rows - 1)));
        QRgb* row = reinterpret_cast<QRgb*>(raster.scanLine(frame.Top() + y));
        for (int x = 0; x <= w; ++x) {
            const double across = w > 0 ? static_cast<double>(x) / w : 0.0;
            const auto i =
                static_cast<std::size_t>(std::lround(across * static_cast<double>(columns - 1)));
            // The values lie row by row, columns to a row. Both counts must be at least 1, as the
            // nearest point is found from count - 1.
            row[frame.Left() + x] = colours(values[j * columns + i]).rgb();
        }
    }
    frame.DrawBackground();
    frame.Draw([&](Canvas& canvas) {
        canvas.SelectPen(SolidPen(Qt::black));
        // Compared as k + 1 with the size, because size() - 1 of an empty curve would wrap round
        // to a huge number.
        for (std::size_t k = 0; k + 1 < curveX.size() && k + 1 < curveY.size(); ++k)
            Line(canvas, frame, static_cast<float>(curveX[k]), static_cast<float>(curveY[k]),
                 static_cast<float>(curveX[k + 1]), static_cast<float>(curveY[k + 1]));
    });
    std::vector<LegendEntry> entries =
        colours.Styled ? MissingEntries(values, colours) : std::vector<LegendEntry>{};
    const int entriesTop = LegendEntriesTop(frame, entries.size());
    // The strip gives way to the entries with 8 pixels between them. With the plot's top at 10, a
    // height of 400 and the first entry at 371, it is 353 high.
    const int stripHeight =
        entries.empty() ? frame.Height() : std::max(entriesTop - 8 - frame.Top(), 0);
    const double low = colours.Low;
    const double high = colours.High;
    if (measure == PlaneMeasure::Period) {
        DrawPeriodLegend(frame);
        // Placed under the nine rows of the period legend, not at the bottom as with a strip.
        if (!entries.empty())
            DrawLegendEntries(frame, std::move(entries), frame.Top() + 9 * LegendLine(frame));
        return frame.Finish();
    }
    if (measure == PlaneMeasure::Lyapunov) {
        // A styled strip turns each share back into an exponent and asks for its colour just as
        // the cells do. The fixed look hands the share straight to viridis, so its strip is linear
        // in colour and 0 is marked where ExponentShare puts it.
        if (colours.Styled)
            DrawScaleStrip(
                frame, low, high,
                [&colours, low, high](double share) { return colours(low + share * (high - low)); },
                std::nullopt, stripHeight);
        else
            DrawScaleStrip(
                frame, low, high, [](double share) { return Scale(Viridis, share); },
                std::pair{0.0, ExponentShare(0.0, low, high)}, stripHeight);
    } else if (colours.Styled) {
        DrawScaleStrip(
            frame, std::max(low, 1.0), high,
            [&colours](double share) { return MapColour(colours.Map, share); }, std::nullopt,
            stripHeight);
    } else {
        // This strip is linear in steps while its colours follow the logarithm, as in the cells.
        // From 1 to 100, the middle stands for 50.5 steps and has the colour at 3.92 / 4.61 =
        // 0.85.
        const double top = std::log(std::max(high, 2.0));
        DrawScaleStrip(
            frame, low, high,
            [low, high, top](double share) {
                return Scale(Cividis, std::log(low + share * (high - low)) / top);
            },
            std::nullopt, stripHeight);
    }
    if (!entries.empty())
        DrawLegendEntries(frame, std::move(entries), entriesTop);
    return frame.Finish();
}

std::string BasinsPicture(int width, int height, PictureRanges ranges, std::size_t columns,
                          std::size_t rows, std::span<const int32_t> labels,
                          std::span<const int32_t> periods) {
    const PictureStyle style;
    // Limited to width - 1, so that a picture narrower than the legend still leaves a pixel for
    // the plot.
    Frame frame(width, height, ranges, std::min(BasinLegendWidth, width - 1), style);
    QImage& image = frame.Raster();
    // Every pixel of the plot shows the nearest start.
    const int w = frame.Width();
    const int h = frame.Height();
    for (int y = 0; y <= h; ++y) {
        // Turned upside down as for a plane: the top picture row shows the last row of starts. A
        // plot of no height shows row 0.
        const double up = h > 0 ? static_cast<double>(h - y) / h : 0.0;
        const auto j = static_cast<std::size_t>(std::lround(up * static_cast<double>(rows - 1)));
        QRgb* row = reinterpret_cast<QRgb*>(image.scanLine(frame.Top() + y));
        for (int x = 0; x <= w; ++x) {
            const double across = w > 0 ? static_cast<double>(x) / w : 0.0;
            const auto i =
                static_cast<std::size_t>(std::lround(across * static_cast<double>(columns - 1)));
            // Labels lie row by row like a plane's values, and the legend asks the same function
            // for its swatches, so the two cannot disagree.
            row[frame.Left() + x] = BasinColor(labels[j * columns + i]).rgb();
        }
    }
    frame.DrawBackground();
    DrawBasinLegend(frame, periods);
    return frame.Finish();
}

std::string CobwebPicture(int width, int height, PictureRanges ranges,
                          std::span<const float> graphX, std::span<const float> graphY,
                          std::span<const float> trajectory, const PictureStyle& style) {
    // These names are used where the style gives none. The result is held in a variable because
    // the frame refers to it until the end.
    const PictureStyle named = Named(style, "X(t)", "X(t+1)");
    Frame frame(width, height, ranges, 0, named);
    frame.DrawBackground();
    frame.Draw([&](Canvas& canvas) {
        canvas.SelectPen(SolidPen(QColor(160, 160, 160)));
        // The diagonal, where the next value equals the present one. It takes the x range for both
        // coordinates, whatever the y range is.
        Line(canvas, frame, ranges.XFrom, ranges.XFrom, ranges.XTo, ranges.XTo);
        canvas.SelectPen(SolidPen(Qt::black));
        for (std::size_t k = 1; k < graphX.size(); ++k) {
            // A segment needs both of its ends, so the graph has a gap wherever it is undefined.
            if (!std::isnan(graphY[k - 1]) && !std::isnan(graphY[k]))
                Line(canvas, frame, graphX[k - 1], graphY[k - 1], graphX[k], graphY[k]);
        }
        // From (x0, x0): up to the graph, across to the diagonal, and so on.
        canvas.SelectPen(SolidPen(QColor(213, 94, 0)));
        // Each pair of values gives two segments. From 0.2 to 0.64 the line goes up from (0.2,
        // 0.2) to (0.2, 0.64), then across to (0.64, 0.64), where the next pair begins. Fewer than
        // two values draw nothing.
        for (std::size_t k = 1; k < trajectory.size(); ++k) {
            if (k % 65536 == 0 && InterruptRequested.load(std::memory_order_relaxed)) {
                // Returning would end just this step; the flag makes Finish() give up the
                // half-drawn picture as well.
                frame.Stop(); // no picture of stopped work
                return;
            }
            const float from = trajectory[k - 1];
            const float to = trajectory[k];
            Line(canvas, frame, from, from, from, to);
            Line(canvas, frame, from, to, to, to);
        }
    });
    return frame.Finish();
}

namespace {

constexpr QRgb BranchColour = qRgb(0, 114, 178); // Okabe-Ito blue
constexpr QRgb SpecialColour = qRgb(213, 94, 0); // Okabe-Ito vermilion
// Pixels drawn, and then as many left out.
constexpr int DashLength = 4;

// The pixels of the line from a to b inside the plot, every other run of DashLength of them.
void DashedLine(Canvas& canvas, const Frame& frame, PixelPoint a, PixelPoint b) {
    // Bresenham's line in whole numbers: dx is positive and dy negative, and error tells which of
    // the two directions is due for a step.
    const int64_t dx = std::llabs(static_cast<int64_t>(b.X) - a.X);
    const int64_t dy = -std::llabs(static_cast<int64_t>(b.Y) - a.Y);
    const int sx = a.X < b.X ? 1 : -1;
    const int sy = a.Y < b.Y ? 1 : -1;
    int64_t error = dx + dy;
    int64_t x = a.X;
    int64_t y = a.Y;
    // Points far outside the picture are cut off after the picture's own size.
    const int64_t most = 4 * (static_cast<int64_t>(frame.PictureWidth()) + frame.PictureHeight());
    for (int64_t k = 0; k <= most; ++k) {
        // k counts pixels along the line, also those outside the plot: 0 to 3 are drawn, 4 to 7
        // are not. Inside() is asked before the coordinates are narrowed to 16 bits.
        if ((k / DashLength) % 2 == 0 && frame.Inside(static_cast<int>(x), static_cast<int>(y)))
            canvas.SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), QColor(BranchColour));
        if (x == b.X && y == b.Y)
            break;
        // Kept before either branch changes error, since both must judge the same state; when both
        // hold, the step is diagonal. With dx = 4 and dy = -2 the line runs (0,0), (1,1), (2,1),
        // (3,2), (4,2).
        const int64_t twice = 2 * error;
        if (twice >= dy) {
            error += dy;
            x += sx;
        }
        if (twice <= dx) {
            error += dx;
            y += sy;
        }
    }
}

} // namespace

std::string BranchPicture(int width, int height, PictureRanges ranges,
                          std::span<const PictureBranch> branches,
                          std::span<const PictureLabel> labels, const std::string& xName,
                          const std::string& yName, const OrbitDensity* orbit,
                          const PictureStyle& style) {
    const PictureStyle named = Named(style, xName, yName);
    Frame frame(width, height, ranges, 0, named);
    // The orbit goes into the raster, under everything that is drawn as a step, so branches and
    // labels stay visible on it.
    if (orbit != nullptr && !DrawDensity(frame, *orbit))
        return {};
    frame.DrawBackground();
    frame.Draw([&](Canvas& canvas) {
        canvas.SelectPen(SolidPen(QColor(BranchColour)));
        for (const PictureBranch& branch : branches) {
            for (std::size_t k = 0; k + 1 < branch.X.size(); ++k) {
                // X, Y and Stable of a branch are read with the same index and must be equally
                // long.
                const auto x0 = frame.X(static_cast<float>(branch.X[k]));
                const auto y0 = frame.Y(static_cast<float>(branch.Y[k]));
                const auto x1 = frame.X(static_cast<float>(branch.X[k + 1]));
                const auto y1 = frame.Y(static_cast<float>(branch.Y[k + 1]));
                if (!x0 || !y0 || !x1 || !y1)
                    continue;
                // Solid only when both ends are stable, so the segment in which stability changes
                // is already dashed.
                if (branch.Stable[k] && branch.Stable[k + 1])
                    DrawPlotLine(canvas, {*x0, *y0}, {*x1, *y1});
                else
                    DashedLine(canvas, frame, {*x0, *y0}, {*x1, *y1});
            }
        }
        // After the branches, so that the marks lie on top of the lines they belong to. A point
        // outside the plot gets neither mark nor text.
        for (const PictureLabel& label : labels) {
            const auto x = frame.X(static_cast<float>(label.X));
            const auto y = frame.Y(static_cast<float>(label.Y));
            if (!x || !y || !frame.Inside(*x, *y))
                continue;
            // A square of 5 pixels centred on the point, as the right and bottom ends are not
            // filled.
            canvas.FillRect(static_cast<int16_t>(*x - 2), static_cast<int16_t>(*y - 2),
                            static_cast<int16_t>(*x + 3), static_cast<int16_t>(*y + 3),
                            QColor(SpecialColour));
            canvas.DrawText(static_cast<int16_t>(*x + 5),
                            static_cast<int16_t>(*y - canvas.TextHeight() - 2),
                            QString::fromStdString(label.Text));
        }
        if (named.Axes)
            return; // the names stand on the axes
        // The axes' names inside the frame, clear of the corner labels: the parameter at the
        // middle of the bottom, the variable at the top left.
        const QString across = QString::fromStdString(xName);
        canvas.DrawText(
            static_cast<int16_t>(frame.Left() + (frame.Width() - canvas.TextWidth(across)) / 2),
            static_cast<int16_t>(frame.Top() + frame.Height() - canvas.TextHeight() - 2), across);
        canvas.DrawText(static_cast<int16_t>(frame.Left() + 4),
                        static_cast<int16_t>(frame.Top() + 2), QString::fromStdString(yName));
    });
    return frame.Finish();
}

#else // a build without Qt draws no pictures; a tool that hands them over draws none itself

// True here means that the tool given the pictures can make SVG; the functions below still return
// nothing themselves.
bool SvgPicturesAvailable() {
#if defined(ZORV_PICTURE_TOOL) && defined(ZORV_HAS_SVG)
    return true;
#else
    return false;
#endif
}
// This and the functions after it keep the signatures of the drawing ones, so callers need no
// conditions of their own. They return the same empty string as a stopped picture.
std::string OrbitPicture(int, int, PictureRanges, std::span<const float>, std::span<const uint32_t>,
                         std::span<const float>, std::size_t, const PictureStyle&) {
    return {};
}
std::string LinePicture(int, int, PictureRanges, std::span<const float>, std::span<const double>,
                        const PictureStyle&) {
    return {};
}
std::string PlanePicture(int, int, PictureRanges, std::size_t, std::size_t, std::span<const double>,
                         PlaneMeasure, const PictureStyle&) {
    return {};
}
std::string PlaneWithCurvePicture(int, int, PictureRanges, std::size_t, std::size_t,
                                  std::span<const double>, PlaneMeasure, std::span<const double>,
                                  std::span<const double>, const PictureStyle&) {
    return {};
}
std::string BasinsPicture(int, int, PictureRanges, std::size_t, std::size_t,
                          std::span<const int32_t>, std::span<const int32_t>) {
    return {};
}
std::string HysteresisPicture(int, int, PictureRanges, OrbitLayer, OrbitLayer, std::size_t) {
    return {};
}
std::string CobwebPicture(int, int, PictureRanges, std::span<const float>, std::span<const float>,
                          std::span<const float>, const PictureStyle&) {
    return {};
}
std::string BranchPicture(int, int, PictureRanges, std::span<const PictureBranch>,
                          std::span<const PictureLabel>, const std::string&, const std::string&,
                          const OrbitDensity*, const PictureStyle&) {
    return {};
}

#endif

// Stands outside the build conditions, so names can be checked in a build that draws nothing. The
// match is exact, with case, and an unknown name gives no value, not a default map.
std::optional<ColorMap> ColorMapNamed(std::string_view name) {
    if (name == "diverging")
        return ColorMap::Diverging;
    if (name == "viridis")
        return ColorMap::Viridis;
    if (name == "cividis")
        return ColorMap::Cividis;
    if (name == "grey")
        return ColorMap::Grey;
    return std::nullopt;
}

} // namespace zorv
