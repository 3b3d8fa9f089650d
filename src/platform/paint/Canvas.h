#pragma once
// The drawing helper: a painter over an image or a window with the drawing rules of the
// program's pictures. Pens are solid and 1 pixel wide, nothing is antialiased, a line goes
// from the current position up to, not including, its end point, and text is placed by its
// top-left corner. Coordinates are signed 16-bit numbers; whatever falls outside the surface
// is dropped, and a line costs no more than the part of it that lies on the surface. On a
// 32-bit image, opaque lines and pixels go straight into its rows and no painter is begun
// unless something else is drawn, so that a few lines cost only their pixels.

#include <QColor>
#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPen>
#include <QRect>
#include <QString>

#include <cstdint>

class QPaintDevice;

namespace zorv {

// A solid cosmetic pen, 1 pixel wide.
QPen SolidPen(QColor color);

// The font of picture texts: DejaVu Sans Mono at 12 pixels, drawn without antialiasing, so
// pictures come out the same pixel for pixel on every machine that has the font.
QFont PictureFont();

// How a canvas draws: lines as the pixels of the rules above, or as shapes (a line, a square
// for a pixel), for a device that keeps shapes such as an SVG document.
enum class CanvasDrawing { Pixels, Shapes };

class Canvas {
public:
    // Draws on device (an image, or a widget inside its paint event). A device with no
    // pixels gives a canvas on which every drawing does nothing.
    explicit Canvas(QPaintDevice& device, CanvasDrawing drawing = CanvasDrawing::Pixels);
    ~Canvas();
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    // Makes pen the current pen and gives back the one it replaces.
    QPen SelectPen(const QPen& pen);
    const QPen& CurrentPen() const { return Pen; }

    void MoveTo(int16_t x, int16_t y);
    // Draws with the current pen from the current position to (x, y), leaving out (x, y)
    // itself, which becomes the current position.
    void LineTo(int16_t x, int16_t y);
    void SetPixel(int16_t x, int16_t y, QColor color);
    // Fills the rectangle from (left, top) up to, not including, (right, bottom).
    void FillRect(int16_t left, int16_t top, int16_t right, int16_t bottom, QColor color);

    // The image with its top-left corner at (left, top).
    void DrawImage(int16_t left, int16_t top, const QImage& image);

    // Text in the picture font and the text colour (black), with no background.
    void DrawText(int16_t left, int16_t top, const QString& text);
    int TextWidth(const QString& text) const;
    int TextHeight() const;

    // Pixels drawn by lines and set-pixel since the canvas was made (those on the surface).
    int64_t PixelsDrawn() const { return Drawn; }
    // A rectangle of the surface that holds every pixel drawn so far (empty when none was).
    QRect ChangedArea() const;

private:
    bool BeginPainter();
    void Touch(int left, int top, int right, int bottom);
    void DrawLinePixels(int x0, int y0, int x1, int y1);
    void DrawOpaqueSteps(int x0, int y0, int sx, int sy, bool xMajor, int64_t major, int64_t minor,
                         int first, int last);
    void Plot(int x, int y);
    void Flush();
    QFontMetrics Metrics() const;

    QPaintDevice* Device = nullptr; // none when the device has no pixels
    bool Shapes = false;
    QPainter Painter;
    int Width = 0;
    int Height = 0;
    QPen Pen;
    // On a 32-bit image the line pixels go straight into its rows; elsewhere to the painter.
    uchar* Bits = nullptr;
    qsizetype Stride = 0;
    QRgb PenPixel = 0;
    int CurrentX = 0;
    int CurrentY = 0;
    int64_t Drawn = 0;
    // The changed area, inclusive; empty while ChangedRight < ChangedLeft.
    int ChangedLeft = 0;
    int ChangedTop = 0;
    int ChangedRight = -1;
    int ChangedBottom = -1;

    // Line pixels wait here so that the painter gets them in batches.
    static constexpr int BatchSize = 256;
    QPoint Batch[BatchSize];
    int Batched = 0;
};

} // namespace zorv
