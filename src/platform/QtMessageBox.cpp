#include "platform/QtMessageBox.h"

#include "platform/CentredPlacement.h"
#include "platform/WindowStateGuard.h"

#include <QAbstractButton>
#include <QKeyEvent>
#include <QMessageBox>

namespace zorv {

namespace {

QMessageBox::Icon ToQtIcon(BoxIcon icon) {
    switch (icon) {
    case BoxIcon::Information:
        return QMessageBox::Information;
    case BoxIcon::Exclamation:
        return QMessageBox::Warning;
    case BoxIcon::Stop:
        return QMessageBox::Critical;
    case BoxIcon::Question:
        return QMessageBox::Question;
    case BoxIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// A box stands centred over the main window, also when its owner is hidden.
class CentredMessageBox : public QMessageBox {
public:
    CentredMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                      QWidget* owner)
        : QMessageBox(icon, title, text, buttons, owner), Owner(owner) {}

protected:
    // The box has its size here, and is not on the screen yet.
    void showEvent(QShowEvent* event) override {
        QMessageBox::showEvent(event);
        CentreOverMainWindow(*this, Owner);
    }

private:
    QWidget* Owner;
};

} // namespace

QString BoxWindowTitle(const std::optional<QString>& caption) {
    if (!caption)
        return DefaultBoxCaption;
    return caption->isEmpty() ? QStringLiteral(" ") : *caption;
}

AnswerRequired::AnswerRequired(QMessageBox* box) : QObject(box) {
    connect(box, &QMessageBox::buttonClicked, this, [this] { Answered = true; });
    box->installEventFilter(this);
}

bool AnswerRequired::eventFilter(QObject* watched, QEvent* event) {
    if ((event->type() == QEvent::KeyPress || event->type() == QEvent::ShortcutOverride) &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape)
        return true;
    if (event->type() == QEvent::Close && !Answered) {
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

std::unique_ptr<QMessageBox> MakeMessageBox(const MessageBoxRequest& request) {
    const bool yesNo = request.Buttons == BoxButtons::YesNo;
    std::unique_ptr<QMessageBox> box = std::make_unique<CentredMessageBox>(
        ToQtIcon(request.Icon), BoxWindowTitle(request.Caption), request.Text,
        yesNo ? QMessageBox::Yes | QMessageBox::No : QMessageBox::Ok, request.Owner);
    // A question must be answered: Esc or the close button would answer No and, in the
    // undefined-variable question, end the run by accident.
    if (yesNo)
        new AnswerRequired(box.get());
    // Nothing else of the program can be used until the box is answered: a box shown in the
    // middle of a run's step must not let a command change the model under it.
    box->setWindowModality(Qt::ApplicationModal);
    // A title and a close button only, as the boxes of the system the program was designed
    // for have; a window manager that still minimises the box gets it undone.
    box->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    box->installEventFilter(new WindowStateGuard(box.get()));
    return box;
}

} // namespace zorv
