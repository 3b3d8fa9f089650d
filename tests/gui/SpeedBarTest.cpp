/*
 * Sends mouse events straight to the speed bar's buttons and checks what follows: hover popups,
 * status line text, commands carried out and button pictures. The fixture shows a TestFrame, and
 * RestOn plays the whole hover: it moves the cursor, sends the move that starts the timer, then
 * calls the timer handler itself, so the tests need no real waiting. A popup lives in the button's
 * Hint and goes with its Captured flag, and the tests read both after each step. Clicks end up in
 * the frame's Commands list, unless the frame kit handles the command itself.
 */
#include "TestFrame.h"

#include "frame/MessageWindow.h"
#include "frame/SpeedButton.h"
#include "platform/RecordingDialogs.h"
#include "platform/Resources.h"

#include <QCoreApplication>
#include <QCursor>
#include <QImage>
#include <QKeyEvent>
#include <QMouseEvent>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// The position is in the target's own coordinates and may lie outside it, which is how the tests
// play a captured mouse. sendEvent delivers before it returns, so a result can be checked on the
// next line.
void SendMouse(QWidget* target, QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton,
               Qt::MouseButtons held = Qt::NoButton) {
    QMouseEvent event(type, at, target->mapToGlobal(at), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &event);
}

void Click(QWidget* target) {
    const QPoint middle = target->rect().center();
    // Qt reports the held buttons as they are after the event: the press already includes the left
    // button, the release no longer does.
    SendMouse(target, QEvent::MouseButtonPress, middle, Qt::LeftButton, Qt::LeftButton);
    SendMouse(target, QEvent::MouseButtonRelease, middle, Qt::LeftButton, Qt::NoButton);
}

class SpeedBarTest : public testing::Test {
protected:
    SpeedBarTest() {
        // The frame has to be visible, because a child such as a popup reports isVisible() only
        // when its parents are shown too.
        frame.resize(640, 400);
        frame.show();
    }

    SpeedButton* Button(int id) const { return frame.SpeedBar->Button(id); }

    // The mouse comes to rest on the button and the hover timer fires.
    void RestOn(SpeedButton* button) {
        // Both the real cursor and the event are needed: the event starts the timer, but the timer
        // handler goes by where the cursor is at that moment.
        QCursor::setPos(button->mapToGlobal(button->rect().center()));
        SendMouse(button, QEvent::MouseMove, button->rect().center());
        // A failed ASSERT leaves only this helper, not the test that called it, so callers that
        // need the popup check Hint themselves.
        ASSERT_EQ(button->HoverTimer, HintButton::HoverTimerId);
        button->HoverTimerFired();
    }

    // Declared before the frame, so it is in place before the frame is built and outlives it.
    RecordingDialogs dialogs;
    TestFrame frame;
};

TEST_F(SpeedBarTest, ThirteenButtonsStandInTheirPlaces) {
    // Neighbours stand 21 pixels apart, a 20-pixel button and one pixel between; a gap adds 5
    // more. So 2 + 21 + 5 = 28 after the first gap, then 49 and 70, and 70 + 26 = 96 after the
    // second.
    const int lefts[] = {2, 28, 49, 70, 96, 117, 138, 159, 185, 206, 227, 248, 274};
    ASSERT_EQ(frame.SpeedBar->ButtonCount, 13);
    EXPECT_EQ(frame.SpeedBar->BarHeight, 26);
    for (int i = 0; i < 13; ++i) {
        const SpeedButton* button = frame.SpeedBar->Buttons[static_cast<std::size_t>(i)];
        // Inside the bar's one-pixel border, as in its client area.
        EXPECT_EQ(button->geometry(), QRect(1 + lefts[i], 1 + 2, 20, 20)) << i;
        EXPECT_EQ(button->BitmapWidth, 20);
        EXPECT_EQ(button->BitmapHeight, 20);
    }
    EXPECT_EQ(Button(1012)->HintText, "Load formulas");
}

