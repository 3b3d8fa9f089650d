/*
 * Draws a run into a plot picture without a window and writes it as PNG. Make checks the request
 * against the loaded model and either gives a refusal text or a plot that is ready to draw; Draw
 * then passes the model's current state to the picture, and WritePng encodes the result at the
 * end. A build without ZORV_HAS_PICTURE has the same methods, but there Make refuses each request.
 */
#include "batch/BatchPlot.h"

#include "files/Identifier.h"
#include "model/FormulaSystem.h"

#ifdef ZORV_HAS_PICTURE
#include "platform/paint/Canvas.h"
#include "views/picture/PlotAxes.h"
#include "views/picture/PlotPicture.h"
#include "views/picture/PlotSettingsChecks.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#endif

#include <algorithm>
#include <cstdio>
#include <new>
#include <utility>

namespace zorv {

#ifdef ZORV_HAS_PICTURE

namespace {

// The step is t or n; a variable of that name, where a model has one, comes first.
int16_t AxisIndex(const FormulaSystem& model, std::string name) {
    if (!NormalizeIdentifier(name))
        return -1;
    // Variables count from 1, since index 0 stands for the step; -1 means that the name is
    // unknown. The second condition keeps the loop inside VarNames if it is shorter than VarCount
    // says.
    for (int16_t i = 1; i <= model.VarCount && static_cast<size_t>(i) < model.VarNames.size(); ++i)
        if (model.VarNames[i] == name)
            return i;
    return name == "T" || name == "N" ? 0 : -1;
}

} // namespace

struct BatchPlot::Picture {
    Picture(int16_t xVar, int16_t yVar, const PlotRanges& r, const PlotRequest& request)
        : Image(Pens, xVar, yVar, r.XFrom, r.XTo, r.YFrom, r.YTo), Width(request.Width),
          Height(request.Height), AxesAround(request.AxesAround) {
        Image.MeasureClientArea(Width, Height); // the window's first paint
        Image.DrawPoints = request.Points;
        Image.SkipSteps = request.Skip;
        Image.KeepStates = false; // nothing draws them again
    }

