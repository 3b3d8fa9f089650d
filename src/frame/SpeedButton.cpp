/*
 * Ties a bitmap button to its bar. Make loads the bitmap first, so a button exists only with a
 * picture to show; the bar then does the painting, and the two mouse handlers borrow the bar's
 * status line between press and release.
 */
#include "frame/SpeedButton.h"

#include "frame/FrameHints.h"
#include "frame/FrameWindow.h"
#include "frame/SpeedBar.h"
#include "frame/StatusLine.h"
#include "platform/Resources.h"

#include <QMouseEvent>
#include <QPainter>

namespace zorv {

SpeedButton* SpeedButton::Make(SpeedBar& bar, int id, int x, int y, const QString& bitmapName,
                               std::string_view hintText) {
    QPixmap bitmap = LoadBitmapResource(bitmapName);
    if (bitmap.isNull())
        return nullptr;
    return new SpeedButton(bar, id, x, y, std::move(bitmap), hintText);
}

// The base class is initialised first, so it reads the size from the parameter before the move
// empties it; the width and height members must then read Bitmap instead.
SpeedButton::SpeedButton(SpeedBar& bar, int id, int x, int y, QPixmap bitmap,
                         std::string_view hintText)
    : HintButton(&bar, id, x, y, bitmap.width(), bitmap.height(), hintText),
      Bitmap(std::move(bitmap)), BitmapWidth(Bitmap.width()), BitmapHeight(Bitmap.height()),
      Bar(bar) {
    setFocusPolicy(Qt::NoFocus); // the bar never keeps the keyboard focus
}

void SpeedButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    Bar.DrawItem(Id(), isDown(), painter);
}

void SpeedButton::mousePressEvent(QMouseEvent* event) {
    // A bar without a status line, or another mouse button, skips the hint but still reaches the
    // base handler.
    if (event->button() == Qt::LeftButton && Bar.StatusLine != nullptr)
        Bar.StatusLine->SetText(CutToSize(Bar.Frame().GetCommandHint(Id(), HintSize), HintSize));
    HintButton::mousePressEvent(event);
}

// The banner comes back whether or not the click ends over the button.
void SpeedButton::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton && Bar.StatusLine != nullptr)
        Bar.StatusLine->SetText({});
    HintButton::mouseReleaseEvent(event);
}

} // namespace zorv
