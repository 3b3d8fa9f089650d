/*
 * Exercises the window layer from the caller's side: a widget receiving messages, a dialog
 * recorder with queued answers, and a timer. SendMessage runs the widget's HandleMessage before it
 * returns and passes back the result set there, so each check can follow its send directly. The
 * dialog checks depend on scope, since a RecordingDialogs is the installed one only while it
 * lives.
 */
#include "platform/WindowObject.h"
#include "platform/RecordingDialogs.h"
#include "platform/WindowTimer.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

class Listener : public WindowWidget<QWidget> {
public:
    bool CanClose() override { return MayClose; }
    bool HandleMessage(int message, quintptr wParam, qintptr lParam, qintptr& result) override {
        // Returning false marks the message as not handled and leaves result alone; the sender
        // then gets 0, as with UM_UPDATE below.
        if (message != UM_CLEAR)
            return false;
        // The sum shows in one number that both parameters arrived: 2 and 3 give 5.
        Cleared += static_cast<int>(wParam + lParam);
        result = 1;
        return true;
    }
    bool MayClose = true;
    int Cleared = 0;
};

TEST(WindowObjectTest, MessagesArriveAtOnceAndCloseIsAsked) {
    Listener window;
    EXPECT_EQ(SendMessage(&window, UM_CLEAR, 2, 3), 1);
    EXPECT_EQ(window.Cleared, 5);
    EXPECT_EQ(SendMessage(&window, UM_UPDATE), 0); // not acted on
    EXPECT_EQ(SendMessage(nullptr, UM_UPDATE), 0);

    window.show();
    window.MayClose = false;
    EXPECT_FALSE(window.close());
    EXPECT_TRUE(window.isVisible());
    window.MayClose = true;
    EXPECT_TRUE(window.close());
}

TEST(RecordingDialogsTest, RecordsEveryRequestAndAnswersFromItsQueues) {
    EXPECT_EQ(InstalledDialogs(), nullptr);
    {
        RecordingDialogs dialogs;
        EXPECT_EQ(&Dialogs(), &dialogs);
        // Only one answer is queued. The second question finds the queue empty and gets Yes, and
        // the plain box gets Ok.
        dialogs.Answers = {BoxAnswer::No};
        EXPECT_EQ(
            ShowMessageBox(nullptr, "Go on?", BoxIcon::Question, BoxButtons::YesNo, "ATTENTION"),
            BoxAnswer::No);
        EXPECT_EQ(ShowMessageBox(nullptr, "Again?", BoxIcon::Question, BoxButtons::YesNo),
                  BoxAnswer::Yes);
        EXPECT_EQ(ShowMessageBox(nullptr, "Done", BoxIcon::None), BoxAnswer::Ok);
        EXPECT_EQ(dialogs.MessageTexts(), (QStringList{"Go on?", "Again?", "Done"}));
        EXPECT_EQ(dialogs.Messages[0].Caption, QString("ATTENTION"));
        EXPECT_EQ(dialogs.Messages[1].Caption, std::nullopt);
        EXPECT_EQ(dialogs.Messages[2].Icon, BoxIcon::None);

        // The third request below finds this queue empty and gets nullopt too, but is still
        // recorded.
        dialogs.Files = {QString("/tmp/a.frm"), std::nullopt};
        OpenFileRequest request;
        request.Title = "Specify the file with formulas";
        EXPECT_EQ(Dialogs().ChooseOpenFile(request), QString("/tmp/a.frm"));
        EXPECT_EQ(Dialogs().ChooseOpenFile(request), std::nullopt);
        EXPECT_EQ(Dialogs().ChooseOpenFile(request), std::nullopt);
        ASSERT_EQ(dialogs.FileRequests.size(), 3u);
        EXPECT_EQ(dialogs.FileRequests[0].Title, "Specify the file with formulas");
    }
    EXPECT_EQ(InstalledDialogs(), nullptr);
}

TEST(WindowTimerTest, StartsWithItsIdAndStops) {
    int ticks = 0;
    WindowTimer timer([&] { ++ticks; });
    EXPECT_EQ(timer.Id(), 0);
    ASSERT_TRUE(timer.Start(100, 500));
    EXPECT_EQ(timer.Id(), 100);
    EXPECT_EQ(timer.Interval(), 500);
    timer.Stop();
    EXPECT_EQ(timer.Id(), 0);
    EXPECT_EQ(ticks, 0);
}

} // namespace
} // namespace zorv
