#pragma once
// Where boxes and the run dialog appear: centred over the program's main window, whatever
// window owns them. Qt would centre a box over a visible owner only, and put one whose owner
// is hidden (a dialog still being set up) at the edge of the screen.

#include <QMargins>
#include <QRect>

class QWidget;

namespace zorv {

// The main window above owner (owner itself, one of its parents, or the parent of the dialog
// it lies in), or else the application's visible main window; nullptr when there is none.
QWidget* MainWindowOf(QWidget* owner);

// Moves window so that its centre is the centre of over's frame, both in screen coordinates.
void CentreOver(QWidget& window, const QWidget& over);

// CentreOver the main window of owner, when there is one.
void CentreOverMainWindow(QWidget& window, QWidget* owner);

// The client rectangle of a window with this frame around it, made no larger than area holds
// and moved as little as needed to lie in it with its frame.
QRect KeptWithin(const QRect& client, const QMargins& frame, const QRect& area);

// KeptWithin the available part of the window's screen; a window not yet shown is taken to get
// the frame of the main window, or a title bar of 30 pixels and borders of 4, and one never
// placed is only made smaller, its place left to the window manager.
void KeepOnScreen(QWidget& window);

} // namespace zorv
