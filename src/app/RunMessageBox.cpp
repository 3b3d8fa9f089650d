/*
 * Turns a run message of the core into a message box request, with text and caption converted from
 * code page 1251, and returns the user's answer to the caller.
 */
#include "app/RunMessageBox.h"

#include "platform/Cp1251.h"

namespace zorv {

namespace {

BoxIcon ToBoxIcon(RunIcon icon) {
    switch (icon) {
    case RunIcon::Exclamation:
        return BoxIcon::Exclamation;
    case RunIcon::Stop:
        return BoxIcon::Stop;
    case RunIcon::Question:
        return BoxIcon::Question;
    // Leaves the switch for the final return, which also serves a value outside the enumerators.
    case RunIcon::None:
        break;
    }
    return BoxIcon::None;
}

} // namespace

MessageBoxRequest RunMessageRequest(QWidget* owner, const RunMessage& message, BoxButtons buttons) {
    MessageBoxRequest request;
    request.Owner = owner;
    request.Text = Cp1251ToUnicode(message.Text);
    // Without a caption of its own, the message leaves the request's default in place.
    if (message.Caption)
        request.Caption = Cp1251ToUnicode(*message.Caption);
    request.Icon = ToBoxIcon(message.Icon);
    request.Buttons = buttons;
    return request;
}

BoxAnswer ShowRunMessage(QWidget* owner, const RunMessage& message, BoxButtons buttons) {
    return Dialogs().ShowMessage(RunMessageRequest(owner, message, buttons));
}

} // namespace zorv
