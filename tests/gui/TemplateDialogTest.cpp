/*
 * Builds dialogs from templates in memory and checks their layout, commands, closing and window
 * flags. SampleDialog stands between the tests and TemplateDialog: it notes the commands,
 * messages, close queries and set-ups that reach it, and MayClose decides its answer to a close.
 * Buttons and keys arrive as command ids in HandleCommand, where the base class acts on them; OK
 * asks CanClose before it ends the dialog, cancel does not. Deletion of a modeless dialog is
 * deferred, so a test has to run it itself.
 */
#include "platform/TemplateDialog.h"

#include <QApplication>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Places are in dialog units, not pixels. OK starts disabled, so a test that presses it must
// enable it first, and the group box starts at y = -2, which brings a negative coordinate into
// play.
const DialogTemplate SampleDlg{
    "SampleDlg",
    "Sample",
    {18, 47, 142, 54},
    true,
    {{101, ControlKind::CentredLabel, "0", {6, 21, 128, 14}},
     {IdOk, ControlKind::DefaultPushButton, "OK", {11, 40, 38, 10}, ControlStyle::Disabled},
     {IdCancel, ControlKind::PushButton, "Break", {84, 40, 42, 10}},
     {102, ControlKind::Edit, "", {6, 5, 60, 12}, ControlStyle::Bordered},
     {103,
      ControlKind::ListBox,
      "",
      {70, 5, 60, 30},
      ControlStyle::Bordered | ControlStyle::VerticalScroll},
     {NoId, ControlKind::GroupBox, "", {4, -2, 138, 44}}}};

class SampleDialog : public TemplateDialog {
public:
    explicit SampleDialog(QWidget* parent = nullptr) : TemplateDialog(SampleDlg, parent) {}
    bool CanClose() override {
        ++CloseQueries;
        return MayClose;
    }
    // Returning true marks the message as handled; the 7 then travels back as the return value of
    // SendMessage.
    bool HandleMessage(int message, quintptr, qintptr, qintptr& result) override {
        Received.push_back(message);
        result = 7;
        return true;
    }
    void HandleCommand(int id) override {
        Commands.push_back(id);
        // The base class must still see the command after it is noted, or OK and cancel would no
        // longer end the dialog.
        TemplateDialog::HandleCommand(id);
    }
    void SetupWindow() override { ++SetUps; }

    bool MayClose = true;
    int CloseQueries = 0;
    int SetUps = 0;
    std::vector<int> Commands;
    std::vector<int> Received;
};

TEST(DialogUnitsTest, FollowTheFontLikeWindowsDoes) {
    const QFont font = QApplication::font();
    const DialogUnits units(font);
    const QFontMetrics metrics(font);
    const int letters = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    // The average width of the 52 letters, rounded to the nearest: for a sum of 390 that is 390 /
    // 26 = 15 and (15 + 1) / 2 = 8, where the exact average is 7.5.
    EXPECT_EQ(units.BaseWidth(), (letters / 26 + 1) / 2);
    EXPECT_EQ(units.BaseHeight(), metrics.height());
    // x * base / 4 and y * base / 8, rounded to the nearest, halves away from zero.
    EXPECT_EQ(units.X(4), units.BaseWidth());
    EXPECT_EQ(units.Y(8), units.BaseHeight());
    // Doubling and adding 4 before dividing by 8 rounds x * base / 4 in whole numbers: with a base
    // of 7, 994 / 4 = 248.5 becomes 1992 / 8 = 249.
    EXPECT_EQ(units.X(142), (142 * units.BaseWidth() * 2 + 4) / 8);
    // The sign is taken out first because integer division cuts towards zero. With a height of 14,
    // 28 / 8 = 3.5 rounds to 4 and gives -4.
    EXPECT_EQ(units.Y(-2), -((2 * units.BaseHeight() + 4) / 8));
}

