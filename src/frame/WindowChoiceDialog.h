#pragma once
// "More windows…" of the window list: a dialog that lists every child window of the client
// area by its title, in the order they were made; OK (or a double click) activates the one
// chosen, restored when it is an icon.

#include "platform/TemplateDialog.h"

class QMdiArea;

namespace zorv {

class WindowChoiceDialog : public TemplateDialog {
    Q_OBJECT

public:
    static constexpr int IdWindows = 101;

    WindowChoiceDialog(QWidget* parent, QMdiArea& client);

protected:
    void SetupWindow() override;
    void Ok() override;

private:
    QMdiArea& Client;
};

} // namespace zorv
