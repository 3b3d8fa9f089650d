#include "explore/ExplorePictures.h"

#include "analysis/Basins.h"

#ifdef ZORV_HAS_PICTURE
#include "explore/Progress.h"
#include "model/NumberText.h"
#include "platform/paint/Canvas.h"
#include "views/picture/PlotLines.h"
#include "views/picture/PlotPicture.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

#include <algorithm>
#include <array>
#include <cmath>
#include <new>
#include <vector>
#endif

namespace zorv {

#ifdef ZORV_HAS_PICTURE

namespace {

constexpr int LegendWidth = 90;
// The basins' legend names its entries ("12 chaotic", "undefined").
constexpr int BasinLegendWidth = 120;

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

// The Okabe-Ito colours for periods 1..7; period 0 (none found) is black, longer ones grey.
constexpr std::array<Rgb, 7> OkabeIto = {{{230, 159, 0},
                                          {86, 180, 233},
                                          {0, 158, 115},
                                          {240, 228, 66},
                                          {0, 114, 178},
                                          {213, 94, 0},
                                          {204, 121, 167}}};

template <std::size_t N> QColor Scale(const std::array<Rgb, N>& samples, double share) {
    share = std::clamp(share, 0.0, 1.0) * static_cast<double>(N - 1);
    const auto k = std::min<std::size_t>(static_cast<std::size_t>(share), N - 2);
    const double f = share - static_cast<double>(k);
    const Rgb& a = samples[k];
    const Rgb& b = samples[k + 1];
    auto mix = [f](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * f)); };
    return QColor(mix(a.R, b.R), mix(a.G, b.G), mix(a.B, b.B));
}

QColor PeriodColor(double period) {
    if (!(period >= 1.0))
        return Qt::black;
    if (period <= 7.0) {
        const Rgb& c = OkabeIto[static_cast<std::size_t>(period) - 1];
        return QColor(c.R, c.G, c.B);
    }
    return QColor(160, 160, 160);
}

QString Label(double value) {
    return QString::fromStdString(
        TrimmedFixed(static_cast<float>(value), LabelDecimals, LabelWidth));
}

// The picture of a plot window of the given client size: white, with its frame, labels and
// zero axes; the plot's own area left for the results.
class Frame {
public:
    Frame(int width, int height, PictureRanges ranges, int plotWidth)
        : Plot(TrajectoryPens::Application(), 1, 2, ranges.XFrom, ranges.XTo, ranges.YFrom,
               ranges.YTo),
          Image(width, height, QImage::Format_RGB32) {
        // A picture the memory could not hold is null.
        if (Image.isNull())
            throw std::bad_alloc();
        Image.fill(Qt::white);
        Plot.MeasureClientArea(plotWidth, height);
    }

    // The frame and labels drawn last, over whatever fills the area.
    void DrawBackground() {
        Canvas canvas(Image);
        Plot.DrawBackground(canvas);
    }

    int Left() const { return PlotMargin; }
    int Top() const { return PlotMargin; }
    int Width() const { return std::max<int>(Plot.PlotWidth, 0); }
    int Height() const { return std::max<int>(Plot.PlotHeight, 0); }
    bool Inside(int x, int y) const {
        return x >= Left() && x <= Left() + Width() && y >= Top() && y <= Top() + Height();
    }
    std::optional<int32_t> X(float value) const { return Plot.MapX(value); }
    std::optional<int32_t> Y(float value) const { return Plot.MapY(value); }

    std::string Png() const {
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        if (Image.isNull() || !Image.save(&buffer, "PNG"))
            return {};
        return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    }

    PlotPicture Plot;
    QImage Image;
};

void Line(Canvas& canvas, const Frame& frame, float x0, float y0, float x1, float y1) {
    const auto a = frame.X(x0);
    const auto b = frame.Y(y0);
    const auto c = frame.X(x1);
    const auto d = frame.Y(y1);
    if (a && b && c && d)
        DrawPlotLine(canvas, {*a, *b}, {*c, *d});
}

