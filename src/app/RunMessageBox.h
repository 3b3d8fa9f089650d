#pragma once
// The run's messages (texts of the core) shown in message boxes.

#include "model/RunController.h"
#include "platform/UserDialogs.h"

namespace zorv {

MessageBoxRequest RunMessageRequest(QWidget* owner, const RunMessage& message,
                                    BoxButtons buttons = BoxButtons::Ok);
BoxAnswer ShowRunMessage(QWidget* owner, const RunMessage& message,
                         BoxButtons buttons = BoxButtons::Ok);

} // namespace zorv
