#pragma once
// For the views' tests: the frame kit's test frame, hand-made models and window pictures.

#include "../picture/PictureTestSupport.h"
#include "TestFrame.h"

#include <QImage>
#include <QWidget>

namespace zorv::test {

// What the window shows now, painted afresh.
inline QImage Screen(QWidget& window) {
    return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
}

} // namespace zorv::test
