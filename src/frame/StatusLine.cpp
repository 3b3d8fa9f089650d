/*
 * Paints a one-line text strip with a sunken frame. Both setters cut their text and ask for a
 * repaint; paintEvent then takes the text to draw from ShownText, so nothing is drawn outside the
 * paint event. The bold font made in the constructor serves both the bar's height and the
 * painting, which keeps the two in step.
 */
#include "frame/StatusLine.h"

#include "frame/WindowBorder.h"
#include "platform/Cp1251.h"

#include <QApplication>
#include <QFontMetrics>
#include <QPainter>

#include <algorithm>

namespace zorv {

namespace {

// Windows-1251 has one byte a character, so a cut by bytes cannot split one.
std::string FirstCharacters(std::string_view text) {
    return std::string(text.substr(0, std::min<std::size_t>(text.size(), StatusLine::MaxText)));
}

} // namespace

QFont StatusLine::MakeBoldFont() {
    QFont font = QApplication::font();
    font.setWeight(QFont::Bold);
    return font;
}

int StatusLine::DefaultBarHeight() {
    return QFontMetrics(MakeBoldFont()).height() + 8;
}

StatusLine::StatusLine(QWidget* parent, std::string_view bannerText)
    : WindowWidget<QWidget>(parent), BoldFont(MakeBoldFont()) {
    setObjectName(QStringLiteral("RibbonWindow"));
    setAutoFillBackground(true);
    QPalette colours = palette();
    colours.setColor(QPalette::Window, LightGreyBrush);
    setPalette(colours);
    BarHeight = QFontMetrics(BoldFont).height() + 8;
    DefaultText = FirstCharacters(bannerText);
}

void StatusLine::SetText(std::string_view text) {
    Text = FirstCharacters(text);
    update();
}

void StatusLine::SetBanner(std::string_view bannerText) {
    DefaultText = FirstCharacters(bannerText);
    update();
}

QString StatusLine::ShownText() const {
    return Cp1251ToUnicode(Text.empty() ? DefaultText : Text);
}

// A sunken frame (grey top and left, white right and bottom) with the text inside it.
void StatusLine::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    DrawWindowBorder(painter, rect());
    painter.translate(BorderWidth, BorderWidth);
    // From here on coordinates count from inside the border. A window of 200 by 24 gives a client
    // of 198 by 22, so left is 4, top 2, right 194 and bottom 19.
    const QRect client = ClientRect(rect());
    // Right and bottom are one past the last pixel, as in a client rectangle.
    const int left = client.left() + 4, top = client.top() + 2;
    const int right = client.left() + client.width() - 4;
    const int bottom = client.top() + client.height() - 3;
    painter.setPen(ShadowPen);
    painter.drawLine(left, bottom, left, top + 1);
    painter.drawLine(left, top, right - 1, top);
    painter.setPen(LightPen);
    painter.drawLine(right, top, right, bottom - 1);
    painter.drawLine(right, bottom, left + 1, bottom);

    // A QRect made of two corner points includes both, so a long text is cut at right - 3, clear
    // of the white edge.
    painter.setClipRect(QRect(QPoint(left, top), QPoint(right - 3, bottom - 1)));
    painter.setPen(Qt::black);
    painter.setFont(BoldFont);
    painter.drawText(QPoint(8, 3 + QFontMetrics(BoldFont).ascent()), ShownText());
}

} // namespace zorv