// A vertical strip of the scale's colours, share 0 at the bottom and 1 at the top, labelled
// with the values at both ends, right of the plot; mark, when given, is a value marked by a
// line at its share.
template <typename Colour>
void DrawScaleStrip(Frame& frame, double low, double high, Colour colourAt,
                    std::optional<std::pair<double, double>> mark) {
    Canvas canvas(frame.Image);
    const int left = frame.Image.width() - LegendWidth + 10;
    const int top = frame.Top();
    const int height = frame.Height();
    for (int y = 0; y <= height; ++y) {
        const double share = height > 0 ? 1.0 - static_cast<double>(y) / height : 0.0;
        canvas.FillRect(static_cast<int16_t>(left), static_cast<int16_t>(top + y),
                        static_cast<int16_t>(left + 16), static_cast<int16_t>(top + y + 1),
                        colourAt(share));
    }
    canvas.DrawText(static_cast<int16_t>(left + 20), static_cast<int16_t>(top), Label(high));
    canvas.DrawText(static_cast<int16_t>(left + 20),
                    static_cast<int16_t>(top + height - canvas.TextHeight()), Label(low));
    if (mark && mark->second > 0.0 && mark->second < 1.0) {
        const int y = top + static_cast<int>(std::lround((1.0 - mark->second) * height));
        canvas.SelectPen(SolidPen(Qt::black));
        canvas.MoveTo(static_cast<int16_t>(left - 3), static_cast<int16_t>(y));
        canvas.LineTo(static_cast<int16_t>(left + 20), static_cast<int16_t>(y));
        canvas.DrawText(static_cast<int16_t>(left + 20),
                        static_cast<int16_t>(y - canvas.TextHeight() / 2), Label(mark->first));
    }
}

// The share of an exponent on the scale: when the exponents have both signs, 0 sits in the
// middle, so that order (below) and chaos (above) part at one colour whatever their ranges.
double ExponentShare(double v, double low, double high) {
    if (low < 0.0 && high > 0.0)
        return v < 0.0 ? 0.5 - 0.5 * v / low : 0.5 + 0.5 * v / high;
    return (v - low) / (high - low);
}

void DrawPeriodLegend(Frame& frame) {
    Canvas canvas(frame.Image);
    const int left = frame.Image.width() - LegendWidth + 10;
    const int line = canvas.TextHeight() + 4;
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
}

// Attractor 1.. in the Okabe-Ito colours, then in viridis colours spread by the golden ratio;
// escape white, undefined black.
QColor BasinColor(int32_t label) {
    if (label == EscapeLabel)
        return Qt::white;
    if (label < 1)
        return Qt::black;
    if (label <= static_cast<int32_t>(OkabeIto.size())) {
        const Rgb& c = OkabeIto[static_cast<std::size_t>(label - 1)];
        return QColor(c.R, c.G, c.B);
    }
    const double share = std::fmod(0.6180339887 * static_cast<double>(label), 1.0);
    return Scale(Viridis, share);
}

// A swatch and a name for each attractor ("1 P2", "3 chaotic"), then escape and undefined, as
// many as the picture's height holds.
void DrawBasinLegend(Frame& frame, std::span<const int32_t> periods) {
    Canvas canvas(frame.Image);
    const int left = frame.Image.width() - BasinLegendWidth + 10;
    const int line = canvas.TextHeight() + 4;
    const int fits = std::max(frame.Height() / line, 3);
    std::vector<std::pair<int32_t, QString>> entries;
    const int shown = std::min<int>(static_cast<int>(periods.size()), fits - 2);
    for (int k = 0; k < shown; ++k) {
        const int32_t period = periods[static_cast<std::size_t>(k)];
        entries.emplace_back(k + 1, QString::number(k + 1) +
                                        (period > 0 ? QStringLiteral(" P") + QString::number(period)
                                                    : QStringLiteral(" chaotic")));
    }
    entries.emplace_back(EscapeLabel, QStringLiteral("escape"));
    entries.emplace_back(UnsettledLabel, QStringLiteral("undefined"));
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
}

} // namespace

namespace {

// The orbit diagram's density into the plot: false when an interrupt stopped it.
bool DrawDensity(Frame& frame, const OrbitDensity& orbit) {
    const int w = frame.Width() + 1;
    const int h = frame.Height() + 1;
    std::vector<uint32_t> hits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    uint32_t most = 0;
    for (std::size_t k = 0; k < orbit.Params.size(); ++k) {
        if (k % 1024 == 0 && InterruptRequested.load(std::memory_order_relaxed))
            return false; // no picture of stopped work
        const auto x = frame.X(orbit.Params[k]);
        if (!x || *x < frame.Left() || *x > frame.Left() + frame.Width())
            continue;
        for (std::size_t j = 0; j < orbit.Counts[k]; ++j) {
            const auto y = frame.Y(orbit.Values[k * orbit.Record + j]);
            if (!y || !frame.Inside(*x, *y))
                continue;
            uint32_t& hit = hits[static_cast<std::size_t>(*y - frame.Top()) * w +
                                 static_cast<std::size_t>(*x - frame.Left())];
            most = std::max(most, ++hit);
        }
    }
    const double top = std::log1p(static_cast<double>(most));
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(frame.Image.scanLine(frame.Top() + y));
        for (int x = 0; x < w; ++x) {
            const uint32_t hit = hits[static_cast<std::size_t>(y) * w + x];
            if (hit == 0)
                continue;
            // Even one point is clearly visible; the most visited pixels are black.
            const double share = 0.25 + 0.75 * std::log1p(hit) / top;
            const int grey = static_cast<int>(std::lround(255.0 * (1.0 - share)));
            row[frame.Left() + x] = qRgb(grey, grey, grey);
        }
    }
    return true;
}

} // namespace

