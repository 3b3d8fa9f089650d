/*
 * Encodes an image as PNG into a memory buffer and returns a copy.
 */
#include "platform/paint/PngBytes.h"

#include <QBuffer>
#include <QByteArray>

namespace zorv {

std::optional<std::string> PngBytes(const QImage& picture) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (picture.isNull() || !buffer.open(QIODevice::WriteOnly) || !picture.save(&buffer, "PNG"))
        return std::nullopt;
    // The size is passed because PNG data contains zero bytes, which would end a plain C-string
    // copy.
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

} // namespace zorv
