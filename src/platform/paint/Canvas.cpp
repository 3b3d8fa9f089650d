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

Canvas::Canvas(QPaintDevice& device, CanvasDrawing drawing)
    : Shapes(drawing == CanvasDrawing::Shapes), Pen(SolidPen(Qt::black)),
      PenPixel(Pen.color().rgba()) {
    if (device.width() <= 0 || device.height() <= 0)
        return;
    Device = &device;
    Width = device.width();
    Height = device.height();
    if (!Shapes && device.devType() == QInternal::Image) {
        auto& image = static_cast<QImage&>(device);
        if (HasOpaqueWords(image)) {
            Bits = image.bits(); // detached now; the painter, when begun, holds the same rows
            Stride = image.bytesPerLine();
            return;
        }
    }
    BeginPainter();
}

Canvas::~Canvas() {
    // Must come before the painter ends, because points still queued then would be dropped instead
    // of drawn.
    Flush();
    if (Painter.isActive())
        Painter.end();
}

// The painter is begun once, when something needs it; a device that refuses it takes no
// drawing from then on.
bool Canvas::BeginPainter() {
    if (Painter.isActive())
        return true;
    if (Device == nullptr)
        return false;
    // Should the image have been shared since, its rows are detached again now, so that the
    // painter and the rows' own writes go to the same pixels.
    if (Bits != nullptr)
        Bits = static_cast<QImage*>(Device)->bits();
    if (!Painter.begin(Device)) {
        Device = nullptr;
        Bits = nullptr;
        return false;
    }
    Painter.setRenderHint(QPainter::Antialiasing, false);
    Painter.setRenderHint(QPainter::TextAntialiasing, false);
    Painter.setBackgroundMode(Qt::TransparentMode);
    Painter.setBrush(Qt::NoBrush);
    Painter.setFont(PictureFont());
    Painter.setPen(Pen);
    return true;
}

void Canvas::Touch(int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, Width - 1);
    bottom = std::min(bottom, Height - 1);
    if (right < left || bottom < top)
        return;
    if (ChangedRight < ChangedLeft) {
        ChangedLeft = left;
        ChangedTop = top;
        ChangedRight = right;
        ChangedBottom = bottom;
        return;
    }
    ChangedLeft = std::min(ChangedLeft, left);
    ChangedTop = std::min(ChangedTop, top);
    ChangedRight = std::max(ChangedRight, right);
    ChangedBottom = std::max(ChangedBottom, bottom);
}

QRect Canvas::ChangedArea() const {
    if (ChangedRight < ChangedLeft)
        return {};
    return QRect(QPoint(ChangedLeft, ChangedTop), QPoint(ChangedRight, ChangedBottom));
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
    if (Shapes && (x != CurrentX || y != CurrentY) && BeginPainter()) {
        ++Drawn;
        Touch(std::min<int>(x, CurrentX), std::min<int>(y, CurrentY), std::max<int>(x, CurrentX),
              std::max<int>(y, CurrentY));
        Painter.drawLine(CurrentX, CurrentY, x, y);
    } else if (!Shapes && Device != nullptr) {
        DrawLinePixels(CurrentX, CurrentY, x, y);
    }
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

    if (first > last)
        return;
    // The steps' minor offsets grow with i, so the first and last step bound the line.
    const auto minorAt = [&](int i) {
        return static_cast<int>((2 * i * minor + major) / (2 * major));
    };
    if (xMajor)
        Touch(std::min(x0 + sx * first, x0 + sx * last),
              std::min(y0 + sy * minorAt(first), y0 + sy * minorAt(last)),
              std::max(x0 + sx * first, x0 + sx * last),
              std::max(y0 + sy * minorAt(first), y0 + sy * minorAt(last)));
    else
        Touch(std::min(x0 + sx * minorAt(first), x0 + sx * minorAt(last)),
              std::min(y0 + sy * first, y0 + sy * last),
              std::max(x0 + sx * minorAt(first), x0 + sx * minorAt(last)),
              std::max(y0 + sy * first, y0 + sy * last));
    if (Bits != nullptr && qAlpha(PenPixel) == 255) {
        DrawOpaqueSteps(x0, y0, sx, sy, xMajor, major, minor, first, last);
        return;
    }
    for (int i = first; i <= last; ++i) {
        const int offset = static_cast<int>((2 * i * minor + major) / (2 * major));
        if (xMajor)
            Plot(x0 + sx * i, y0 + sy * offset);
        else
            Plot(x0 + sx * offset, y0 + sy * i);
    }
}

