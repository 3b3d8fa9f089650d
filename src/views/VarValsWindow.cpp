#include "views/VarValsWindow.h"

#include "model/FormulaSystem.h"
#include "model/ValueLines.h"
#include "platform/Cp1251.h"

#include <QMdiSubWindow>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>

#include <algorithm>

namespace zorv {

namespace {

const QString MeasuredText = QStringLiteral("0123456789");
constexpr int TextLeft = 5;

} // namespace

VarValsWindow::VarValsWindow(QWidget* mainWindow, FormulaSystem* model)
    : MainWindow(mainWindow), Model(model) {
    setObjectName(QStringLiteral("VarValsWindow"));
    setWindowTitle(Title);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::StrongFocus); // the arrows scroll by a line, the page keys by a page
    if (mainWindow != nullptr)
        setFont(mainWindow->font());
    // Measured after setFont and before ModelHeights, which multiplies by LineHeight.
    const QFontMetrics metrics(font());
    LineHeight = metrics.height();
    TextWidth = metrics.horizontalAdvance(MeasuredText);
    ModelHeights(VarsHeight, RestrictionsHeight);
    verticalScrollBar()->setSingleStep(LineHeight);
}

void VarValsWindow::ModelHeights(int& varsHeight, int& restrictionsHeight) const {
    if (Model == nullptr) {
        varsHeight = restrictionsHeight = 0;
        return;
    }
    // One line more than there are variables, for the step: 3 variables at 16 pixels a line take 4
    // * 16 = 64. The restriction part takes two extra lines.
    varsHeight = (Model->VarCount + 1) * LineHeight;
    restrictionsHeight = (Model->RestrictionCount + 2) * LineHeight;
}

QSize VarValsWindow::InitialSize(QSize frameExtra, int maxHeight) const {
    int height = VarsHeight + RestrictionsHeight + frameExtra.height();
    if (Model != nullptr && Model->RestrictionCount == 0)
        height += 3 * LineHeight; // room for the bounds that are likely to follow
    // The cap comes last, so it also limits the spare lines and the frame.
    return {frameExtra.width() + 3 * TextWidth, std::min(height, maxHeight)};
}

int VarValsWindow::ScrollRange() const {
    return verticalScrollBar()->maximum();
}

void VarValsWindow::SetModel(FormulaSystem* model) {
    Model = model;
    // The heights must be current before the scroll range is derived from them. Passing the same
    // model again is valid and simply measures it anew.
    ModelHeights(VarsHeight, RestrictionsHeight);
    UpdateScrollRange();
    viewport()->update();
}

void VarValsWindow::UpdateScrollRange() {
    const int clientHeight = viewport()->height();
    // The range is what does not fit: 144 pixels of lines in a viewport of 100 scroll from 0 to
    // 44.
    verticalScrollBar()->setRange(0, std::max(0, VarsHeight + RestrictionsHeight - clientHeight));
    verticalScrollBar()->setPageStep(std::max(1, clientHeight));
}

bool VarValsWindow::IsMinimized() const {
    // Inside an MDI area the minimized state belongs to the surrounding frame, not to this widget.
    if (auto* frame = qobject_cast<QMdiSubWindow*>(parentWidget()))
        return frame->isMinimized();
    return isMinimized();
}

void VarValsWindow::resizeEvent(QResizeEvent* event) {
    WindowWidget::resizeEvent(event);
    if (IsMinimized())
        return;
    // With 144 pixels of lines, a height of 100 and a maximum of 44 the sum matches, and only the
    // page step needs setting.
    if (VarsHeight + RestrictionsHeight != viewport()->height() + ScrollRange())
        UpdateScrollRange();
    else
        verticalScrollBar()->setPageStep(std::max(1, viewport()->height()));
}

void VarValsWindow::scrollContentsBy(int dx, int dy) {
    // Shifts the pixels already drawn, so that only the uncovered strip is painted.
    viewport()->scroll(dx, dy);
}

bool VarValsWindow::HandleMessage(int message, quintptr, qintptr, qintptr&) {
    if (message != UM_UPDATE)
        return false;
    UpdateValues();
    return true;
}

// Only the step line and the value lines change during a run; the restriction lines below
// them are left as they are.
void VarValsWindow::UpdateValues() {
    if (IsMinimized())
        return;
    // The value part's lower edge in the viewport: 64 pixels scrolled by 40 leave 24; zero or less
    // means it is scrolled out of sight.
    const int bottom = VarsHeight - verticalScrollBar()->value();
    if (bottom <= 0)
        return;
    // repaint draws at once, without waiting for the event loop as update would.
    viewport()->repaint(0, 0, viewport()->width(), bottom);
}

void VarValsWindow::paintEvent(QPaintEvent* event) {
    int varsHeight = 0;
    int restrictionsHeight = 0;
    ModelHeights(varsHeight, restrictionsHeight);
    if (varsHeight != VarsHeight || restrictionsHeight != RestrictionsHeight) {
        // The model was replaced or its restrictions changed behind the window's back: take
        // the new size first (outside the paint) and draw in the paint that follows.
        QMetaObject::invokeMethod(
            this, [this] { SetModel(Model); }, Qt::QueuedConnection);
        return;
    }
    if (Model == nullptr || LineHeight <= 0)
        return;
    const int offset = verticalScrollBar()->value();
    const QRect area = event->rect();
    const int first = std::max(0, (area.top() + offset) / LineHeight);
    const int last = std::min(ValueLineCount(*Model) - 1, (area.bottom() + offset) / LineHeight);
    QPainter painter(viewport());
    painter.setBackgroundMode(Qt::TransparentMode);
    painter.setPen(palette().color(QPalette::Text));
    // Every tick paints the lines in view: their texts are made in the same two buffers.
    for (int line = first; line <= last; ++line) {
        LineBytes.clear();
        AppendValueLine(*Model, line, LineBytes);
        Cp1251ToUnicode(LineBytes, LineText);
        PaintLine(painter, line * LineHeight - offset, LineText);
    }
}

void VarValsWindow::PaintLine(QPainter& painter, int y, const QString& text) {
    // drawText expects the baseline, so the ascent is added to the line's top.
    painter.drawText(TextLeft, y + painter.fontMetrics().ascent(), text);
}

bool VarValsWindow::CanClose() {
    SendMessage(MainWindow, UM_VALUESCLOSED);
    return true;
}

} // namespace zorv
