#pragma once
// The small light-yellow popup that shows a speed button's hint: made at a point of the
// frame's client area, it sizes itself to its text, one word a line, and paints the text
// centred and word-wrapped. It takes no input.

#include "platform/WindowObject.h"

#include <QPoint>

#include <string>
#include <string_view>

namespace zorv {

class MessageWindow : public WindowWidget<QWidget> {
public:
    // parent: the frame's client area; text in Windows-1251.
    MessageWindow(QWidget* parent, std::string_view text, int x, int y);

    // Width: the widest word plus 13; height: one line per word plus 3; kept on the screen.
    void SizeToText();

    static constexpr int MaxText = 255;
    static inline const QColor Background{255, 255, 127};

    int X;
    int Y;
    std::string Text;

protected:
    void paintEvent(QPaintEvent* event) override;
};

// Makes, shows and paints a popup at point of parent (the frame's client area).
MessageWindow* ShowMessageWindow(QWidget* parent, std::string_view text, QPoint point);
// Closes the popup, if there is one, and forgets it.
void CloseMessageWindow(MessageWindow*& window);

} // namespace zorv
