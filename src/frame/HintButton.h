#pragma once
// A push button that opens a popup with its hint when the mouse rests on it for half a
// second, and closes it again when the mouse leaves, is pressed, or a key or mouse button is
// held while it moves.
//
// Idle (no timer, no popup) -> waiting (HoverTimer runs) on a plain move over the button;
// waiting -> showing (Hint open, mouse Captured) when the timer fires with the cursor still on
// it; any press, focus change, move with a button or key held, or move out -> idle.

#include "platform/WindowTimer.h"

#include <QPushButton>

#include <string>
#include <string_view>

namespace zorv {

class MessageWindow;

class HintButton : public QPushButton {
public:
    HintButton(QWidget* parent, int id, int x, int y, int width, int height,
               std::string_view hintText);
    ~HintButton() override;

    int Id() const { return ControlId; }

    void StartHoverTimer();
    void ShowHint();
    void HideHint();
    // The hover timer's tick.
    void HoverTimerFired();

    static constexpr int HoverTimerId = 100;
    static constexpr int HoverInterval = 500; // ms
    static constexpr int MaxHint = 255;

    int HoverTimer = 0; // the id of the running timer, 0 when none
    std::string HintText;
    bool Captured = false;
    MessageWindow* Hint = nullptr;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    void StopHoverTimer();

    int ControlId;
    WindowTimer Timer;
};

} // namespace zorv