TEST(TemplateDialogTest, ControlsStandWhereTheTemplatePutsThem) {
    SampleDialog dialog;
    const DialogUnits& units = dialog.Units();
    EXPECT_EQ(dialog.size(), QSize(units.X(142), units.Y(54)));
    EXPECT_EQ(dialog.windowTitle(), "Sample");
    EXPECT_EQ(dialog.TemplateName(), "SampleDlg");
    for (const ControlTemplate& control : SampleDlg.Controls) {
        // Controls that share NoId cannot be looked up by id, so the group box is left out.
        if (control.Id == NoId)
            continue;
        ASSERT_NE(dialog.Control(control.Id), nullptr) << control.Id;
        EXPECT_EQ(dialog.Control(control.Id)->geometry(), units.ToPixels(control.Place))
            << control.Id;
    }
    EXPECT_EQ(dialog.Control(999), nullptr);
    // The typed lookups return null when the id exists but belongs to another kind of control, as
    // the check of Edit(101) shows.
    ASSERT_NE(dialog.Label(101), nullptr);
    EXPECT_EQ(dialog.Label(101)->alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    ASSERT_NE(dialog.Button(IdOk), nullptr);
    EXPECT_TRUE(dialog.Button(IdOk)->isDefault());
    EXPECT_FALSE(dialog.Button(IdOk)->isEnabled());
    EXPECT_FALSE(dialog.Button(IdCancel)->isDefault());
    EXPECT_NE(dialog.Edit(102), nullptr);
    EXPECT_NE(dialog.ListBox(103), nullptr);
    EXPECT_EQ(dialog.Edit(101), nullptr); // a label is no edit

    dialog.SetControlText(101, "step 10");
    EXPECT_EQ(dialog.ControlText(101), "step 10");
    EXPECT_EQ(dialog.ControlText(IdCancel), "Break");
    dialog.EnableControl(IdOk, true);
    EXPECT_TRUE(dialog.Button(IdOk)->isEnabled());
}

TEST(TemplateDialogTest, ButtonsAndKeysGiveCommandsById) {
    SampleDialog dialog;
    dialog.ShowModeless();
    QPointer<SampleDialog> alive(&dialog);
    // The refusal keeps the dialog open after OK, so the same dialog can take the cancel commands
    // that follow.
    dialog.MayClose = false;
    dialog.EnableControl(IdOk, true);

    // Enter presses the default button, which works only because OK was enabled just before.
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    EXPECT_EQ(dialog.Commands, std::vector<int>{IdOk});
    EXPECT_EQ(dialog.CloseQueries, 1); // OK asks first; the refusal keeps the dialog
    EXPECT_TRUE(dialog.isVisible());

    dialog.Button(IdCancel)->click();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.Commands, (std::vector<int>{IdOk, IdCancel, IdCancel}));
    dialog.setAttribute(Qt::WA_DeleteOnClose, false); // the dialog lives on the stack here
}

TEST(TemplateDialogTest, ModalRunReturnsTheCommandThatEndedIt) {
    SampleDialog dialog;
    dialog.EnableControl(IdOk, true);
    // Execute blocks until the dialog ends, so the click is queued beforehand and runs once the
    // dialog's own event loop turns.
    QTimer::singleShot(0, &dialog, [&] { dialog.Button(IdOk)->click(); });
    EXPECT_EQ(dialog.Execute(), IdOk);
    EXPECT_EQ(dialog.CloseQueries, 1);
    EXPECT_EQ(dialog.SetUps, 1);

    // The same dialog runs a second time: a command given from code ends it like a click, and the
    // window is not set up again.
    QTimer::singleShot(0, &dialog, [&] { dialog.Command(IdCancel); });
    EXPECT_EQ(dialog.Execute(), IdCancel);
    EXPECT_EQ(dialog.CloseQueries, 1); // cancel does not ask
    EXPECT_EQ(dialog.SetUps, 1);
}

