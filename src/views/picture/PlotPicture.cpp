#include "views/picture/PlotPicture.h"

#include "model/FormulaSystem.h"
#include "platform/paint/Canvas.h"
#include "views/picture/PlotLines.h"

#include <QPainter>

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

// Sizes beyond this would put the frame's far lines outside the drawing range.
constexpr int MaxPlotSize = DrawingMax - 2 * PlotMargin;

// Integral pixel positions are exact in double far beyond the 32-bit range.
std::optional<int32_t> ToPixel(double position) {
    if (!(position >= INT32_MIN && position <= INT32_MAX))
        return std::nullopt;
    return static_cast<int32_t>(position);
}

// The sum as 32-bit registers form it: past the largest number it runs on from the smallest.
int32_t WrappingIncrement(int32_t value) {
    return static_cast<int32_t>(static_cast<uint32_t>(value) + 1u);
}

bool WasUndefined(const FormulaSystem& model, int16_t var) {
    return var > 0 && static_cast<size_t>(var) < model.PrevUndefined.size() &&
           model.PrevUndefined[var] != 0;
}

} // namespace

int TrajectoryPenIndex(int32_t step, int colorCount, int32_t stepInterval) {
    // The colours dialog admits 1..7 colours; anything else is held to that range.
    const int32_t count = std::clamp(colorCount, 1, TrajectoryColorCount);
    const int32_t interval = std::max(stepInterval, int32_t{1});
    // C++ division truncates and its remainder takes the dividend's sign, as the rule asks.
    const int32_t pen = WrappingIncrement(step / interval) % count + 1;
    // Below pen 1 (steps far enough before 0): the colours go on cycling with their period.
    return pen >= 1 ? pen : pen + count;
}

PlotPicture::PlotPicture(const TrajectoryPens& pens, int16_t xVar, int16_t yVar, float xFrom,
                         float xTo, float yFrom, float yTo)
    : XVar(xVar), YVar(yVar), XFrom(xFrom), XTo(xTo), YFrom(yFrom), YTo(yTo), Pens(pens) {}

std::optional<int32_t> PlotPicture::MapX(float value) const {
    const double share = (double{value} - double{XFrom}) / (double{XTo} - double{XFrom});
    return ToPixel(PlotMargin + std::nearbyint(share * PlotWidth));
}

std::optional<int32_t> PlotPicture::MapY(float value) const {
    const double share = (double{value} - double{YFrom}) / (double{YTo} - double{YFrom});
    return ToPixel(PlotMargin + PlotHeight - std::nearbyint(share * PlotHeight));
}

void PlotPicture::Paint(QPaintDevice& window, int clientWidth, int clientHeight) {
    if (PictureActive) {
        if (!Image.isNull()) {
            QPainter painter(&window);
            if (PixelRatio == 1)
                painter.drawImage(0, 0, Image);
            else // every pixel of the picture a device pixel of the window
                painter.drawImage(
                    QRectF(0, 0, Image.width() / PixelRatio, Image.height() / PixelRatio), Image);
        }
        return;
    }
    MeasureClientArea(clientWidth, clientHeight);
    Canvas canvas(window);
    DrawBackground(canvas);
}

void PlotPicture::MeasureClientArea(int clientWidth, int clientHeight) {
    PlotWidth = static_cast<int16_t>(
        std::clamp(clientWidth - 2 * PlotMargin, -2 * PlotMargin, MaxPlotSize));
    PlotHeight = static_cast<int16_t>(
        std::clamp(clientHeight - 2 * PlotMargin, -2 * PlotMargin, MaxPlotSize));
}

void PlotPicture::Update(const FormulaSystem& model) {
    Collect(model);
    DrawCollected();
}

