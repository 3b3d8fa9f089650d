#include "platform/QtMessageBox.h"

#include <QApplication>
#include <QDialog>
#include <QKeyEvent>
#include <QMainWindow>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(QtMessageBox, AnEmptyCaptionIsABlankTitleAndNoCaptionTheProgramsName) {
    const struct {
        std::optional<QString> Caption;
        QString Title;
    } cases[] = {
        {std::nullopt, "Zorv"},
        {QString(), " "},
        {QString("Calculations are finished"), "Calculations are finished"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(BoxWindowTitle(c.Caption), c.Title);
        const auto box =
            MakeMessageBox({nullptr, "Text", c.Caption, BoxIcon::None, BoxButtons::Ok});
        EXPECT_EQ(box->windowTitle(), c.Title);
    }
}

// A box stands centred over the main window, whether its owner is the main window, a
// dialog over it, or a window not yet shown.
TEST(QtMessageBox, StandsCentredOverTheMainWindowAlsoForAHiddenOwner) {
    QMainWindow main;
    main.setGeometry(300, 200, 700, 500);
    main.show();
    QDialog hidden(&main); // a dialog still being set up
    QWidget* owners[] = {&main, &hidden, nullptr};
    for (QWidget* owner : owners) {
        const auto box = MakeMessageBox({owner, "A message long enough to have a width",
                                         std::nullopt, BoxIcon::Exclamation, BoxButtons::Ok});
        box->show();
        const QPoint offset = box->frameGeometry().center() - main.frameGeometry().center();
        EXPECT_LE(std::abs(offset.x()), 2) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 2) << offset.y();
        box->hide();
    }
}

// Esc as a user presses it: at the focused button, passed on to the box.
void PressEscape(QMessageBox& box) {
    QWidget* target = box.focusWidget() != nullptr ? box.focusWidget() : &box;
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(target, &escape);
}

TEST(QtMessageBox, OnlyAButtonAnswersAYesNoBoxWhileEscClosesAnOkBox) {
    const auto question =
        MakeMessageBox({nullptr, "Undefined", QString(), BoxIcon::Question, BoxButtons::YesNo});
    question->show();
    PressEscape(*question);
    EXPECT_TRUE(question->isVisible());
    EXPECT_EQ(question->clickedButton(), nullptr);
    // The window system's close button: the question stays until a button answers it.
    EXPECT_FALSE(question->close());
    EXPECT_TRUE(question->isVisible());
    question->button(QMessageBox::No)->click();
    EXPECT_FALSE(question->isVisible());
    EXPECT_EQ(question->result(), QMessageBox::No);

    const auto note =
        MakeMessageBox({nullptr, "Note", std::nullopt, BoxIcon::Information, BoxButtons::Ok});
    note->show();
    PressEscape(*note);
    EXPECT_FALSE(note->isVisible());
}

// Window managers that draw a minimise box on it took the whole program down with the box.
TEST(QtMessageBox, ABoxOffersNoMinimiseAndAMinimiseIsUndone) {
    QWidget owner;
    owner.show();
    const auto box =
        MakeMessageBox({&owner, "Note", std::nullopt, BoxIcon::Information, BoxButtons::Ok});
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_FALSE(box->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
    EXPECT_TRUE(box->windowFlags().testFlag(Qt::WindowCloseButtonHint));
    box->show();
    owner.showMinimized();
    box->showMinimized();
    EXPECT_FALSE(box->isMinimized());
    EXPECT_FALSE(owner.isMinimized());
    EXPECT_TRUE(box->isVisible());
}

} // namespace
} // namespace zorv
