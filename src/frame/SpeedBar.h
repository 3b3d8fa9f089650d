#pragma once
// The strip of bitmap buttons along the top of the frame. Every button carries out its
// command exactly as the menu item with the same id, but not through the menu's way: help mode
// does not apply to it. A frame's SetupSpeedBar fills it, one line a button:
//
//     zorv::SpeedBar* bar = MakeSpeedBar();
//     bar->AddButton(301, "BtnHelp", "Help");
//     bar->AddGap();
//     bar->AddButton(1012, "Btn1", "Load formulas");

#include "platform/WindowObject.h"

#include <array>
#include <string_view>

class QPainter;

namespace zorv {

class FrameWindow;
class SpeedButton;
class StatusLine;

class SpeedBar : public WindowWidget<QWidget> {
public:
    // parent: the frame's client area; statusLine: where pressed buttons show their hints.
    SpeedBar(FrameWindow& frame, zorv::StatusLine* statusLine, QWidget* parent);

    // A button for the command id with the bitmap ":/bitmaps/<bitmapName>.png" at the next
    // place. Nothing (and nullptr) when the bitmap does not load or the bar is full.
    SpeedButton* AddButton(int id, const QString& bitmapName, std::string_view hintText);
    // Five pixels of room before the next button.
    void AddGap();
    // Every button drops its hover timer and popup.
    void HideAllHints();
    // The button with that command id, or nullptr.
    SpeedButton* Button(int id) const;

    // Draws the button with that id: its bitmap, shifted one pixel right and down and without
    // its last two columns and rows when it is pressed.
    void DrawItem(int id, bool selected, QPainter& painter) const;
    // A click on a button: the frame carries the command out.
    void ForwardCommand(int id);

    FrameWindow& Frame() const { return Owner; }

    static constexpr int MaxButtons = 20;

    zorv::StatusLine* StatusLine;
    std::array<SpeedButton*, MaxButtons> Buttons{}; // the first ButtonCount, in order added
    int ButtonCount = 0;
    int NextLeft = 2;
    int BarHeight = 0;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    FrameWindow& Owner;
};

} // namespace zorv
