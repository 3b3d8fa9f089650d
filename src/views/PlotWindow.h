#pragma once
// A plot window: an MDI child that shows the trajectory of the running model in the plane of
// two coordinates. It draws through its PlotPicture: before the first update every paint
// draws the background at the window's size; from then on it shows the picture, which keeps
// its size. A right-button drag shows a marker rectangle on the window, never in the picture.

#include "platform/WindowObject.h"
#include "views/picture/PlotPicture.h"

#include <QPointer>
#include <QWidget>

#include <cstdint>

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
    bool MarkerActive = false;
    Rect16 MarkerRect;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Update();
    void Clear();
    void CloseWindow();
    void DrawMarker();

    QPointer<QWidget> Frame;
    FormulaSystem* Model; // not owned; read only by updates
    PlotPicture PlotImage;
    // The last outline is on the screen; it goes with the next update.
    bool MarkerShown = false;
    // The picture was cleared and the screen not painted since.
    bool ScreenOutOfDate = false;
};

} // namespace zorv
