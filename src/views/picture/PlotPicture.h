#pragma once
// What a plot window draws, without the window: the mapping of values to pixels, the
// background of frame, range labels and zero axes, and the off-screen picture into which
// every update draws the new points of the trajectory. The plot window shows it; zorv-batch
// saves it.
//
// Before the first update there is no picture, and every paint measures the client area and
// draws the background straight onto the window; the first update makes the picture at the
// size the last paint measured, and from then on the picture keeps that size.
//
// Beyond what the window was designed with, a picture can draw its states as points (one
// pixel each, in the pen of its step) instead of lines, can leave out the first states of a
// trajectory (a transient), and keeps the states it drew (the last PlottedStates::Capacity),
// from which it draws everything again when its ranges or its mode change: the picture is then
// what it would be had the run drawn into it so from the first kept state on.

#include "views/picture/AxisLayout.h"
#include "views/picture/DrawingRange.h"
#include "views/picture/PlottedStates.h"
#include "views/picture/TrajectoryColors.h"

#include <QFontMetrics>
#include <QImage>
#include <QRect>

#include <cstdint>
#include <optional>
#include <vector>

class QPaintDevice;

namespace zorv {

class Canvas;
class FormulaSystem;

inline constexpr int PlotMargin = 10;   // between each client edge and the frame
inline constexpr int PlotOverhang = 5;  // of frame and axis lines past the frame
inline constexpr int PlotArrowSize = 3; // arrowheads: 3 wide on each side and 3 deep
inline const QColor PlotFrameColor{128, 128, 128};

// The step's pen among 1..colorCount when colours change every stepInterval (> 0) steps:
// ((step div stepInterval) + 1) mod colorCount + 1 in 32-bit arithmetic: div truncates, mod
// takes the dividend's sign, and the + 1 after the largest step wraps to the smallest. Where
// that gives an index below 1 (some steps before 0), colorCount is added to it, so that the
// colours go on cycling there with the same period.
int TrajectoryPenIndex(int32_t step, int colorCount, int32_t stepInterval);

class PlotPicture {
public:
    PlotPicture(const TrajectoryPens& pens, int16_t xVar, int16_t yVar, float xFrom, float xTo,
                float yFrom, float yTo);

    // The pixel column and row of a value: 10 + nearest((v - From) / (To - From) * size),
    // in double, halves to even; the row counted from the bottom. Nothing when the position
    // is no 32-bit number (the value is not finite, or lies absurdly far out).
    std::optional<int32_t> MapX(float value) const;
    std::optional<int32_t> MapY(float value) const;

    // A paint of the window's client area of the given size: the picture when it exists;
    // otherwise the size is measured and the background drawn straight onto window.
    void Paint(QPaintDevice& window, int clientWidth, int clientHeight);
    // The measuring part of an unbuffered paint: PlotWidth and PlotHeight become the client
    // size less the margins.
    void MeasureClientArea(int clientWidth, int clientHeight);
    // Frame, range labels and zero axes at the current size.
    void DrawBackground(Canvas& canvas) const;
    // Where the four range labels stand at the current size, in text of these metrics.
    std::vector<TextBox> RangeLabelBoxes(const QFontMetrics& metrics) const;

    // Draws the points of the model's last engine call, making the picture first if needed:
    // Collect, then DrawCollected.
    void Update(const FormulaSystem& model);
    // The states of the model's last engine call, taken to be drawn later: a run that makes
    // many calls between two paints collects every call's states and draws them at once, into
    // the same picture as one update per call gives.
    void Collect(const FormulaSystem& model);
    // Makes the picture if there is none yet; afterwards DrawCollected touches nothing but
    // this picture and its states, so pictures can be drawn side by side on other threads.
    void PrepareDrawing();
    // Draws the collected states in their order, making the picture first if needed.
    void DrawCollected();
    // Empties the picture and forgets the last point and the kept states. True when there is
    // no picture yet, so the window must repaint itself at once to show the cleared state.
    bool Clear();

    // New ranges (To > From), the kept states drawn again into them.
    void SetRanges(float xFrom, float xTo, float yFrom, float yTo);
    // The picture made anew at the size a client area of this size gives, the kept states
    // drawn again into it; before the first update only the size is measured.
    void FitTo(int clientWidth, int clientHeight);
    // The device pixels per window pixel the picture is made for: a paint shows the picture at
    // its window's size, one picture pixel to a device pixel. Its pixels are drawn as ever.
    void SetPixelRatio(qreal ratio) { PixelRatio = ratio; }
    // Points instead of lines, the kept states drawn again so.
    void SetDrawPoints(bool points);
    // The first count states of a trajectory are not drawn (nor kept); kept states that now
    // fall among them are forgotten and the rest drawn again.
    void SetSkipSteps(int64_t count);
    const PlottedStates& States() const { return Kept; }
    // The state a run starts from, told before its first engine call: kept, never drawn, when
    // the trajectory has no state yet. SavedStart gives it while the kept states follow on
    // from it (none left out by a skip or forgotten), for the CSV to begin with it as
    // zorv-batch's does; otherwise nothing.
    void BeginRun(const FormulaSystem& model);
    const PlottedState* SavedStart() const;

    // The picture: (PlotWidth + 20) x (PlotHeight + 20) pixels once active; null before.
    const QImage& Picture() const { return Image; }
    // Pixels drawn into the picture by all updates so far.
    int64_t PixelsDrawn() const { return Drawn; }
    // The part of the picture changed since the last call (empty when nothing changed), so
    // that a window repaints only that.
    QRect TakeChangedArea();

    int16_t XVar;
    int16_t YVar;
    float XFrom;
    float XTo;
    float YFrom;
    float YTo;
    int32_t LastX = -1;
    int32_t LastY = -1;
    int16_t PlotWidth = -1;
    int16_t PlotHeight = -1;
    bool HasLastPoint = false;
    bool PictureActive = false;
    bool DrawPoints = false;
    int64_t SkipSteps = 0;
    // States given to the picture since its trajectory began (creation or clear).
    int64_t StatesInTrajectory = 0;
    // Off when nothing will draw the states again (zorv-batch): they are then not kept.
    bool KeepStates = true;

private:
    void MakePicture();
    void AllocateImage();
    void ResetPicture();
    void Redraw();
    void PlotState(Canvas& canvas, const PlottedState& state);
    void DrawState(Canvas& canvas, const PlottedState& state);
    float Coordinate(const FormulaSystem& model, int16_t var, int64_t step,
                     const std::vector<float>& values) const;
    static float RunValue(int16_t var, int64_t step, const std::vector<float>& values);

    const TrajectoryPens& Pens;
    QImage Image;
    PlottedStates Kept;
    std::optional<PlottedState> Start;
    std::vector<PlottedState> Pending; // collected, not yet drawn
    qreal PixelRatio = 1;
    int SelectedPen = -1; // the pen of the canvas being drawn on, -1: not known
    int64_t Drawn = 0;
    QRect Changed;
};

} // namespace zorv
