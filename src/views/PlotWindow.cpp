#include "views/PlotWindow.h"

#include "frame/FrameWindow.h"
#include "frame/StatusLine.h"
#include "model/FormulaSystem.h"
#include "model/RealText.h"
#include "platform/Cp1251.h"
#include "platform/Resources.h"
#include "platform/paint/Canvas.h"
#include "views/picture/AxisLayout.h"
#include "views/picture/PlotZoom.h"

#include <QPainter>

#include <QWheelEvent>

#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

std::string VariableNameBytes(const FormulaSystem& model, int16_t var) {
    if (var < 0 || static_cast<size_t>(var) >= model.VarNames.size())
        return {};
    return model.VarNames[var];
}

QString VariableName(const FormulaSystem& model, int16_t var) {
    return Cp1251ToUnicode(VariableNameBytes(model, var));
}

// Mouse positions are taken as signed 16-bit numbers, as the window system gives them.
int16_t Coordinate16(qreal value) {
    return static_cast<int16_t>(static_cast<int>(value));
}

} // namespace

PlotWindow::PlotWindow(QWidget* parent, FormulaSystem& model, int16_t xVar, int16_t yVar,
                       float xFrom, float xTo, float yFrom, float yTo)
    : WindowWidget<QWidget>(parent), Frame(parent), Model(&model),
      PlotImage(TrajectoryPens::Application(), xVar, yVar, xFrom, xTo, yFrom, yTo), SetRanges{xFrom,
                                                                                              xTo,
                                                                                              yFrom,
                                                                                              yTo},
      XName(xVar == 0 ? std::string("t") : VariableNameBytes(model, xVar)),
      YName(yVar == 0 ? std::string("t") : VariableNameBytes(model, yVar)) {
    setObjectName(QStringLiteral("PlotWindow"));
    setWindowTitle(VariableName(model, yVar) + QLatin1Char('/') + VariableName(model, xVar));
    setWindowIcon(LoadIconResource(QStringLiteral("GraphWin")));
    setBackgroundRole(QPalette::Base); // the system's window colour
    setAutoFillBackground(true);
    setCursor(Qt::ArrowCursor);
    setFocusPolicy(Qt::StrongFocus); // the Menu key and Shift+F10 open the tools
    BuildToolsMenu();
}

void PlotWindow::ShowAsMdiChild() {
    auto* frame = qobject_cast<FrameWindow*>(Frame.data());
    if (frame == nullptr) {
        setAttribute(Qt::WA_DeleteOnClose);
        JoinParentWindow(this);
        show();
        return;
    }
    QMdiSubWindow* child = frame->AddMdiChild(this);
    child->setAttribute(Qt::WA_DeleteOnClose);
    child->setWindowIcon(windowIcon());
}

bool PlotWindow::HandleMessage(int message, quintptr wParam, qintptr, qintptr& result) {
    result = 0;
    switch (message) {
    case UM_UPDATE:
        if (wParam == UpdateOfCollected)
            ShowChanges();
        else
            Update();
        return true;
    case UM_CLEAR:
        Clear();
        return true;
    case UM_CLOSE:
        CloseWindow();
        return true;
    default:
        return false;
    }
}

void PlotWindow::BeginRun() {
    if (Model != nullptr)
        PlotImage.BeginRun(*Model);
}

// Draws the new points into the picture, then shows the picture once (with the marker while
// it is dragged). The screen already shows the rest of the picture, so only what changed is
// copied, unless a marker is or was on the screen: the whole picture then covers it.
void PlotWindow::Update() {
    if (Model == nullptr)
        return;
    PlotImage.Update(*Model);
    ShowChanges();
}

void PlotWindow::CollectStates() {
    if (Model != nullptr)
        PlotImage.Collect(*Model);
}

void PlotWindow::ShowChanges() {
    ScrollToTheStep();
    const QRect changed = PlotImage.TakeChangedArea();
    const bool markerOnScreen = MarkerShown || MarkerActive;
    MarkerShown = MarkerActive;
    if (markerOnScreen || View.Axes) // the axes lie over the picture
        update();
    else if (!changed.isEmpty())
        update(PixelScale() == 1 ? changed : rect());
}

// A cleared picture shows at the next update or paint; without a picture the window shows
// the cleared state at once. The window system keeps its own copy of what it was given and
// puts that back when the window is uncovered, which would bring back the old trajectory:
// that exposure paints the window from the picture instead.
void PlotWindow::Clear() {
    if (PlotImage.Clear()) {
        repaint();
        return;
    }
    ScreenOutOfDate = true;
    if (QWindow* shown = window()->windowHandle())
        shown->installEventFilter(this);
}