std::string OrbitPicture(int width, int height, PictureRanges ranges, std::span<const float> params,
                         std::span<const uint32_t> counts, std::span<const float> values,
                         std::size_t record) {
    Frame frame(width, height, ranges, width);
    if (!DrawDensity(frame, {params, counts, values, record}))
        return {};
    frame.DrawBackground();
    return frame.Png();
}

std::string HysteresisPicture(int width, int height, PictureRanges ranges, OrbitLayer up,
                              OrbitLayer down, std::size_t record) {
    Frame frame(width, height, ranges, width);
    const int w = frame.Width() + 1;
    const int h = frame.Height() + 1;
    // Bit 1: the sweep up reaches the pixel, bit 2: the sweep down.
    std::vector<uint8_t> hits(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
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
    const std::array<QRgb, 4> colours = {qRgb(255, 255, 255), qRgb(0, 114, 178), qRgb(213, 94, 0),
                                         qRgb(0, 0, 0)};
    for (int y = 0; y < h; ++y) {
        QRgb* row = reinterpret_cast<QRgb*>(frame.Image.scanLine(frame.Top() + y));
        for (int x = 0; x < w; ++x) {
            const uint8_t hit = hits[static_cast<std::size_t>(y) * w + x];
            if (hit != 0)
                row[frame.Left() + x] = colours[hit];
        }
    }
    frame.DrawBackground();
    return frame.Png();
}

std::string LinePicture(int width, int height, PictureRanges ranges, std::span<const float> xs,
                        std::span<const double> ys) {
    Frame frame(width, height, ranges, width);
    frame.DrawBackground();
    Canvas canvas(frame.Image);
    canvas.SelectPen(SolidPen(QColor(0, 114, 178)));
    bool joined = false;
    std::optional<PixelPoint> last;
    for (std::size_t k = 0; k < xs.size(); ++k) {
        const auto x = frame.X(xs[k]);
        const auto y = std::isnan(ys[k]) ? std::nullopt : frame.Y(static_cast<float>(ys[k]));
        if (!x || !y) {
            joined = false;
            continue;
        }
        const PixelPoint point{*x, *y};
        if (joined && last)
            DrawPlotLine(canvas, *last, point);
        else if (InDrawingRange(point))
            canvas.SetPixel(static_cast<int16_t>(point.X), static_cast<int16_t>(point.Y),
                            QColor(0, 114, 178));
        last = point;
        joined = true;
    }
    return frame.Png();
}

std::string PlanePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                         std::size_t rows, std::span<const double> values, PlaneMeasure measure) {
    return PlaneWithCurvePicture(width, height, ranges, columns, rows, values, measure, {}, {});
}