// The same steps straight into the image's rows. The minor offset
// (2 i minor + major) div (2 major) is carried from step to step as quotient and remainder:
// each step adds 2 minor <= 2 major to the dividend, so the quotient grows by at most one.
void Canvas::DrawOpaqueSteps(int x0, int y0, int sx, int sy, bool xMajor, int64_t major,
                             int64_t minor, int first, int last) {
    const int64_t divisor = 2 * major;
    const int64_t increment = 2 * minor;
    const int64_t dividend = 2 * int64_t{first} * minor + major;
    int offset = static_cast<int>(dividend / divisor);
    int64_t remainder = dividend % divisor;
    // Along the major axis every step lies on the surface; across it the line may leave it.
    // The pixel's place in the rows moves by one pixel or one row per step.
    const qsizetype row = Stride / static_cast<qsizetype>(sizeof(QRgb));
    const qsizetype majorStep = xMajor ? sx : sy * row;
    const qsizetype minorStep = xMajor ? sy * row : sx;
    const int minorSign = xMajor ? sy : sx;
    const int minorSize = xMajor ? Height : Width;
    int across = (xMajor ? y0 : x0) + minorSign * offset;
    const int along = (xMajor ? x0 : y0) + (xMajor ? sx : sy) * first;
    qsizetype place = xMajor ? qsizetype{across} * row + along : qsizetype{along} * row + across;
    auto* pixels = reinterpret_cast<QRgb*>(Bits);
    const QRgb pixel = PenPixel;
    int64_t drawn = 0;
    for (int i = first; i <= last; ++i) {
        if (across >= 0 && across < minorSize) {
            pixels[place] = pixel;
            ++drawn;
        }
        place += majorStep;
        remainder += increment;
        if (remainder >= divisor) {
            remainder -= divisor;
            place += minorStep;
            across += minorSign;
        }
    }
    Drawn += drawn;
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
    if (Batched > 0 && BeginPainter())
        Painter.drawPoints(Batch, Batched);
    Batched = 0;
}

void Canvas::SetPixel(int16_t x, int16_t y, QColor color) {
    if (Device == nullptr || x < 0 || y < 0 || x >= Width || y >= Height)
        return;
    ++Drawn;
    Touch(x, y, x, y);
    if (Bits != nullptr && color.alpha() == 255) {
        reinterpret_cast<QRgb*>(Bits + y * Stride)[x] = color.rgba();
        return;
    }
    Flush();
    if (!BeginPainter())
        return;
    if (Shapes) {
        Painter.fillRect(QRect(x, y, 1, 1), color);
        return;
    }
    Painter.setPen(SolidPen(color));
    Painter.drawPoint(x, y);
    Painter.setPen(Pen);
}

void Canvas::DrawImage(int16_t left, int16_t top, const QImage& image) {
    Flush();
    if (image.isNull() || !BeginPainter())
        return;
    Touch(left, top, left + image.width() - 1, top + image.height() - 1);
    Painter.drawImage(QPoint(left, top), image);
}

void Canvas::FillRect(int16_t left, int16_t top, int16_t right, int16_t bottom, QColor color) {
    if (right <= left || bottom <= top)
        return;
    Flush();
    if (!BeginPainter())
        return;
    Touch(left, top, right - 1, bottom - 1);
    Painter.fillRect(QRect(QPoint(left, top), QPoint(right - 1, bottom - 1)), color);
}

void Canvas::DrawText(int16_t left, int16_t top, const QString& text) {
    Flush();
    if (!BeginPainter())
        return;
    // Glyphs may reach beyond the text's box: the whole surface counts as changed.
    Touch(0, 0, Width - 1, Height - 1);
    Painter.setPen(SolidPen(Qt::black));
    Painter.drawText(QPoint(left, top + Painter.fontMetrics().ascent()), text);
    Painter.setPen(Pen);
}

// Texts are measured as they are drawn: by the painter's metrics on the device.
QFontMetrics Canvas::Metrics() const {
    if (const_cast<Canvas*>(this)->BeginPainter())
        return Painter.fontMetrics();
    return QFontMetrics(PictureFont());
}

int Canvas::TextWidth(const QString& text) const {
    return Metrics().horizontalAdvance(text);
}

int Canvas::TextHeight() const {
    return Metrics().height();
}

} // namespace zorv