bool PlotWindow::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Expose && ScreenOutOfDate) {
        ScreenOutOfDate = false;
        update(); // painted before the window system is given the exposed area
    }
    return WindowWidget<QWidget>::eventFilter(watched, event);
}

void PlotWindow::CloseWindow() {
    if (auto* child = qobject_cast<QMdiSubWindow*>(parentWidget()))
        child->close();
    else
        close();
}

qreal PlotWindow::PixelScale() const {
    return View.Axes ? ScreenPixelRatio() : 1.0;
}

int PlotWindow::Scaled(int length) const {
    return static_cast<int>(std::lround(length * PixelScale()));
}

// Before the first update the background is drawn straight onto the window, or, with more
// pixels than the window has, into an image of that many that is painted at the window's size.
void PlotWindow::paintEvent(QPaintEvent*) {
    ScreenOutOfDate = false;
    const qreal scale = PixelScale();
    if (scale != 1 && !PlotImage.PictureActive) {
        QImage background(Scaled(width()), Scaled(height()), QImage::Format_RGB32);
        background.fill(palette().color(QPalette::Base));
        PlotImage.Paint(background, background.width(), background.height());
        background.setDevicePixelRatio(scale); // drawn at the window's size
        QPainter(this).drawImage(0, 0, background);
    } else {
        PlotImage.Paint(*this, Scaled(width()), Scaled(height()));
    }
    if (View.Axes)
        DrawAxes();
    if (MarkerShown)
        DrawMarker();
}

// The outline with the default pen and a hollow brush, the right and bottom edges left out
// as a rectangle's are.
void PlotWindow::DrawMarker() {
    const int left = std::min(MarkerRect.Left, MarkerRect.Right);
    const int right = std::max(MarkerRect.Left, MarkerRect.Right) - 1;
    const int top = std::min(MarkerRect.Top, MarkerRect.Bottom);
    const int bottom = std::max(MarkerRect.Top, MarkerRect.Bottom) - 1;
    if (right < left || bottom < top)
        return;
    Canvas canvas(*this);
    const auto x = [](int v) { return static_cast<int16_t>(v); };
    canvas.MoveTo(x(left), x(top));
    canvas.LineTo(x(right), x(top));
    canvas.LineTo(x(right), x(bottom));
    canvas.LineTo(x(left), x(bottom));
    canvas.LineTo(x(left), x(top));
    if (left == right && top == bottom)
        canvas.SetPixel(x(left), x(top), Qt::black); // every line above had no length
}

void PlotWindow::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && !MarkerActive) {
        PanFrom = ToPicture(event->position());
        return;
    }
    if (event->button() != Qt::RightButton || MarkerActive) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window keeps the mouse while the button is held: moves outside still come here.
    MarkerActive = true;
    MarkerMoved = false;
    const int16_t x = Coordinate16(event->position().x());
    const int16_t y = Coordinate16(event->position().y());
    MarkerRect = {x, y, x, y};
}

void PlotWindow::mouseMoveEvent(QMouseEvent* event) {
    if (View.PointerPosition)
        ShowPointerPosition(event->position());
    if (PanFrom && (event->buttons() & Qt::LeftButton)) {
        const QPointF to = ToPicture(event->position());
        if (const auto ranges = PannedBy(PlotImage, *PanFrom, to)) {
            ZoomTo(ranges);
            PanFrom = to;
        }
        return;
    }
    if (!MarkerActive) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    const int16_t x = Coordinate16(event->position().x());
    const int16_t y = Coordinate16(event->position().y());
    if (x == MarkerRect.Right && y == MarkerRect.Bottom)
        return;
    MarkerRect.Right = x;
    MarkerRect.Bottom = y;
    MarkerShown = true;
    MarkerMoved = true;
    update();
}

// A click without a drag opens the tools; a drag leaves its rectangle to zoom to.
void PlotWindow::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        PanFrom.reset();
        return;
    }
    if (event->button() != Qt::RightButton) {
        QWidget::mouseReleaseEvent(event);
        return;
    }
    const bool wasActive = MarkerActive;
    MarkerActive = false;
    if (!wasActive)
        return;
    if (!MarkerMoved) {
        ShowToolsMenu(event->position().toPoint());
        return;
    }
    if (MarkerRect.Left != MarkerRect.Right && MarkerRect.Top != MarkerRect.Bottom)
        Marked = MarkerRect;
}