    // Must stay declared before Image, which is constructed with it: members are made in this
    // order and destroyed in reverse, so the pens outlive the picture.
    TrajectoryPens Pens;
    PlotPicture Image;
    int Width;
    int Height;
    bool AxesAround;
    std::string XName; // as typed
    std::string YName;
};

namespace {

// The picture with round ticks and the names around it, in room added for them outside it,
// so that the picture stays whole; the range labels at its corners stay.
QImage WithAxesAround(const QImage& shown, const PlotPicture& plot, const std::string& xName,
                      const std::string& yName) {
    // The picture has 10 columns left of the frame's line and 9 rows below it.
    AxesFrame frame{0,        0,          plot.PlotWidth, plot.PlotHeight, plot.XFrom,
                    plot.XTo, plot.YFrom, plot.YTo,       PlotMargin,      PlotMargin - 1};
    const AxesRoom room = RoomForAxes(frame, yName);
    // The picture already has a margin, so only the room beyond it is added. With a margin of 10
    // and room.Left 40, the picture moves right by 30 and its frame line lands at 30 + 10 = 40.
    const int left = room.Left - PlotMargin;
    const int top = room.Above + PlotMargin; // the name of y above the corner label
    QImage framed(shown.width() + left + std::max(room.Right - PlotMargin, 0),
                  shown.height() + top + room.Below - PlotMargin + 2, QImage::Format_RGB32);
    if (framed.isNull())
        throw std::bad_alloc();
    framed.fill(Qt::white);
    // The frame was measured at 0,0; from here on it has its place in the larger image. The corner
    // labels below move by the same offset, so that they match the picture as it is drawn there.
    frame.Left = left + PlotMargin;
    frame.Top = top + PlotMargin;
    std::vector<TextBox> corners = plot.RangeLabelBoxes(QFontMetrics(PictureFont()));
    for (TextBox& corner : corners) {
        corner.Left += left;
        corner.Top += top;
    }
    Canvas canvas(framed);
    canvas.DrawImage(static_cast<int16_t>(left), static_cast<int16_t>(top), shown);
    DrawAxesAround(canvas, frame, xName, yName, corners);
    return framed;
}

} // namespace

std::unique_ptr<BatchPlot> BatchPlot::Make(const PlotRequest& request, FormulaSystem& model,
                                           std::string& refusal) {
    const TextPair axes = request.Axes.value_or(TextPair{});
    const int16_t xVar = AxisIndex(model, axes.First);
    const int16_t yVar = AxisIndex(model, axes.Second);
    for (const auto& [index, name] : {std::pair{xVar, axes.First}, std::pair{yVar, axes.Second}}) {
        if (index < 0) {
            refusal = "--plot: the model has no variable " + name;
            return nullptr;
        }
    }
    // Both indexes are known to be valid here, so this judges only the choice of the pair.
    if (const std::optional<std::string_view> message = CheckAxisChoice(xVar, yVar)) {
        refusal = std::string(*message);
        return nullptr;
    }
    const TextPair x = request.XRange.value_or(TextPair{});
    const TextPair y = request.YRange.value_or(TextPair{});
    const RangeCheck ranges = CheckPlotRanges({x.First, x.Second, y.First, y.Second});
    if (!ranges.Ranges) {
        refusal = std::string(ranges.Message);
        return nullptr;
    }
    const TextPair colors = request.Colors.value_or(TextPair{"1", "0"});
    const ColorCheck settings = CheckColorSettings(colors.First, colors.Second);
    if (!settings.Settings) {
        refusal = std::string(settings.Message);
        return nullptr;
    }
    // The model is changed only after the last check has passed, so a refused request leaves its
    // colours as they were.
    model.ColorCount = settings.Settings->Count;
    model.ColorStepInterval = settings.Settings->Interval;
    auto picture = std::make_unique<Picture>(xVar, yVar, *ranges.Ranges, request);
    picture->XName = axes.First;
    picture->YName = axes.Second;
    return std::unique_ptr<BatchPlot>(new BatchPlot(std::move(picture)));
}

BatchPlot::BatchPlot(std::unique_ptr<Picture> picture) : Plot(std::move(picture)) {}

// Defined here, where Picture is complete, because the unique_ptr needs the whole type to delete
// it.
BatchPlot::~BatchPlot() = default;

void BatchPlot::Draw(const FormulaSystem& model) {
    Plot->Image.Update(model);
}

bool BatchPlot::WritePng(std::ostream& out) const {
    QImage shown = Plot->Image.Picture();
    // Without an active picture, a white image of the requested size is painted instead, so there
    // is still something to save.
    if (!Plot->Image.PictureActive) {
        shown = QImage(Plot->Width, Plot->Height, QImage::Format_RGB32);
        shown.fill(Qt::white);
        Plot->Image.Paint(shown, Plot->Width, Plot->Height);
    }
    // A picture the memory could not hold is null.
    if (shown.isNull())
        throw std::bad_alloc();
    if (Plot->AxesAround)
        shown = WithAxesAround(shown, Plot->Image, Plot->XName, Plot->YName);
    // Encoded in memory first: if the encoding fails, nothing has reached the stream.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!shown.save(&buffer, "PNG"))
        return false;
    out.write(bytes.constData(), bytes.size());
    // Flushed before the state is read, so that an error held back by buffering counts as a
    // failure too.
    out.flush();
    return static_cast<bool>(out);
}

#else // a build without Qt draws no pictures

struct BatchPlot::Picture {};

std::unique_ptr<BatchPlot> BatchPlot::Make(const PlotRequest&, FormulaSystem&,
                                           std::string& refusal) {
    // The caller gets a refusal like that for a bad request and needs no case of its own for such
    // a build.
    refusal = "plots are not available in this build";
    return nullptr;
}

BatchPlot::BatchPlot(std::unique_ptr<Picture> picture) : Plot(std::move(picture)) {}
BatchPlot::~BatchPlot() = default;
void BatchPlot::Draw(const FormulaSystem&) {}
bool BatchPlot::WritePng(std::ostream&) const {
    return false;
}

#endif

} // namespace zorv
