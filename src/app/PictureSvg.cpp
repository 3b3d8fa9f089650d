/*
 * Lets a painting function draw into memory as an SVG document, or yields an empty string when
 * ZORV_HAS_SVG is not defined.
 */
#include "app/PictureSvg.h"

#include <QPainter>

#ifdef ZORV_HAS_SVG
#include <QBuffer>
#include <QByteArray>
#include <QSvgGenerator>
#endif

namespace zorv {

bool WindowSvgAvailable() {
#ifdef ZORV_HAS_SVG
    return true;
#else
    return false;
#endif
}

std::string WindowSvg(QSize size, const std::function<void(QPainter&)>& paint) {
#ifdef ZORV_HAS_SVG
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QSvgGenerator generator;
    generator.setOutputDevice(&buffer);
    generator.setSize(size);
    generator.setViewBox(QRect(QPoint(0, 0), size));
    {
        // The painter must be destroyed before bytes is read, since the generator finishes the
        // document when painting ends.
        QPainter painter(&generator);
        paint(painter);
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
#else
    (void)size;
    (void)paint;
    return {};
#endif
}

} // namespace zorv