// A wheel notch up zooms in by a fifth about the pointer, down zooms out as far.
void PlotWindow::wheelEvent(QWheelEvent* event) {
    const int notches = event->angleDelta().y() / 120;
    if (notches == 0) {
        event->ignore();
        return;
    }
    event->accept();
    const QPointF at = event->position();
    const QPointF inPicture = ToPicture(at);
    ZoomTo(ZoomedAbout(PlotImage, inPicture.x(), inPicture.y(), std::pow(0.8, notches)));
    if (View.PointerPosition)
        ShowPointerPosition(at);
}

void PlotWindow::resizeEvent(QResizeEvent* event) {
    WindowWidget<QWidget>::resizeEvent(event);
    if (View.FollowSize)
        FitToWindow();
}

void PlotWindow::leaveEvent(QEvent* event) {
    if (View.PointerPosition)
        ShowPointerPosition({-1, -1});
    WindowWidget<QWidget>::leaveEvent(event);
}

// "X=value Y=value" while the pointer is over the plot's frame; outside it the banner.
void PlotWindow::ShowPointerPosition(QPointF shownAt) {
    const QPointF at = ToPicture(shownAt);
    auto* frame = qobject_cast<FrameWindow*>(Frame.data());
    if (frame == nullptr || frame->StatusLine == nullptr)
        return;
    const bool inside = PlotImage.PlotWidth > 0 && PlotImage.PlotHeight > 0 &&
                        at.x() >= PlotMargin && at.x() <= PlotMargin + PlotImage.PlotWidth &&
                        at.y() >= PlotMargin && at.y() <= PlotMargin + PlotImage.PlotHeight;
    if (!inside) {
        frame->StatusLine->SetText({});
        return;
    }
    const std::string text =
        XName + "=" + RealText(static_cast<float>(ColumnValue(PlotImage, at.x()))) + "  " + YName +
        "=" + RealText(static_cast<float>(RowValue(PlotImage, at.y())));
    frame->StatusLine->SetText(text);
}

// Ticks inward from the frame's bottom and left lines with their values beside them, and the
// coordinates' names at the far ends, in the window's text colour over the picture: the
// picture itself stays as it is drawn.
void PlotWindow::DrawAxes() {
    const int plotWidth = PlotImage.PlotWidth;
    const int plotHeight = PlotImage.PlotHeight;
    if (plotWidth <= 0 || plotHeight <= 0)
        return;
    // Drawn in the picture's pixels, so that ticks and picture stay together at any ratio.
    const qreal scale = PixelScale();
    QPainter painter(this);
    painter.scale(1 / scale, 1 / scale);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font = painter.font();
    font.setPointSizeF(std::max(6.0, font.pointSizeF() * 0.8) * scale);
    QFont bold = font;
    bold.setBold(true);
    const QFontMetrics metrics(font);
    const QFontMetrics boldMetrics(bold);
    painter.setPen(Qt::black); // the picture's background is white whatever the palette
    const TextMeasure measure{[&](const std::string& text) {
                                  return metrics.horizontalAdvance(QString::fromStdString(text));
                              },
                              [&](const std::string& text) {
                                  return boldMetrics.horizontalAdvance(
                                      QString::fromStdString(text));
                              },
                              std::max(metrics.height(), boldMetrics.height())};
    const AxesFrame frame{PlotMargin,      PlotMargin,    plotWidth,       plotHeight,
                          PlotImage.XFrom, PlotImage.XTo, PlotImage.YFrom, PlotImage.YTo};
    const std::vector<TextBox> corners = PlotImage.RangeLabelBoxes(QFontMetrics(PictureFont()));
    const AxesLayout layout =
        LayOutAxes(frame, Cp1251ToUnicode(XName).toStdString(),
                   Cp1251ToUnicode(YName).toStdString(), measure, AxesPlacement::Over, corners);
    for (const TickMark& tick : layout.Ticks)
        painter.drawLine(tick.X0, tick.Y0, tick.X1, tick.Y1);
    painter.setFont(font);
    for (const TextBox& label : layout.Labels)
        painter.drawText(label.Left, label.Top + metrics.ascent(),
                         QString::fromStdString(label.Text));
    painter.setFont(bold);
    for (const auto& name : {layout.XName, layout.YName})
        if (name)
            painter.drawText(name->Left, name->Top + boldMetrics.ascent(),
                             QString::fromStdString(name->Text));
}

} // namespace zorv
