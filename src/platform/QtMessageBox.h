#pragma once
// The Qt message box for a request, made as the system the program was designed for makes
// its boxes: the caption as given (an empty one stays empty), and a Yes/No box that only its
// buttons answer (Esc and the window's close button do nothing there).

#include "platform/UserDialogs.h"

#include <QObject>

#include <memory>

class QMessageBox;

namespace zorv {

// The window title for a request's caption: none gives DefaultBoxCaption; an empty caption a
// single blank, since a window manager shows the program's name for an empty title.
QString BoxWindowTitle(const std::optional<QString>& caption);

// Keeps a Yes/No box open until one of its buttons is pressed: swallows Esc, and a close
// from the window system's close button, which would otherwise stand for No.
class AnswerRequired : public QObject {
public:
    explicit AnswerRequired(QMessageBox* box);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool Answered = false;
};

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request);

} // namespace zorv