std::string PlaneWithCurvePicture(int width, int height, PictureRanges ranges, std::size_t columns,
                                  std::size_t rows, std::span<const double> values,
                                  PlaneMeasure measure, std::span<const double> curveX,
                                  std::span<const double> curveY) {
    Frame frame(width, height, ranges, std::max(width - LegendWidth, 1));
    double low = 0.0;
    double high = 0.0;
    bool any = false;
    for (const double v : values) {
        if (std::isnan(v) || std::isinf(v))
            continue;
        low = any ? std::min(low, v) : v;
        high = any ? std::max(high, v) : v;
        any = true;
    }
    if (measure == PlaneMeasure::Escape)
        low = 1.0;
    if (!(high > low))
        high = low + 1.0;
    auto colour = [&](double v) -> QColor {
        if (std::isnan(v))
            return Qt::white;
        switch (measure) {
        case PlaneMeasure::Lyapunov:
            return Scale(Viridis, ExponentShare(v, low, high));
        case PlaneMeasure::Period:
            return PeriodColor(v);
        case PlaneMeasure::Escape:
            if (v < 1.0)
                return Qt::black; // never escapes
            return Scale(Cividis, std::log(v) / std::log(std::max(high, 2.0)));
        }
        return Qt::white;
    };
    // Every pixel of the plot shows the nearest grid point.
    const int w = frame.Width();
    const int h = frame.Height();
    for (int y = 0; y <= h; ++y) {
        const double up = h > 0 ? static_cast<double>(h - y) / h : 0.0;
        const auto j = static_cast<std::size_t>(std::lround(up * static_cast<double>(rows - 1)));
        QRgb* row = reinterpret_cast<QRgb*>(frame.Image.scanLine(frame.Top() + y));
        for (int x = 0; x <= w; ++x) {
            const double across = w > 0 ? static_cast<double>(x) / w : 0.0;
            const auto i =
                static_cast<std::size_t>(std::lround(across * static_cast<double>(columns - 1)));
            row[frame.Left() + x] = colour(values[j * columns + i]).rgb();
        }
    }
    frame.DrawBackground();
    {
        Canvas canvas(frame.Image);
        canvas.SelectPen(SolidPen(Qt::black));
        for (std::size_t k = 0; k + 1 < curveX.size() && k + 1 < curveY.size(); ++k)
            Line(canvas, frame, static_cast<float>(curveX[k]), static_cast<float>(curveY[k]),
                 static_cast<float>(curveX[k + 1]), static_cast<float>(curveY[k + 1]));
    }
    if (measure == PlaneMeasure::Period) {
        DrawPeriodLegend(frame);
    } else if (measure == PlaneMeasure::Lyapunov) {
        DrawScaleStrip(
            frame, low, high, [](double share) { return Scale(Viridis, share); },
            std::pair{0.0, ExponentShare(0.0, low, high)});
    } else {
        const double top = std::log(std::max(high, 2.0));
        DrawScaleStrip(
            frame, low, high,
            [&](double share) {
                return Scale(Cividis, std::log(low + share * (high - low)) / top);
            },
            std::nullopt);
    }
    return frame.Png();
}

std::string BasinsPicture(int width, int height, PictureRanges ranges, std::size_t columns,
                          std::size_t rows, std::span<const int32_t> labels,
                          std::span<const int32_t> periods) {
    Frame frame(width, height, ranges, std::max(width - BasinLegendWidth, 1));
    // Every pixel of the plot shows the nearest start.
    const int w = frame.Width();
    const int h = frame.Height();
    for (int y = 0; y <= h; ++y) {
        const double up = h > 0 ? static_cast<double>(h - y) / h : 0.0;
        const auto j = static_cast<std::size_t>(std::lround(up * static_cast<double>(rows - 1)));
        QRgb* row = reinterpret_cast<QRgb*>(frame.Image.scanLine(frame.Top() + y));
        for (int x = 0; x <= w; ++x) {
            const double across = w > 0 ? static_cast<double>(x) / w : 0.0;
            const auto i =
                static_cast<std::size_t>(std::lround(across * static_cast<double>(columns - 1)));
            row[frame.Left() + x] = BasinColor(labels[j * columns + i]).rgb();
        }
    }
    frame.DrawBackground();
    DrawBasinLegend(frame, periods);
    return frame.Png();
}

std::string CobwebPicture(int width, int height, PictureRanges ranges,
                          std::span<const float> graphX, std::span<const float> graphY,
                          std::span<const float> trajectory) {
    Frame frame(width, height, ranges, width);
    frame.DrawBackground();
    Canvas canvas(frame.Image);
    canvas.SelectPen(SolidPen(QColor(160, 160, 160)));
    Line(canvas, frame, ranges.XFrom, ranges.XFrom, ranges.XTo, ranges.XTo);
    canvas.SelectPen(SolidPen(Qt::black));
    for (std::size_t k = 1; k < graphX.size(); ++k) {
        if (!std::isnan(graphY[k - 1]) && !std::isnan(graphY[k]))
            Line(canvas, frame, graphX[k - 1], graphY[k - 1], graphX[k], graphY[k]);
    }
    // From (x0, x0): up to the graph, across to the diagonal, and so on.
    canvas.SelectPen(SolidPen(QColor(213, 94, 0)));
    for (std::size_t k = 1; k < trajectory.size(); ++k) {
        if (k % 65536 == 0 && InterruptRequested.load(std::memory_order_relaxed))
            return {}; // no picture of stopped work
        const float from = trajectory[k - 1];
        const float to = trajectory[k];
        Line(canvas, frame, from, from, from, to);
        Line(canvas, frame, from, to, to, to);
    }
    return frame.Png();
}

