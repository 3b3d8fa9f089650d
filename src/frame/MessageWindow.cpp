/*
 * Makes a hint popup that works out its own size and place. The constructor cuts the text and
 * calls SizeToText, which measures the words, shifts the position to fit the screen and sets the
 * geometry; paintEvent later draws the same text inside the border. ShowMessageWindow returns a
 * pointer for the caller to keep, and CloseMessageWindow closes the window and clears that
 * pointer.
 */
#include "frame/MessageWindow.h"

#include "frame/WindowBorder.h"
#include "platform/Cp1251.h"

#include <QFontMetrics>
#include <QPainter>
#include <QScreen>

#include <algorithm>

namespace zorv {

MessageWindow::MessageWindow(QWidget* parent, std::string_view text, int x, int y)
    : WindowWidget<QWidget>(parent), X(x), Y(y),
      Text(text.substr(0, std::min<std::size_t>(text.size(), MaxText))) {
    setObjectName(QStringLiteral("PMessageWindow"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Closing also deletes the object, so a holder must drop its pointer after close() and not
    // delete it.
    setAttribute(Qt::WA_DeleteOnClose);
    SizeToText();
}

// Measured as if into a rectangle of no width: every word gets a line of its own.
void MessageWindow::SizeToText() {
    const QFontMetrics metrics(font());
    // Runs of spaces add no line, and an empty text gives no words, leaving just the margins and
    // border.
    const QStringList words = Cp1251ToUnicode(Text).split(QLatin1Char(' '), Qt::SkipEmptyParts);
    int widest = 0;
    for (const QString& word : words)
        widest = std::max(widest, metrics.horizontalAdvance(word));
    const int textHeight = static_cast<int>(words.size()) * metrics.height();

    // The measured rectangle, 10 pixels wider than the widest word, grown by the border.
    const int right = widest + 10 + BorderWidth;
    const int bottom = textHeight + BorderWidth;
    const int w = right + 2;
    const int h = bottom + 2;

    // The point is in the frame's client coordinates but is kept within the screen's.
    const QScreen* screen = this->screen();
    const QRect desktop = screen != nullptr ? screen->geometry() : QRect(0, 0, 640, 480);
    if (Y < desktop.top())
        Y = desktop.top();
    if (X < desktop.left())
        X = desktop.left();
    // The right and bottom edges come last and win if the popup is larger than the screen. On a
    // screen from 0 to 640 with w 53, X 600 becomes 587.
    if (X + w > desktop.left() + desktop.width())
        X = desktop.left() + desktop.width() - w;
    if (Y + h > desktop.top() + desktop.height())
        Y = desktop.top() + desktop.height() - h;
    setGeometry(X, Y, w, h);
}

void MessageWindow::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Background);
    DrawWindowBorder(painter, rect());
    painter.translate(BorderWidth, BorderWidth);
    painter.setPen(Qt::black);
    painter.setFont(font());
    painter.drawText(ClientRect(rect()), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
                     Cp1251ToUnicode(Text));
}

MessageWindow* ShowMessageWindow(QWidget* parent, std::string_view text, QPoint point) {
    auto* window = new MessageWindow(parent, text, point.x(), point.y());
    JoinParentWindow(window);
    window->raise();
    window->show();
    // Paints at once instead of waiting for the event loop.
    window->repaint();
    return window;
}

void CloseMessageWindow(MessageWindow*& window) {
    if (window == nullptr)
        return;
    window->close();
    window = nullptr;
}

} // namespace zorv