TEST(TemplateDialogTest, AUserCloseAsksAndAModelessDialogGoesAway) {
    // Made with new because a modeless dialog deletes itself once it has closed; the QPointer
    // turns null when that happens.
    auto* dialog = new SampleDialog;
    QPointer<SampleDialog> alive(dialog);
    dialog->ShowModeless();
    EXPECT_EQ(dialog->SetUps, 1);
    dialog->MayClose = false;
    // Qt's close() and the program's CloseWindow() both put the question, which makes two queries,
    // and both report the refusal.
    EXPECT_FALSE(dialog->close());
    EXPECT_FALSE(dialog->CloseWindow());
    EXPECT_EQ(dialog->CloseQueries, 2);
    dialog->MayClose = true;
    EXPECT_TRUE(dialog->CloseWindow());
    EXPECT_EQ(dialog->CloseQueries, 3);
    // Closing only posts the deletion; without this the dialog would still exist at the next
    // check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(alive.isNull());
}

TEST(TemplateDialogTest, TakesWindowMessagesAndJoinsItsFramesList) {
    // The dialog finds its list through its parent, so the parent has to be both a widget and a
    // ChildWindowHost. It is declared before the dialog and therefore outlives it.
    struct Host : QWidget, ChildWindowHost {
        void AddChildWindow(QWidget* child) override { Children.push_back(child); }
        std::vector<QWidget*> Children;
    } host;
    SampleDialog dialog(&host);
    EXPECT_EQ(host.Children, std::vector<QWidget*>{&dialog});
    EXPECT_EQ(SendMessage(&dialog, UM_UPDATE), 7);
    EXPECT_EQ(dialog.Received, std::vector<int>{UM_UPDATE});
}

// A window manager shows the buttons the flags ask for: a close box only with a system menu,
// never a minimise or maximise box.
TEST(TemplateDialogTest, OnlyADialogWithASystemMenuHasACloseBox) {
    for (const bool systemMenu : {true, false}) {
        DialogTemplate dialogTemplate = SampleDlg;
        dialogTemplate.SystemMenu = systemMenu;
        TemplateDialog dialog(dialogTemplate, nullptr);
        const Qt::WindowFlags flags = dialog.windowFlags();
        EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Dialog);
        // This flag switches off the default title bar hints, so the window manager is asked only
        // for those named explicitly.
        EXPECT_TRUE(flags.testFlag(Qt::CustomizeWindowHint));
        EXPECT_TRUE(flags.testFlag(Qt::WindowTitleHint));
        EXPECT_EQ(flags.testFlag(Qt::WindowCloseButtonHint), systemMenu);
        EXPECT_EQ(flags.testFlag(Qt::WindowSystemMenuHint), systemMenu);
        EXPECT_FALSE(flags.testFlag(Qt::WindowMinimizeButtonHint));
        EXPECT_FALSE(flags.testFlag(Qt::WindowMaximizeButtonHint));
    }
}

// Some window managers draw every box whatever the flags ask; what they do through them is
// undone: a minimised dialog comes back with its owner, a maximised one returns to its size.
// The program's own close passes with or without a system menu.
TEST(TemplateDialogTest, UndoesWhatAWindowManagerDoesThroughBoxesItHasNot) {
    for (const bool systemMenu : {true, false}) {
        DialogTemplate dialogTemplate = SampleDlg;
        dialogTemplate.SystemMenu = systemMenu;
        QWidget owner;
        owner.show();
        TemplateDialog dialog(dialogTemplate, &owner);
        dialog.ShowModeless();
        const QSize size = dialog.size();

        // The owner is minimised first, so the test can tell that restoring the dialog brings the
        // owner back as well.
        owner.setWindowState(Qt::WindowMinimized);
        dialog.setWindowState(Qt::WindowMinimized);
        EXPECT_EQ(dialog.windowState(), Qt::WindowNoState);
        EXPECT_EQ(owner.windowState(), Qt::WindowNoState);
        dialog.setWindowState(Qt::WindowMaximized);
        EXPECT_EQ(dialog.windowState(), Qt::WindowNoState);
        EXPECT_EQ(dialog.size(), size);

        // The dialog is a local variable here; with the attribute still set, close() would have Qt
        // delete it.
        dialog.setAttribute(Qt::WA_DeleteOnClose, false);
        EXPECT_TRUE(dialog.close());
        EXPECT_FALSE(dialog.isVisible());
    }
}

} // namespace
} // namespace zorv
