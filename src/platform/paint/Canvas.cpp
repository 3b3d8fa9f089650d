/*
 * Draws lines, pixels, rectangles and text on a paint device through one QPainter, with a shortcut
 * for 32-bit images. A line is cut to the steps on the surface, and each of its pixels is either
 * written straight into the image row or queued for the painter. Queued points carry no colour of
 * their own, so the queue is emptied before the pen changes and before a rectangle or text is
 * painted. When the painter could not begin, width and height stay 0 and the drawing calls do
 * nothing.
 */
#include "platform/paint/Canvas.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QPaintDevice>

#include <algorithm>
#include <cstdlib>

namespace zorv {

namespace {

constexpr const char* PictureFontFamily = "DejaVu Sans Mono";
constexpr const char* PictureFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr int PictureFontPixels = 12;

// The font database of a bare platform may not list the system's fonts; the file is then
// loaded by hand, once.
void EnsurePictureFontLoaded() {
    static const bool loaded = [] {
        if (!QFontDatabase::families().contains(QString::fromLatin1(PictureFontFamily)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(PictureFontFile));
        return true;
    }();
    (void)loaded;
}

// The range of major-axis steps i in [0, count) whose coordinate start + sign * i lies in
// [0, size). Empty when first > last.
void StepsOnSurface(int start, int sign, int count, int size, int& first, int& last) {
    // With start -3, sign 1, count 10 and size 5 the steps are 3 to 7, which are the coordinates 0
    // to 4. With start 7 and sign -1 they are again 3 to 7, now running from 4 down to 0.
    first = 0;
    last = count - 1;
    if (sign > 0) {
        first = std::max(first, -start);
        last = std::min(last, size - 1 - start);
    } else {
        first = std::max(first, start - (size - 1));
        last = std::min(last, start);
    }
}

// An image whose pixels are 32-bit words that an opaque colour fills as it is.
bool HasOpaqueWords(const QImage& image) {
    // A pixel ratio other than 1 would make painter coordinates differ from the pixel positions
    // that the direct writes use. Opaque colours have the same word in the premultiplied format as
    // in the plain one.
    const QImage::Format format = image.format();
    return image.devicePixelRatio() == 1.0 &&
           (format == QImage::Format_RGB32 || format == QImage::Format_ARGB32 ||
            format == QImage::Format_ARGB32_Premultiplied);
}

} // namespace

QPen SolidPen(QColor color) {
    QPen pen(color);
    pen.setStyle(Qt::SolidLine);
    pen.setWidth(1);
    pen.setCosmetic(true);
    return pen;
}

QFont PictureFont() {
    EnsurePictureFontLoaded();
    QFont font(QString::fromLatin1(PictureFontFamily));
    font.setPixelSize(PictureFontPixels);
    font.setStyleHint(QFont::TypeWriter, QFont::NoAntialias);
    font.setStyleStrategy(QFont::NoAntialias);
    font.setHintingPreference(QFont::PreferFullHinting);
    font.setKerning(false);
    return font;
}

Canvas::Canvas(QPaintDevice& device) : Pen(SolidPen(Qt::black)), PenPixel(Pen.color().rgba()) {
    if (device.width() <= 0 || device.height() <= 0)
        return;
    if (device.devType() == QInternal::Image) {
        auto& image = static_cast<QImage&>(device);
        if (HasOpaqueWords(image)) {
            Bits = image.bits(); // detached now, before the painter holds the image
            Stride = image.bytesPerLine();
        }
    }
    if (!Painter.begin(&device)) {
        // Width and Height are still 0 here, so nothing gets as far as the image rows or the
        // painter.
        Bits = nullptr;
        return;
    }
    Width = device.width();
    Height = device.height();
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, false);
    Painter.setBackgroundMode(Qt::TransparentMode);
    Painter.setBrush(Qt::NoBrush);
    Painter.setFont(PictureFont());
    Painter.setPen(Pen);
}

Canvas::~Canvas() {
    // Must come before the painter ends, because points still queued then would be dropped instead
    // of drawn.
    Flush();
    if (Painter.isActive())
        Painter.end();
}

QPen Canvas::SelectPen(const QPen& pen) {
    // The queued points belong to the old pen and have to be painted while it is still set.
    Flush();
    QPen previous = Pen;
    Pen = pen;
    PenPixel = Pen.color().rgba();
    if (Painter.isActive())
        Painter.setPen(Pen);
    return previous;
}

void Canvas::MoveTo(int16_t x, int16_t y) {
    CurrentX = x;
    CurrentY = y;
}

void Canvas::LineTo(int16_t x, int16_t y) {
    if (Painter.isActive())
        DrawLinePixels(CurrentX, CurrentY, x, y);
    // The position moves even when nothing can be drawn. The next line starts on the pixel this
    // one left out, so joined lines do not paint the joint twice.
    CurrentX = x;
    CurrentY = y;
}

// Bresenham's line, with the minor coordinate of step i computed directly as
// round(i * minor / major), halves away from the start: only the steps that land on the
// surface are visited, and the pixels are those of the whole line.
void Canvas::DrawLinePixels(int x0, int y0, int x1, int y1) {
    const int dx = std::abs(x1 - x0);
    const int dy = std::abs(y1 - y0);
    const int sx = x1 >= x0 ? 1 : -1;
    const int sy = y1 >= y0 ? 1 : -1;
    const bool xMajor = dx >= dy;
    const int64_t major = xMajor ? dx : dy;
    const int64_t minor = xMajor ? dy : dx;
    if (major == 0)
        return;

    int first = 0;
    int last = 0;
    if (xMajor)
        StepsOnSurface(x0, sx, static_cast<int>(major), Width, first, last);
    else
        StepsOnSurface(y0, sy, static_cast<int>(major), Height, first, last);

    for (int i = first; i <= last; ++i) {
        // From (0, 0) to (4, 2) major is 4 and minor 2, so steps 0 to 3 get the offsets 0, 1, 1,
        // 2. The 64-bit factors matter: 16-bit end points can lie 65535 apart, and twice the
        // product of two such distances does not fit in 32 bits.
        const int offset = static_cast<int>((2 * i * minor + major) / (2 * major));
        if (xMajor)
            Plot(x0 + sx * i, y0 + sy * offset);
        else
            Plot(x0 + sx * offset, y0 + sy * i);
    }
}

void Canvas::Plot(int x, int y) {
    if (x < 0 || y < 0 || x >= Width || y >= Height)
        return;
    ++Drawn;
    // Only an opaque colour may replace the word; a translucent one has to be blended, which is
    // left to the painter.
    if (Bits != nullptr && qAlpha(PenPixel) == 255) {
        reinterpret_cast<QRgb*>(Bits + y * Stride)[x] = PenPixel;
        return;
    }
    Batch[Batched++] = QPoint(x, y);
    if (Batched == BatchSize)
        Flush();
}

void Canvas::Flush() {
    if (Batched > 0 && Painter.isActive())
        Painter.drawPoints(Batch, Batched);
    // Emptied even when the painter is inactive, so the index into Batch stays below BatchSize.
    Batched = 0;
}

void Canvas::SetPixel(int16_t x, int16_t y, QColor color) {
    if (!Painter.isActive() || x < 0 || y < 0 || x >= Width || y >= Height)
        return;
    ++Drawn;
    if (Bits != nullptr && color.alpha() == 255) {
        reinterpret_cast<QRgb*>(Bits + y * Stride)[x] = color.rgba();
        return;
    }
    Flush();
    Painter.setPen(SolidPen(color));
    Painter.drawPoint(x, y);
    Painter.setPen(Pen);
}

void Canvas::FillRect(int16_t left, int16_t top, int16_t right, int16_t bottom, QColor color) {
    if (!Painter.isActive() || right <= left || bottom <= top)
        return;
    Flush();
    // A QRect made from two points includes both of them, hence the -1: right 3 and bottom 2 from
    // (0, 0) fill columns 0 to 2 and rows 0 to 1.
    Painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), color);
}

void Canvas::DrawText(int16_t left, int16_t top, const QString& text) {
    if (!Painter.isActive())
        return;
    Flush();
    Painter.setPen(SolidPen(Qt::black));
    // The painter places text by its baseline, so the ascent is added to turn the top edge into
    // one.
    Painter.drawText(QPoint(left, top + Painter.fontMetrics().ascent()), text);
    Painter.setPen(Pen);
}

QFontMetrics Canvas::Metrics() const {
    // Without an active painter the same font is measured directly, so text sizes can be asked of
    // an empty canvas too.
    return Painter.isActive() ? Painter.fontMetrics() : QFontMetrics(PictureFont());
}

int Canvas::TextWidth(const QString& text) const {
    return Metrics().horizontalAdvance(text);
}

int Canvas::TextHeight() const {
    return Metrics().height();
}

} // namespace zorv
