/*
 * Turns a dialog template into a window of fixed size with real Qt controls, and routes its
 * buttons, keys and closes through one set of commands. The constructor makes the controls and
 * enters them by id in a map that the lookups use. Placement and SetupWindow wait until the dialog
 * is about to be shown, and run once. Button clicks and Esc go through Command to HandleCommand,
 * which by default leads to Ok or Cancel and on to EndDialog. A close event asks CanClose itself,
 * unless EndDialog has set Closing.
 */
#include "platform/TemplateDialog.h"

#include "platform/Resources.h"
#include "platform/WindowStateGuard.h"

#include <QApplication>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QPushButton>

namespace zorv {

namespace {

QLabel* MakeLabel(QWidget* parent, const ControlTemplate& control, Qt::Alignment alignment) {
    auto* label = new QLabel(control.Text, parent);
    label->setAlignment(alignment | Qt::AlignTop);
    label->setWordWrap(true);
    // Plain text, so a template text with angle brackets is shown as written and not taken for
    // markup.
    label->setTextFormat(Qt::PlainText);
    if (HasStyle(control.Style, ControlStyle::Bordered)) {
        label->setFrameShape(QFrame::Box);
        label->setLineWidth(1);
    }
    return label;
}

QLabel* MakeIcon(QWidget* parent, const ControlTemplate& control) {
    auto* label = new QLabel(parent);
    const QIcon icon = LoadIconResource(control.Text);
    const QSize size(32, 32);
    if (!icon.isNull())
        label->setPixmap(icon.pixmap(size));
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Fixed even when no icon was found: BuildControls reads this size to work out how far the
    // dialog must grow.
    label->setFixedSize(size);
    return label;
}

QLineEdit* MakeEdit(QWidget* parent, const ControlTemplate& control) {
    auto* edit = new QLineEdit(control.Text, parent);
    edit->setFrame(HasStyle(control.Style, ControlStyle::Bordered));
    return edit;
}

QListWidget* MakeListBox(QWidget* parent, const ControlTemplate& control) {
    auto* list = new QListWidget(parent);
    list->setFrameShape(HasStyle(control.Style, ControlStyle::Bordered) ? QFrame::Box
                                                                        : QFrame::NoFrame);
    list->setVerticalScrollBarPolicy(HasStyle(control.Style, ControlStyle::VerticalScroll)
                                         ? Qt::ScrollBarAsNeeded
                                         : Qt::ScrollBarAlwaysOff);
    list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    return list;
}

} // namespace

TemplateDialog::TemplateDialog(const DialogTemplate& dialogTemplate, QWidget* parent)
    : QDialog(parent), Name(dialogTemplate.Name), Place(dialogTemplate.Place),
      DialogUnitsOfFont(font()), SystemMenu(dialogTemplate.SystemMenu) {
    setObjectName(Name);
    setWindowTitle(dialogTemplate.Caption);
    // CustomizeWindowHint drops Qt's default title bar buttons, so just the ones named here are
    // asked for.
    Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint;
    if (dialogTemplate.SystemMenu)
        flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
    setWindowFlags(flags);
    setFixedSize(DialogUnitsOfFont.X(Place.width()), DialogUnitsOfFont.Y(Place.height()));
    BuildControls(dialogTemplate.Controls);
    if (parent != nullptr)
        JoinParentWindow(this);
}

// An icon keeps its own size in pixels, which a small font's dialog units may not leave room
// for: the dialog grows to show it whole, with a margin of two units below and to its right.
void TemplateDialog::BuildControls(const std::vector<ControlTemplate>& controls) {
    // Starts from the template's size and can only grow. Labels, edits and the other kinds take
    // the template's rectangle as it is and never widen the dialog.
    QSize size = this->size();
    for (const ControlTemplate& control : controls) {
        QWidget* widget = MakeControl(control);
        const QRect place = DialogUnitsOfFont.ToPixels(control.Place);
        if (control.Kind == ControlKind::Icon) {
            widget->move(place.topLeft());
            // QRect::right() is the last pixel inside, hence the + 1 below: an icon at x = 10 and
            // 32 wide has right() = 41 and ends at 42, to which the margin is added.
            const QRect icon = widget->geometry();
            size = size.expandedTo(QSize(icon.right() + 1 + DialogUnitsOfFont.X(2),
                                         icon.bottom() + 1 + DialogUnitsOfFont.Y(2)));
        } else {
            widget->setGeometry(place);
        }
        widget->setEnabled(!HasStyle(control.Style, ControlStyle::Disabled));
        if (HasStyle(control.Style, ControlStyle::Hidden))
            widget->hide();
        // Controls with NoId can't be looked up later. When two controls share an id, emplace
        // keeps the first, and the lookups find that one.
        if (control.Id != NoId) {
            widget->setObjectName(QString::number(control.Id));
            Controls.emplace(control.Id, widget);
        }
    }
    if (size != this->size())
        setFixedSize(size);
}

QWidget* TemplateDialog::MakeControl(const ControlTemplate& control) {
    switch (control.Kind) {
    case ControlKind::Label:
        return MakeLabel(this, control, Qt::AlignLeft);
    case ControlKind::CentredLabel:
        return MakeLabel(this, control, Qt::AlignHCenter);
    case ControlKind::RightLabel:
        return MakeLabel(this, control, Qt::AlignRight);
    case ControlKind::PushButton:
    case ControlKind::DefaultPushButton: {
        auto* button = new QPushButton(control.Text, this);
        button->setDefault(control.Kind == ControlKind::DefaultPushButton);
        // Copied, because the click comes long after the template that control refers to may be
        // gone.
        const int id = control.Id;
        connect(button, &QPushButton::clicked, this, [this, id] { Command(id); });
        return button;
    }
    case ControlKind::Edit:
        return MakeEdit(this, control);
    case ControlKind::ListBox:
        return MakeListBox(this, control);
    case ControlKind::Icon:
        return MakeIcon(this, control);
    case ControlKind::GroupBox:
        return new QGroupBox(control.Text, this);
    }
    // For a kind outside the enumeration: the caller uses the result without a null test, so it
    // must get some widget.
    return new QWidget(this);
}

int TemplateDialog::Execute() {
    EnsureSetUp();
    return exec();
}

// Must be called on a dialog made with new, since closing deletes it.
void TemplateDialog::ShowModeless() {
    setAttribute(Qt::WA_DeleteOnClose);
    setModal(false);
    EnsureSetUp();
    show();
}

// Not done in the constructor, because PlaceOverOwner and SetupWindow are virtual and a derived
// class's overrides would not be reached from there.
void TemplateDialog::EnsureSetUp() {
    if (SetUp)
        return;
    // Set before the calls: if SetupWindow shows the dialog, showEvent comes back here and must
    // find nothing left to do.
    SetUp = true;
    PlaceOverOwner();
    SetupWindow();
}

// The template's place is relative to the owner's client area.
void TemplateDialog::PlaceOverOwner() {
    QWidget* owner = parentWidget();
    if (owner == nullptr)
        return;
    // In a main window the client area is the central widget, without the menu and tool bars
    // around it. Other owners count whole.
    if (auto* frame = qobject_cast<QMainWindow*>(owner); frame && frame->centralWidget())
        owner = frame->centralWidget();
    move(owner->mapToGlobal(QPoint(0, 0)) +
         QPoint(DialogUnitsOfFont.X(Place.x()), DialogUnitsOfFont.Y(Place.y())));
}

// The typed lookups below cast this result, so they give nullptr both for an unknown id and for a
// control of another type.
QWidget* TemplateDialog::Control(int id) const {
    const auto found = Controls.find(id);
    return found != Controls.end() ? found->second : nullptr;
}

QLabel* TemplateDialog::Label(int id) const {
    return qobject_cast<QLabel*>(Control(id));
}

QPushButton* TemplateDialog::Button(int id) const {
    return qobject_cast<QPushButton*>(Control(id));
}

QLineEdit* TemplateDialog::Edit(int id) const {
    return qobject_cast<QLineEdit*>(Control(id));
}

QListWidget* TemplateDialog::ListBox(int id) const {
    return qobject_cast<QListWidget*>(Control(id));
}

// An unknown id, or a control without a single text such as a list box, gives an empty string.
QString TemplateDialog::ControlText(int id) const {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        return label->text();
    if (auto* edit = qobject_cast<QLineEdit*>(control))
        return edit->text();
    if (auto* button = qobject_cast<QPushButton*>(control))
        return button->text();
    if (auto* group = qobject_cast<QGroupBox*>(control))
        return group->title();
    return {};
}

// An icon is a QLabel too: setting its text replaces the picture. Unknown ids and list boxes are
// passed over.
void TemplateDialog::SetControlText(int id, const QString& text) {
    QWidget* control = Control(id);
    if (auto* label = qobject_cast<QLabel*>(control))
        label->setText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(control))
        edit->setText(text);
    else if (auto* button = qobject_cast<QPushButton*>(control))
        button->setText(text);
    else if (auto* group = qobject_cast<QGroupBox*>(control))
        group->setTitle(text);
}