TEST(SpeedBarMissingBitmapTest, AButtonWhoseBitmapDoesNotLoadIsLeftOut) {
    TestFrame frame({{301, "BtnHelp", "Help"},
                     {1012, "NoSuchBitmap", "Load formulas"},
                     {1013, "Btn2", "Load initial values"}});
    // The row that fails takes up no room: the next button moves into the second place, at border
    // 1 + margin 2 + one step of 21 = 24.
    EXPECT_EQ(frame.SpeedBar->ButtonCount, 2);
    EXPECT_EQ(frame.SpeedBar->Button(1012), nullptr);
    EXPECT_EQ(frame.SpeedBar->Button(1013)->x(), 1 + 2 + 21);
}

TEST_F(SpeedBarTest, RestingOnAButtonShowsItsHintBelowIt) {
    SpeedButton* button = Button(1041);
    RestOn(button);
    ASSERT_NE(button->Hint, nullptr);
    EXPECT_TRUE(button->Captured);
    EXPECT_EQ(button->HoverTimer, 0);
    EXPECT_EQ(button->Hint->Text, "Create window with graphics");
    const QWidget* client = frame.centralWidget();
    // The popup is a child of the client area, not of the button, so the expected point goes
    // through screen coordinates. It is 15 pixels under the button's height of 20.
    const QPoint below = client->mapFromGlobal(button->mapToGlobal(QPoint(0, 20 + 15)));
    EXPECT_EQ(button->Hint->pos(), below);
    EXPECT_EQ(button->Hint->parentWidget(), client);
    EXPECT_TRUE(button->Hint->isVisible());

    // The first move outside closes it; resting again shows it again.
    SendMouse(button, QEvent::MouseMove, QPoint(21, 5));
    // The test for inside includes the width itself, so for a 20-pixel button x = 20 is still in
    // and 21 is the first column out.
    EXPECT_EQ(button->Hint, nullptr);
    EXPECT_FALSE(button->Captured);
    RestOn(button);
    EXPECT_NE(button->Hint, nullptr);
    // A point on the right edge still counts as inside.
    SendMouse(button, QEvent::MouseMove, QPoint(20, 5));
    EXPECT_NE(button->Hint, nullptr);
}

TEST_F(SpeedBarTest, NoHintWhenTheCursorHasLeftBeforeTheTimerFires) {
    SpeedButton* button = Button(1012);
    SendMouse(button, QEvent::MouseMove, QPoint(5, 5));
    // The last event still says the mouse is inside; only the real cursor has gone. The handler
    // must believe the cursor, and clear the timer although it shows nothing.
    QCursor::setPos(frame.mapToGlobal(QPoint(300, 300)));
    button->HoverTimerFired();
    EXPECT_EQ(button->Hint, nullptr);
    EXPECT_EQ(button->HoverTimer, 0);
}

TEST_F(SpeedBarTest, AMoveWithAButtonHeldStopsTheTimer) {
    SpeedButton* button = Button(1012);
    SendMouse(button, QEvent::MouseMove, QPoint(5, 5));
    EXPECT_EQ(button->HoverTimer, HintButton::HoverTimerId);
    // A move carries no changed button, so the held set is the only sign that the right button is
    // down.
    SendMouse(button, QEvent::MouseMove, QPoint(6, 5), Qt::NoButton, Qt::RightButton);
    EXPECT_EQ(button->HoverTimer, 0);
}

TEST_F(SpeedBarTest, PressingShowsTheMenuHintAndReleasingTheBanner) {
    SpeedButton* button = Button(1012);
    RestOn(button);
    SendMouse(button, QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton, Qt::LeftButton);
    EXPECT_EQ(frame.StatusText(), "Load RHS vector from the file");
    EXPECT_EQ(button->Hint, nullptr); // the press closes the popup
    EXPECT_TRUE(button->isDown());
    // Released away from the button: no command, but the banner all the same.
    SendMouse(button, QEvent::MouseButtonRelease, QPoint(60, 60), Qt::LeftButton, Qt::NoButton);
    // The release at (60, 60) still reaches the button, as it would with the mouse captured by the
    // press, and the status line must not be left on the hint.
    EXPECT_EQ(frame.StatusText(), Banner);
    EXPECT_TRUE(frame.Commands.empty());

    // TestFrame has no text of its own for this command, so what appears comes from FrameWindow's
    // hints, which are asked first.
    SendMouse(Button(CM_NEXTWINDOW), QEvent::MouseButtonPress, QPoint(5, 5), Qt::LeftButton,
              Qt::LeftButton);
    EXPECT_EQ(frame.StatusText(), "Следующее окно");
}

