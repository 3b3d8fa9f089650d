#pragma once
// A dialog built from its template: the controls stand where the template puts them (dialog
// units of the dialog's font), are found by id, and every push button reports its id as a
// command to HandleCommand. Esc gives the cancel command (id 2) and Enter presses the default
// button. The may-close query (CanClose) is asked by OK and by a user close.
//
// Modal:    MyDialog dialog(parent); dialog.Execute();       // the id that ended it
// Modeless: auto* dialog = new MyDialog(parent); dialog->ShowModeless(); // deleted when closed
//
// A dialog with a parent enters the child window list of the frame above it, so the frame's
// broadcasts reach it.
//
// The frame offers a title bar only, with a close box when the template has a system menu. A
// window manager that draws the boxes anyway (openbox keeps minimise and close on every titled
// window) gets no further: a minimise or maximise it does is undone, and without a system menu
// its close gives the cancel command, as Esc does.

#include "platform/DialogTemplate.h"
#include "platform/WindowObject.h"

#include <QDialog>

#include <map>

class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace zorv {

inline constexpr int IdOk = 1;
inline constexpr int IdCancel = 2;

class TemplateDialog : public QDialog, public WindowObject {
    Q_OBJECT

public:
    TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent);

    // Runs the dialog modally; the result is the id of the command that ended it.
    int Execute();
    // Shows the dialog without blocking; it is destroyed when it closes.
    void ShowModeless();

    const QString& TemplateName() const { return Name; }
    const DialogUnits& Units() const { return DialogUnitsOfFont; }

    // The control with that id, or nullptr.
    QWidget* Control(int id) const;
    QLabel* Label(int id) const;
    QPushButton* Button(int id) const;
    QLineEdit* Edit(int id) const;
    QListWidget* ListBox(int id) const;
    QString ControlText(int id) const;
    void SetControlText(int id, const QString& text);
    void EnableControl(int id, bool enabled);

    // A command as a button or key gives it: HandleCommand(id).
    void Command(int id);
    // Closes the dialog the way a user close does: asks CanClose, then ends it with IdCancel
    // (modal) or destroys it (modeless). False when the dialog refused.
    bool CloseWindow();
    // Ends the dialog without asking: a modal run returns result, a modeless dialog goes.
    void EndDialog(int result);

protected:
    // Once, after the controls exist and before the dialog is first shown.
    virtual void SetupWindow() {}
    // The commands of the buttons and keys; the default sends IdOk to Ok and IdCancel to Cancel.
    virtual void HandleCommand(int id);
    // Where the dialog appears, once, before it is set up: the template's place, relative to
    // the owner's client area.
    virtual void PlaceOverOwner();
    // Asks CanClose, then ends the dialog with IdOk.
    virtual void Ok();
    // Ends the dialog with IdCancel without asking.
    virtual void Cancel();

    bool event(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void BuildControls(const std::vector<ControlTemplate>& controls);
    QWidget* MakeControl(const ControlTemplate& control);
    void EnsureSetUp();
    bool FrameCloseAsCancel(QEvent* event);
    void UndoStateWithoutABox();

    QString Name;
    QRect Place;
    DialogUnits DialogUnitsOfFont;
    std::map<int, QWidget*> Controls;
    bool SystemMenu;
    bool SetUp = false;
    bool Closing = false;
};

} // namespace zorv
