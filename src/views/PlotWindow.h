#pragma once
// A plot window: an MDI child that shows the trajectory of the running model in the plane of
// two coordinates. It draws through its PlotPicture: before the first update every paint
// draws the background at the window's size; from then on it shows the picture, which keeps
// its size. A right-button drag shows a marker rectangle on the window, never in the picture.
//
// Beyond that, the window has a menu of its own tools (PlotWindowTools.cpp), opened by a
// right click without a drag, by the Menu key or by Shift+F10: points or lines, zooms to the
// marked rectangle, out, and back to the ranges it was made with (the kept states drawn again),
// the picture saved as PNG or copied, the plotted states saved as CSV, and a transient to
// leave out.

#include "platform/WindowObject.h"
#include "views/PlotViewOptions.h"
#include "views/picture/PlotPicture.h"
#include "views/picture/PlotSettingsChecks.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class QAction;
class QMenu;

namespace zorv {

class FormulaSystem;

class PlotWindow : public WindowWidget<QWidget> {
    Q_OBJECT

public:
    struct Rect16 {
        int16_t Left = 0;
        int16_t Top = 0;
        int16_t Right = 0;
        int16_t Bottom = 0;
    };

    // parent is the main window: the window becomes an MDI child of its frame when shown by
    // ShowAsMdiChild. The ranges must be non-empty (To > From), as the graph parameters
    // dialog admits them.
    PlotWindow(QWidget* parent, FormulaSystem& model, int16_t xVar, int16_t yVar, float xFrom,
               float xTo, float yFrom, float yTo);

    // Makes the window an MDI child of the frame that is its parent, at the default place and
    // size, in the frame's list of child windows, and shows it. Without a frame the window
    // shows on its own. Either way it is deleted when it closes.
    void ShowAsMdiChild();

    bool HandleMessage(int message, quintptr wParam, qintptr lParam, qintptr& result) override;

    const PlotPicture& Picture() const { return PlotImage; }
    // A run starts from the model's state: the picture keeps it for the CSV when its
    // trajectory is empty.
    void BeginRun();
    // A fast run: after every engine call the states are collected; once per timer tick the
    // picture draws them (DrawingPicture, possibly beside the other plots on other threads)
    // and a UM_UPDATE with wParam UpdateOfCollected shows what they changed.
    static constexpr quintptr UpdateOfCollected = 1;
    void CollectStates();
    PlotPicture& DrawingPicture() { return PlotImage; }
    bool MarkerActive = false;
    Rect16 MarkerRect;

    // The tools menu; shown at a place of the window (client coordinates).
    QMenu* ToolsMenu() const { return Tools; }
    void ShowToolsMenu(QPoint at);
    // The tools' actions, as the menu lists them.
    enum class Tool {
        DrawPoints,
        DrawLines,
        ZoomToMarked,
        ZoomOut,
        BackToSetRanges,
        SavePng,
        CopyPicture,
        SaveCsv,
        SkipSteps,
        FitToWindow,
        FollowSize,
        RangesFromKeptStates,
        Axes,
        PointerPosition,
        ScrollWithStep,
    };
    QAction* ToolAction(Tool tool) const;
    // What the window shows: the picture, or before the first update the background at the
    // window's size.
    QImage ShownImage();
    // What a session keeps of the window and a reload carries to the next model: the
    // coordinates by name (Windows-1251, "t" for the step), the ranges shown and those it was
    // made with, points or lines, and the steps not drawn.
    struct Settings {
        std::string XName;
        std::string YName;
        PlotRanges Ranges{};
        PlotRanges SetRanges{};
        bool DrawPoints = false;
        int64_t SkipSteps = 0;
    };
    Settings CurrentSettings() const;
    // The ranges, mode and skip of the settings; the names stay the window's own.
    void ApplySettings(const Settings& settings);
    // Points the window at another model, its coordinates found again by name, and clears
    // the picture; false (and nothing changed) when the model has no such variable.
    bool Rebind(FormulaSystem& model);
    // The coordinate of a name in a model: 0 for "t", a variable's index, or -1 when none.
    static int16_t VariableIndex(const FormulaSystem& model, const std::string& name);

    // The rectangle of the last marker drawn, until a zoom uses it.
    const std::optional<Rect16>& MarkedRectangle() const { return Marked; }

    // How the window shows its plot (PlotViewOptions.h), as its menu's check marks say.
    const PlotViewOptions& ViewOptions() const { return View; }
    void SetViewOptions(const PlotViewOptions& options);
    // "Fit the picture to the window": the kept states drawn again into a picture of the
    // window's size.
    void FitToWindow();
    // The ranges the window shows now.
    PlotRanges Ranges() const;

protected:
    // The screen's device pixels per window pixel; with "Axes with ticks and names" the
    // picture holds that many pixels per window pixel, drawn crisp on a high-density screen.
    virtual qreal ScreenPixelRatio() const { return devicePixelRatioF(); }
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void Update();
    void ShowChanges();
    // Picture pixels per window pixel: the screen's ratio with axes, otherwise 1.
    qreal PixelScale() const;
    int Scaled(int length) const;
    QPointF ToPicture(QPointF at) const { return at * PixelScale(); }
    void Clear();
    void CloseWindow();
    void DrawMarker();

    // The tools (PlotWindowTools.cpp).
    void BuildToolsMenu();
    void SetDrawPoints(bool points);
    void ZoomTo(const std::optional<PlotRanges>& ranges);
    void ZoomToMarked();
    std::optional<PlotRanges> MarkedRanges() const;
    void SavePicture();
    void CopyPicture();
    void SaveStates();
    void ChooseSkipSteps();
    void RangesFromKeptStates();
    void ScrollToTheStep();
    void ShowPointerPosition(QPointF at);
    void DrawAxes();

    QPointer<QWidget> Frame;
    FormulaSystem* Model; // not owned; read only by updates
    PlotPicture PlotImage;
    // The last outline is on the screen; it goes with the next update.
    bool MarkerShown = false;
    // The picture was cleared and the screen not painted since.
    bool ScreenOutOfDate = false;
    bool MarkerMoved = false; // the marker being dragged has moved since the button went down
    std::optional<Rect16> Marked;
    PlotRanges SetRanges; // as the window was made
    std::string XName;    // the coordinates' names for the CSV's header (Windows-1251)
    std::string YName;
    QMenu* Tools = nullptr;
    std::vector<QAction*> ToolActions; // by Tool
    PlotViewOptions View;
    std::optional<QPointF> PanFrom; // a left-button drag pans from here
};

} // namespace zorv