void PlotPicture::Collect(const FormulaSystem& model) {
    // A plotted variable that was undefined when the step began: no point joins another.
    const bool breakLine = WasUndefined(model, XVar) || WasUndefined(model, YVar);
    const auto undefined = [&model](int16_t var) {
        return var > 0 && static_cast<size_t>(var) < model.Undefined.size() &&
               model.Undefined[var] != 0;
    };
    const auto state = [&](int32_t step, const std::vector<float>& values) {
        PlottedState s;
        s.Step = step;
        s.X = Coordinate(model, XVar, step, values);
        s.Y = Coordinate(model, YVar, step, values);
        s.Pen = model.ColorStepInterval > 0 ? static_cast<uint8_t>(TrajectoryPenIndex(
                                                  step, model.ColorCount, model.ColorStepInterval))
                                            : uint8_t{0};
        s.XUndefined = undefined(XVar);
        s.YUndefined = undefined(YVar);
        s.BreakLine = breakLine;
        s.Ordinal = StatesInTrajectory++;
        s.RunX = RunValue(XVar, step, values);
        s.RunY = RunValue(YVar, step, values);
        s.CallEnd = false;
        return s;
    };
    if (model.BufferCount <= 0 || model.Buffers[1].empty()) {
        PlottedState s = state(model.StepCounter, model.Values);
        s.CallEnd = true;
        Pending.push_back(s);
    } else {
        const int count = std::min<int>(model.BufferCount, StepBufferCount);
        for (int j = 1; j <= count; ++j) {
            PlottedState s =
                state(FormulaSystem::StepsAfter(model.StepCounter, j - count), model.Buffers[j]);
            s.CallEnd = j == count;
            Pending.push_back(s);
        }
    }
}

void PlotPicture::PrepareDrawing() {
    if (!PictureActive)
        MakePicture();
}

void PlotPicture::DrawCollected() {
    PrepareDrawing();
    Canvas canvas(Image);
    SelectedPen = -1;
    const QPen before = canvas.CurrentPen();
    for (const PlottedState& state : Pending)
        PlotState(canvas, state);
    Pending.clear();
    canvas.SelectPen(before);
    Drawn += canvas.PixelsDrawn();
    Changed |= canvas.ChangedArea();
}

QRect PlotPicture::TakeChangedArea() {
    const QRect changed = Changed;
    Changed = QRect();
    return changed;
}

void PlotPicture::SetRanges(float xFrom, float xTo, float yFrom, float yTo) {
    XFrom = xFrom;
    XTo = xTo;
    YFrom = yFrom;
    YTo = yTo;
    Redraw();
}

void PlotPicture::SetDrawPoints(bool points) {
    DrawPoints = points;
    Redraw();
}

void PlotPicture::SetSkipSteps(int64_t count) {
    SkipSteps = std::max<int64_t>(count, 0);
    Kept.DropBefore(SkipSteps);
    Redraw();
}

// A fresh picture with the kept states drawn into it, the first beginning the trajectory.
void PlotPicture::Redraw() {
    if (!PictureActive)
        return;
    ResetPicture();
    HasLastPoint = false;
    Canvas canvas(Image);
    SelectedPen = -1;
    for (std::size_t i = 0; i < Kept.Size(); ++i)
        DrawState(canvas, Kept[i]);
    Drawn += canvas.PixelsDrawn();
}

void PlotPicture::BeginRun(const FormulaSystem& model) {
    if (StatesInTrajectory != 0 || Start)
        return;
    PlottedState start;
    start.Step = model.StepCounter;
    const auto undefined = [&model](int16_t var) {
        return var > 0 && static_cast<size_t>(var) < model.Undefined.size() &&
               model.Undefined[var] != 0;
    };
    start.XUndefined = undefined(XVar);
    start.YUndefined = undefined(YVar);
    start.RunX = RunValue(XVar, model.StepCounter, model.Values);
    start.RunY = RunValue(YVar, model.StepCounter, model.Values);
    start.X = start.XUndefined ? 0.0f : start.RunX;
    start.Y = start.YUndefined ? 0.0f : start.RunY;
    start.Ordinal = -1;
    Start = start;
}

