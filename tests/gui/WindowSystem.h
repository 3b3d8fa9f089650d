#pragma once
// Events as the window system delivers them, not as the program sends them: a close from the
// window manager's close box is spontaneous, and keys go through the window's shortcuts.

#include <QWidget>
#include <QWindow>
#include <qpa/qwindowsysteminterface.h>

#include <gtest/gtest.h>

namespace zorv::test {

// The window manager's close box (which some window managers draw whatever a window asks).
inline void CloseByWindowManager(QWidget& window) {
    ASSERT_NE(window.windowHandle(), nullptr);
    QWindowSystemInterface::handleCloseEvent<QWindowSystemInterface::SynchronousDelivery>(
        window.windowHandle());
}

} // namespace zorv::test
