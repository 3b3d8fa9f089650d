#pragma once
// A hint button that shows a bitmap instead of a caption, as large as its bitmap, and shows
// its command's menu hint in the status line while the left mouse button holds it down.

#include "frame/HintButton.h"

#include <QPixmap>

namespace zorv {

class SpeedBar;

class SpeedButton : public HintButton {
public:
    // The button, or nullptr when no bitmap of that name loads.
    static SpeedButton* Make(SpeedBar& bar, int id, int x, int y, const QString& bitmapName,
                             std::string_view hintText);

    QPixmap Bitmap;
    int BitmapWidth;
    int BitmapHeight;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    SpeedButton(SpeedBar& bar, int id, int x, int y, QPixmap bitmap, std::string_view hintText);

    SpeedBar& Bar;
};

} // namespace zorv