void TemplateDialog::EnableControl(int id, bool enabled) {
    if (QWidget* control = Control(id))
        control->setEnabled(enabled);
}

void TemplateDialog::Command(int id) {
    HandleCommand(id);
}

// Other ids do nothing here; a derived class that adds buttons handles their ids and passes the
// rest on.
void TemplateDialog::HandleCommand(int id) {
    if (id == IdOk)
        Ok();
    else if (id == IdCancel)
        Cancel();
}

void TemplateDialog::Ok() {
    if (CanClose())
        EndDialog(IdOk);
}

void TemplateDialog::Cancel() {
    EndDialog(IdCancel);
}

// Ending through EndDialog sets Closing, so a close event that follows does not put the CanClose
// question a second time.
bool TemplateDialog::CloseWindow() {
    if (!CanClose())
        return false;
    EndDialog(IdCancel);
    return true;
}

// Ends without asking again: the close event that hiding may bring is let through.
void TemplateDialog::EndDialog(int result) {
    Closing = true;
    done(result);
    Closing = false;
}

bool TemplateDialog::event(QEvent* event) {
    // The order matters: a window manager's close on a dialog without a system menu must become a
    // command before QDialog turns it into closeEvent. The first handler to return true ends the
    // chain.
    return FrameCloseAsCancel(event) || DispatchMessageEvent(event) || QDialog::event(event);
}