namespace {

constexpr QRgb BranchColour = qRgb(0, 114, 178); // Okabe-Ito blue
constexpr QRgb SpecialColour = qRgb(213, 94, 0); // Okabe-Ito vermilion
constexpr int DashLength = 4;

// The pixels of the line from a to b inside the plot, every other run of DashLength of them.
void DashedLine(Canvas& canvas, const Frame& frame, PixelPoint a, PixelPoint b) {
    const int64_t dx = std::llabs(static_cast<int64_t>(b.X) - a.X);
    const int64_t dy = -std::llabs(static_cast<int64_t>(b.Y) - a.Y);
    const int sx = a.X < b.X ? 1 : -1;
    const int sy = a.Y < b.Y ? 1 : -1;
    int64_t error = dx + dy;
    int64_t x = a.X;
    int64_t y = a.Y;
    // Points far outside the picture are cut off after the picture's own size.
    const int64_t most = 4 * (static_cast<int64_t>(frame.Image.width()) + frame.Image.height());
    for (int64_t k = 0; k <= most; ++k) {
        if ((k / DashLength) % 2 == 0 && frame.Inside(static_cast<int>(x), static_cast<int>(y)))
            canvas.SetPixel(static_cast<int16_t>(x), static_cast<int16_t>(y), QColor(BranchColour));
        if (x == b.X && y == b.Y)
            break;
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
                          const std::string& yName, const OrbitDensity* orbit) {
    Frame frame(width, height, ranges, width);
    if (orbit != nullptr && !DrawDensity(frame, *orbit))
        return {};
    frame.DrawBackground();
    Canvas canvas(frame.Image);
    canvas.SelectPen(SolidPen(QColor(BranchColour)));
    for (const PictureBranch& branch : branches) {
        for (std::size_t k = 0; k + 1 < branch.X.size(); ++k) {
            const auto x0 = frame.X(static_cast<float>(branch.X[k]));
            const auto y0 = frame.Y(static_cast<float>(branch.Y[k]));
            const auto x1 = frame.X(static_cast<float>(branch.X[k + 1]));
            const auto y1 = frame.Y(static_cast<float>(branch.Y[k + 1]));
            if (!x0 || !y0 || !x1 || !y1)
                continue;
            if (branch.Stable[k] && branch.Stable[k + 1])
                DrawPlotLine(canvas, {*x0, *y0}, {*x1, *y1});
            else
                DashedLine(canvas, frame, {*x0, *y0}, {*x1, *y1});
        }
    }
    for (const PictureLabel& label : labels) {
        const auto x = frame.X(static_cast<float>(label.X));
        const auto y = frame.Y(static_cast<float>(label.Y));
        if (!x || !y || !frame.Inside(*x, *y))
            continue;
        canvas.FillRect(static_cast<int16_t>(*x - 2), static_cast<int16_t>(*y - 2),
                        static_cast<int16_t>(*x + 3), static_cast<int16_t>(*y + 3),
                        QColor(SpecialColour));
        canvas.DrawText(static_cast<int16_t>(*x + 5),
                        static_cast<int16_t>(*y - canvas.TextHeight() - 2),
                        QString::fromStdString(label.Text));
    }
    // The axes' names inside the frame, clear of the corner labels: the parameter at the
    // middle of the bottom, the variable at the top left.
    const QString across = QString::fromStdString(xName);
    canvas.DrawText(
        static_cast<int16_t>(frame.Left() + (frame.Width() - canvas.TextWidth(across)) / 2),
        static_cast<int16_t>(frame.Top() + frame.Height() - canvas.TextHeight() - 2), across);
    canvas.DrawText(static_cast<int16_t>(frame.Left() + 4), static_cast<int16_t>(frame.Top() + 2),
                    QString::fromStdString(yName));
    return frame.Png();
}

#else // a build without Qt draws no pictures

std::string OrbitPicture(int, int, PictureRanges, std::span<const float>, std::span<const uint32_t>,
                         std::span<const float>, std::size_t) {
    return {};
}
std::string LinePicture(int, int, PictureRanges, std::span<const float>, std::span<const double>) {
    return {};
}
std::string PlanePicture(int, int, PictureRanges, std::size_t, std::size_t, std::span<const double>,
                         PlaneMeasure) {
    return {};
}
std::string PlaneWithCurvePicture(int, int, PictureRanges, std::size_t, std::size_t,
                                  std::span<const double>, PlaneMeasure, std::span<const double>,
                                  std::span<const double>) {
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
                          std::span<const float>) {
    return {};
}
std::string BranchPicture(int, int, PictureRanges, std::span<const PictureBranch>,
                          std::span<const PictureLabel>, const std::string&, const std::string&,
                          const OrbitDensity*) {
    return {};
}

#endif

} // namespace zorv