TEST_F(SpeedBarTest, AClickRunsTheMenusCommandEvenInHelpMode) {
    Click(Button(1037));
    EXPECT_EQ(frame.Commands, std::vector<int>{1037});

    frame.HelpMode = true;
    Click(Button(1012));
    EXPECT_EQ(frame.Commands, (std::vector<int>{1037, 1012}));
    // A click on the bar in help mode neither opens a message nor is swallowed; the command is
    // recorded like the one before.
    EXPECT_TRUE(dialogs.Messages.empty());
    EXPECT_TRUE(frame.HelpMode); // only a menu command ends it

    frame.HelpMode = false;
    // TestFrame does not record CM_EXIT but passes it on to FrameWindow, which closes the frame.
    Click(Button(CM_EXIT));
    EXPECT_FALSE(frame.isVisible()); // like "&Quit" of the menu
}

TEST_F(SpeedBarTest, AMenuCommandClosesTheHints) {
    SpeedButton* button = Button(301);
    RestOn(button);
    ASSERT_NE(button->Hint, nullptr);
    // The command comes from the menu and not from the button, so the frame has to find the open
    // popup and release the button's capture.
    frame.MenuAction(1037)->trigger();
    EXPECT_EQ(button->Hint, nullptr);
    EXPECT_FALSE(button->Captured);
}

// Every popup joins the frame's list of child windows; the list must not keep a place for
// each one that has gone, or it grows with every hint and every broadcast walks them all.
TEST_F(SpeedBarTest, PopupsThatHaveGoneLeaveNoPlaceInTheChildList) {
    SpeedButton* button = Button(1012);
    const std::size_t before = frame.ChildListSize();
    // Fifty rounds make a leak of one place per popup stand out clearly against the single spare
    // place allowed below.
    for (int i = 0; i < 50; ++i) {
        RestOn(button);
        ASSERT_NE(button->Hint, nullptr);
        button->HideHint();
        // The popup is deleted later, not at once, and no event loop runs here, so the pending
        // deletion is carried out by hand in each round.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    EXPECT_LE(frame.ChildListSize(), before + 1);
    EXPECT_EQ(frame.ChildWindows().size(), 2u); // the status line and the speed bar
}

TEST_F(SpeedBarTest, APressedButtonShowsItsPictureShiftedByOnePixel) {
    SpeedButton* button = Button(1042);
    const QImage bitmap = LoadBitmapResource("BtnColors").toImage();
    const QImage released = button->grab().toImage();
    button->setDown(true);
    const QImage pressed = button->grab().toImage();
    button->setDown(false);
    int differences = 0;
    for (int y = 0; y < 20; ++y)
        for (int x = 0; x < 20; ++x) {
            EXPECT_EQ(released.pixel(x, y), bitmap.pixel(x, y)) << x << "," << y;
            // The shifted picture is compared up to column and row 18 only; the last column and
            // row of the pressed button are left unchecked.
            if (x < 18 && y < 18) {
                EXPECT_EQ(pressed.pixel(x + 1, y + 1), bitmap.pixel(x, y)) << x << "," << y;
            }
            // The comparison adds 0 or 1. The count proves that pressing changed something, which
            // the pixel checks alone would not show for a picture of one colour.
            differences += pressed.pixel(x, y) != released.pixel(x, y);
        }
    EXPECT_GT(differences, 0);
}

} // namespace
} // namespace zorv::test
