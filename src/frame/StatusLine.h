#pragma once
// The one-line window along the bottom of the frame: it shows the hint of the highlighted
// menu item or the pressed speed button, and the banner when it has nothing else to show.
// Texts are Windows-1251 and converted for display.

#include "platform/WindowObject.h"

#include <QColor>
#include <QFont>

#include <string>
#include <string_view>

namespace zorv {

class StatusLine : public WindowWidget<QWidget> {
public:
    // parent: the frame's client area; bannerText: the frame's banner.
    StatusLine(QWidget* parent, std::string_view bannerText);

    // Shows the first 80 characters of text; the empty text brings the banner back.
    void SetText(std::string_view text);
    // A new banner, cut as the first one is; shown when the line has nothing else to show.
    void SetBanner(std::string_view bannerText);
    // What the line shows now, converted for display.
    QString ShownText() const;

    static constexpr int MaxText = 80;
    // The bold system font and the height of its characters plus 8.
    static QFont MakeBoldFont();
    static int DefaultBarHeight();

    QColor ShadowPen{128, 128, 128};
    QColor LightPen{255, 255, 255};
    int BarHeight = 0; // the height of BoldFont's characters plus 8
    std::string Text;
    std::string DefaultText;
    QFont BoldFont;

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace zorv
