/*
 * Runs a button's hover hint from mouse and focus events. A plain move starts a timer, its tick
 * opens the popup and grabs the mouse, and a press, a focus change or a later move off the button
 * undoes both. HoverTimer, Hint and Captured hold the state between events, and HideHint clears
 * all three.
 */
#include "frame/HintButton.h"

#include "frame/MessageWindow.h"

#include <QCursor>
#include <QMouseEvent>

#include <algorithm>

namespace zorv {

namespace {

// A mouse button or the Shift or Ctrl key held during the move.
bool ButtonOrKeyHeld(const QMouseEvent* event) {
    return event->buttons() != Qt::NoButton ||
           (event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier));
}

// Inside the rectangle, its right and bottom edges included.
bool OnRect(const QRect& rect, QPoint point) {
    return point.x() >= rect.left() && point.x() <= rect.left() + rect.width() &&
           point.y() >= rect.top() && point.y() <= rect.top() + rect.height();
}

} // namespace

HintButton::HintButton(QWidget* parent, int id, int x, int y, int width, int height,
                       std::string_view hintText)
    : QPushButton(parent),
      HintText(hintText.substr(0, std::min<std::size_t>(hintText.size(), MaxHint))), ControlId(id),
      Timer([this] { HoverTimerFired(); }) {
    setObjectName(QString::number(id));
    setGeometry(x, y, width, height);
    setAutoDefault(false);
    setDefault(false);
    setMouseTracking(true);
}

// The popup is parented to the bar or the bar's parent, not to the button, so destroying the
// button would not remove it.
HintButton::~HintButton() {
    HideHint();
}

void HintButton::StopHoverTimer() {
    if (HoverTimer > 0) {
        Timer.Stop();
        HoverTimer = 0;
    }
}

void HintButton::StartHoverTimer() {
    if (Hint != nullptr || HoverTimer > 0)
        return;
    // If the timer does not start, HoverTimer stays 0 and the next plain move tries again.
    HoverTimer = Timer.Start(HoverTimerId, HoverInterval) ? HoverTimerId : 0;
}

void HintButton::HoverTimerFired() {
    StopHoverTimer();
    ShowHint();
}

void HintButton::ShowHint() {
    if (Hint != nullptr)
        return;
    StopHoverTimer();
    const QRect onScreen(mapToGlobal(QPoint(0, 0)), size());
    // The cursor can have left during the wait without a move event reaching the button, so its
    // position is read afresh.
    if (!OnRect(onScreen, QCursor::pos()))
        return;
    // 15 pixels below the button, aligned with its left edge, in the frame's client area.
    QWidget* bar = parentWidget();
    QWidget* frameClient =
        bar != nullptr && bar->parentWidget() != nullptr ? bar->parentWidget() : bar;
    if (frameClient == nullptr)
        return;
    const QPoint point = frameClient->mapFromGlobal(
        QPoint(onScreen.left(), onScreen.top() + onScreen.height() + 15));
    Hint = ShowMessageWindow(frameClient, HintText, point);
    // With the grab, moves outside the button still arrive in mouseMoveEvent, which is how it
    // learns that the cursor has left.
    grabMouse();
    Captured = true;
}

void HintButton::HideHint() {
    StopHoverTimer();
    CloseMessageWindow(Hint);
    if (Captured) {
        releaseMouse();
        Captured = false;
    }
}

void HintButton::mouseMoveEvent(QMouseEvent* event) {
    const bool held = ButtonOrKeyHeld(event);
    const QPoint at = event->position().toPoint();
    // Further plain moves do not restart a running timer: they reach StartHoverTimer, which
    // returns at once, so the wait counts from the first move.
    if (HoverTimer > 0 && held)
        StopHoverTimer();
    else if (Captured) {
        if (held || !OnRect(QRect(QPoint(0, 0), size()), at))
            HideHint();
    } else if (!held)
        StartHoverTimer();
    QPushButton::mouseMoveEvent(event);
}

void HintButton::mousePressEvent(QMouseEvent* event) {
    HideHint();
    QPushButton::mousePressEvent(event);
}

void HintButton::focusInEvent(QFocusEvent* event) {
    StopHoverTimer();
    HideHint();
    QPushButton::focusInEvent(event);
}

void HintButton::focusOutEvent(QFocusEvent* event) {
    HideHint();
    QPushButton::focusOutEvent(event);
}

} // namespace zorv