// Only a close from the window manager is spontaneous; the program's own closes pass. A
// dialog without a close box of its own gets one from some window managers anyway: its close
// does what Esc does, the cancel command, so it is never a box that does nothing.
bool TemplateDialog::FrameCloseAsCancel(QEvent* event) {
    if (event->type() != QEvent::Close || !event->spontaneous() || SystemMenu)
        return false;
    // Ignored so that Qt does not close the window itself; whether it ends is up to the cancel
    // command.
    event->ignore();
    Command(IdCancel);
    return true;
}

void TemplateDialog::changeEvent(QEvent* event) {
    QDialog::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        UndoStateWithoutABox();
}

// A window manager that minimises a dialog takes its owners down with it, and with no
// taskbar nothing would bring them back: the dialog is shown again, and its owners with it.
void TemplateDialog::UndoStateWithoutABox() {
    UndoRefusedWindowState(*this);
}

void TemplateDialog::closeEvent(QCloseEvent* event) {
    if (Closing) {
        event->accept();
        return;
    }
    if (!CanClose()) {
        event->ignore();
        return;
    }
    // QDialog::closeEvent, which would reject, is not called. The result is set here so that
    // Execute returns IdCancel (2) after a user close, the same as after the Cancel button.
    setResult(IdCancel);
    event->accept();
}

void TemplateDialog::keyPressEvent(QKeyEvent* event) {
    // QDialog would answer Esc with reject(), passing by HandleCommand and ending with 0 instead
    // of IdCancel. Other keys go on to it, among them Enter for the default button.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Command(IdCancel);
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TemplateDialog::showEvent(QShowEvent* event) {
    // Covers a dialog shown by a plain show(); after Execute or ShowModeless the setup is already
    // done.
    EnsureSetUp();
    QDialog::showEvent(event);
}

} // namespace zorv
