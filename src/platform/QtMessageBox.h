#pragma once
// The Qt message box for a request, made as the system the program was designed for makes
// its boxes: the caption as given (an empty one stays empty), and Esc, which has no button to
// stand for in a Yes/No box, does nothing there.

#include "platform/UserDialogs.h"

#include <QObject>

#include <memory>

class QMessageBox;

namespace zorv {

// The window title for a request's caption: none gives DefaultBoxCaption; an empty caption a
// single blank, since a window manager shows the program's name for an empty title.
QString BoxWindowTitle(const std::optional<QString>& caption);

// Swallows Esc on the object it filters.
class EscapeIgnorer : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request);

} // namespace zorv
