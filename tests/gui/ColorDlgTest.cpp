/*
 * Checks the dialog that edits a model's number of colors and the steps between color changes. The
 * fields start from the model; OK checks both and then stores both, while Cancel and the window
 * manager's close store nothing. Refusals are read from the recorded message boxes, accepted
 * values from the model. Tests that need the dialog's result run it with Execute, which returns
 * only when the dialog ends, so their edits are queued on a zero timer beforehand.
 */
#include "views/ColorDlg.h"

#include "ViewsTestSupport.h"
#include "WindowSystem.h"
#include "platform/RecordingDialogs.h"

#include <QLineEdit>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv {
namespace {

class ColorDlgTest : public testing::Test {
protected:
    ColorDlgTest() : Model(test::MakeModel({"X"})) {}

    std::unique_ptr<FormulaSystem> Model;
    // Takes the place of real message boxes while the fixture lives, so that a refused OK records
    // its message and does not wait for a user.
    RecordingDialogs Boxes;
};

TEST_F(ColorDlgTest, ShowsTheModelsSettings) {
    ColorDlg fresh(nullptr, *Model);
    fresh.show();
    EXPECT_EQ(fresh.windowTitle(), "Setup colors");
    EXPECT_EQ(fresh.ControlText(ColorDlg::IdColorCount), "1");
    EXPECT_EQ(fresh.ControlText(ColorDlg::IdStepInterval), "0");

    // Both values differ from the defaults 1 and 0, so a dialog that ignored the model would be
    // noticed.
    Model->ColorCount = 5;
    Model->ColorStepInterval = 1000;
    ColorDlg dialog(nullptr, *Model);
    dialog.show();
    EXPECT_EQ(dialog.ControlText(ColorDlg::IdColorCount), "5");
    EXPECT_EQ(dialog.ControlText(ColorDlg::IdStepInterval), "1000");
}

TEST_F(ColorDlgTest, OkChecksTheCountFirstAndPointsAtTheWrongField) {
    struct Case {
        const char* Count;
        const char* Interval;
        const char* Message;
        int Focus;
    };
    // The counts 0 and 8 lie just outside the range of 1 to 7. In the row with "2.5" and "-1" both
    // fields are wrong, and only the count may be reported.
    const Case cases[] = {
        {"0", "5", "Illegal number of colors: must be from 1 to 7", ColorDlg::IdColorCount},
        {"8", "5", "Illegal number of colors: must be from 1 to 7", ColorDlg::IdColorCount},
        {"", "5", "Illegal number of colors: must be from 1 to 7", ColorDlg::IdColorCount},
        {"2.5", "-1", "Illegal number of colors: must be from 1 to 7", ColorDlg::IdColorCount},
        {"3", "-1", "Number of steps to change color should be non-negative integer number",
         ColorDlg::IdStepInterval},
        {"3", "", "Number of steps to change color should be non-negative integer number",
         ColorDlg::IdStepInterval},
    };
    for (const Case& c : cases) {
        // Drops the boxes of the case before, so that the size of 1 below counts this case alone.
        Boxes.Clear();
        ColorDlg dialog(nullptr, *Model);
        dialog.show();
        dialog.SetControlText(ColorDlg::IdColorCount, c.Count);
        dialog.SetControlText(ColorDlg::IdStepInterval, c.Interval);
        dialog.Command(IdOk);
        ASSERT_EQ(Boxes.Messages.size(), 1u) << c.Count << " / " << c.Interval;
        const MessageBoxRequest& box = Boxes.Messages.front();
        EXPECT_EQ(box.Text, c.Message);
        EXPECT_EQ(box.Icon, BoxIcon::Exclamation);
        EXPECT_EQ(box.Buttons, BoxButtons::Ok);
        EXPECT_FALSE(box.Caption.has_value());
        EXPECT_EQ(box.Owner, &dialog);
        // focusWidget gives the child chosen for focus inside the dialog, even if the window
        // system has not made the dialog active.
        EXPECT_EQ(dialog.focusWidget(), dialog.Edit(c.Focus));
        EXPECT_TRUE(dialog.isVisible()); // the dialog stays open
        EXPECT_EQ(Model->ColorCount, 1); // and nothing is stored
        EXPECT_EQ(Model->ColorStepInterval, 0);
    }
}

TEST_F(ColorDlgTest, AfterTheCountIsCorrectedOkShowsTheStepsMessage) {
    ColorDlg dialog(nullptr, *Model);
    dialog.show();
    dialog.SetControlText(ColorDlg::IdColorCount, "9");
    dialog.SetControlText(ColorDlg::IdStepInterval, "x");
    dialog.Command(IdOk);
    // The first OK stopped at the count and said nothing of "x". With the count now good, the
    // second OK gets as far as the interval.
    dialog.SetControlText(ColorDlg::IdColorCount, "4");
    dialog.Command(IdOk);
    EXPECT_EQ(
        Boxes.MessageTexts(),
        QStringList({"Illegal number of colors: must be from 1 to 7",
                     "Number of steps to change color should be non-negative integer number"}));
    // The valid 4 is not stored either: both fields must pass before the model changes.
    EXPECT_EQ(Model->ColorCount, 1);
}

TEST_F(ColorDlgTest, OkStoresBothSettingsAndClosesAModalRun) {
    struct Case {
        const char* Count;
        const char* Interval;
        int Colors;
        int32_t Steps;
    };
    // Spaces and a tab around a number are accepted, and so are the limits: 7 colors and an
    // interval of 0.
    const Case cases[] = {{" 3 ", " 10\t", 3, 10}, {"7", "0", 7, 0}, {"2", "300", 2, 300}};
    for (const Case& c : cases) {
        ColorDlg dialog(nullptr, *Model);
        // Runs inside Execute's event loop. The dialog is the timer's context, so the call is
        // dropped should the dialog be gone first.
        QTimer::singleShot(0, &dialog, [&] {
            dialog.SetControlText(ColorDlg::IdColorCount, c.Count);
            dialog.SetControlText(ColorDlg::IdStepInterval, c.Interval);
            dialog.Command(IdOk);
        });
        EXPECT_EQ(dialog.Execute(), IdOk);
        EXPECT_EQ(Model->ColorCount, c.Colors);
        EXPECT_EQ(Model->ColorStepInterval, c.Steps);
    }
    EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(ColorDlgTest, CancelAfterEditingChangesNothing) {
    Model->ColorCount = 2;
    Model->ColorStepInterval = 5;
    ColorDlg dialog(nullptr, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        dialog.SetControlText(ColorDlg::IdColorCount, "6");
        // OK would refuse this text; Cancel must not check it, so no box may appear.
        dialog.SetControlText(ColorDlg::IdStepInterval, "abc");
        dialog.Command(IdCancel);
    });
    EXPECT_EQ(dialog.Execute(), IdCancel);
    EXPECT_EQ(Model->ColorCount, 2);
    EXPECT_EQ(Model->ColorStepInterval, 5);
    EXPECT_TRUE(Boxes.Messages.empty());
}

// The window manager draws a close box although the dialog asks for none; its close is Cancel.
TEST_F(ColorDlgTest, TheWindowManagersCloseIsCancel) {
    Model->ColorCount = 2;
    ColorDlg dialog(nullptr, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        // A count that OK would accept, so that a close wrongly taken for OK would show in the
        // model.
        dialog.SetControlText(ColorDlg::IdColorCount, "6");
        test::CloseByWindowManager(dialog);
        // Ends the modal run if the close had no effect. Execute then returns -1 and the test
        // fails, where it would otherwise hang.
        if (dialog.isVisible())
            dialog.EndDialog(-1); // the close did nothing
    });
    EXPECT_EQ(dialog.Execute(), IdCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(Model->ColorCount, 2);
    EXPECT_TRUE(Boxes.Messages.empty());
}

} // namespace
} // namespace zorv