const PlottedState* PlotPicture::SavedStart() const {
    if (!Start || SkipSteps > 0 || (!Kept.Empty() && Kept[0].Ordinal != 0))
        return nullptr;
    return &*Start;
}

bool PlotPicture::Clear() {
    HasLastPoint = false;
    Start.reset();
    Pending.clear();
    StatesInTrajectory = 0;
    Kept.Clear();
    if (!PictureActive)
        return true;
    ResetPicture();
    return false;
}

// A picture that cannot be made (too large) still counts as made: updates then draw into
// nothing and paints show only the window's background.
void PlotPicture::MakePicture() {
    PictureActive = true;
    AllocateImage();
    ResetPicture();
}

void PlotPicture::AllocateImage() {
    const int width = PlotWidth + 2 * PlotMargin;
    const int height = PlotHeight + 2 * PlotMargin;
    Image = width > 0 && height > 0 ? QImage(width, height, QImage::Format_RGB32) : QImage();
}

void PlotPicture::FitTo(int clientWidth, int clientHeight) {
    MeasureClientArea(clientWidth, clientHeight);
    if (!PictureActive)
        return;
    AllocateImage();
    Redraw();
}

void PlotPicture::ResetPicture() {
    if (Image.isNull())
        return;
    Changed = Image.rect();
    Image.fill(Qt::white);
    Canvas canvas(Image);
    DrawBackground(canvas);
}

// The horizontal or vertical value of a point: the step for variable 0, 0 for a variable
// that is undefined after the step, otherwise the variable's value.
float PlotPicture::Coordinate(const FormulaSystem& model, int16_t var, int64_t step,
                              const std::vector<float>& values) const {
    if (var == 0)
        return static_cast<float>(step);
    const auto index = static_cast<size_t>(var);
    if (var < 0 || index >= model.Undefined.size() || model.Undefined[index] != 0 ||
        index >= values.size())
        return 0.0f;
    return values[index];
}

float PlotPicture::RunValue(int16_t var, int64_t step, const std::vector<float>& values) {
    if (var == 0)
        return static_cast<float>(step);
    const auto index = static_cast<size_t>(var);
    return var > 0 && index < values.size() ? values[index] : 0.0f;
}

// The states of a transient are passed over: they neither draw nor begin the line.
void PlotPicture::PlotState(Canvas& canvas, const PlottedState& state) {
    if (state.Ordinal < SkipSteps)
        return;
    if (KeepStates)
        Kept.Add(state);
    DrawState(canvas, state);
}

void PlotPicture::DrawState(Canvas& canvas, const PlottedState& state) {
    static const QPen plainPen = SolidPen(Qt::black);
    // A pen is shared by every picture: selected only when it changes, its copies stay few.
    if (state.Pen != SelectedPen) {
        canvas.SelectPen(state.Pen > 0 ? Pens.Pen(state.Pen) : plainPen);
        SelectedPen = state.Pen;
    }

    const std::optional<int32_t> column = MapX(state.X);
    const std::optional<int32_t> row = MapY(state.Y);
    if (!column || !row) {
        // A point with no position cannot be joined to: the next one starts anew.
        HasLastPoint = false;
        return;
    }
    const PixelPoint point{*column, *row};
    if (DrawPoints) {
        if (InDrawingRange(point))
            canvas.SetPixel(static_cast<int16_t>(point.X), static_cast<int16_t>(point.Y),
                            canvas.CurrentPen().color());
        HasLastPoint = true;
    } else if (HasLastPoint && !state.BreakLine) {
        DrawPlotLine(canvas, PixelPoint{LastX, LastY}, point);
    } else {
        if (InDrawingRange(point))
            canvas.SetPixel(static_cast<int16_t>(point.X), static_cast<int16_t>(point.Y),
                            Qt::black);
        HasLastPoint = true;
    }
    LastX = point.X;
    LastY = point.Y;
}

} // namespace zorv
