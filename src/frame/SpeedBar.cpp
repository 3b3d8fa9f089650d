/*
 * Lays bitmap buttons out from left to right and passes their clicks to the frame. AddButton
 * places a button at NextLeft and then moves NextLeft on, so AddButton and AddGap must be called
 * in the order wanted on screen. AddButton stores only non-null pointers, in the first ButtonCount
 * entries of Buttons, and Button relies on that.
 */
#include "frame/SpeedBar.h"

#include "frame/FrameWindow.h"
#include "frame/SpeedButton.h"
#include "frame/WindowBorder.h"

#include <QPainter>

namespace zorv {

SpeedBar::SpeedBar(FrameWindow& frame, zorv::StatusLine* statusLine, QWidget* parent)
    : WindowWidget<QWidget>(parent), StatusLine(statusLine), Owner(frame) {
    setObjectName(QStringLiteral("SpeedBar"));
    setFocusPolicy(Qt::NoFocus);
    move(0, 0);
}

// Buttons stand in the bar's client area, inside its border.
SpeedButton* SpeedBar::AddButton(int id, const QString& bitmapName, std::string_view hintText) {
    if (ButtonCount == MaxButtons)
        return nullptr;
    SpeedButton* button =
        SpeedButton::Make(*this, id, BorderWidth + NextLeft, BorderWidth + 2, bitmapName, hintText);
    // A failed button leaves ButtonCount and NextLeft alone, so the next one takes its place
    // without a hole.
    if (button == nullptr)
        return nullptr;
    Buttons[static_cast<std::size_t>(ButtonCount++)] = button;
    // One pixel separates neighbours: after a first bitmap 24 wide, NextLeft goes from 2 to 27.
    NextLeft += button->BitmapWidth + 1;
    BarHeight = std::max(BarHeight, button->BitmapHeight + 6);
    connect(button, &QPushButton::clicked, this, [this, id] { ForwardCommand(id); });
    button->show();
    return button;
}

void SpeedBar::AddGap() {
    NextLeft += 5;
}

void SpeedBar::HideAllHints() {
    for (int i = 0; i < ButtonCount; ++i)
        if (SpeedButton* button = Buttons[static_cast<std::size_t>(i)])
            button->HideHint();
}

// If two buttons share an id, the one added first is found.
SpeedButton* SpeedBar::Button(int id) const {
    for (int i = 0; i < ButtonCount; ++i)
        if (SpeedButton* button = Buttons[static_cast<std::size_t>(i)]; button->Id() == id)
            return button;
    return nullptr;
}

void SpeedBar::DrawItem(int id, bool selected, QPainter& painter) const {
    const SpeedButton* button = Button(id);
    if (button == nullptr)
        return;
    // When pressed, a 24 by 24 bitmap is drawn at (1, 1) from its top left 22 by 22 pixels.
    const int off = selected ? 1 : 0;
    painter.drawPixmap(QPoint(off, off), button->Bitmap,
                       QRect(0, 0, button->BitmapWidth - 2 * off, button->BitmapHeight - 2 * off));
}

// Straight to the frame's commands, past its menu handling: help mode does not apply and the
// frame does not reset the hover hints.
void SpeedBar::ForwardCommand(int id) {
    Owner.HandleCommand(id);
}

void SpeedBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), LightGreyBrush);
    DrawWindowBorder(painter, rect());
}

} // namespace zorv
