#pragma once
// A picture as the bytes of a PNG file, made in memory so that the file can be written whole.

#include <QImage>

#include <optional>
#include <string>

namespace zorv {

// Nothing when the picture is null or cannot be encoded.
std::optional<std::string> PngBytes(const QImage& picture);

} // namespace zorv
