/*
 * Tests the dialog that assigns a variable and a range to each axis of a graph and, on OK, opens a
 * plot window in the frame's MDI area. Choosing a variable fills in a proposed range, so tests
 * that type their own ranges do so after choosing. Input checks use a dialog that is only shown
 * and is driven directly. Tests of the outcome run it modally, with the user's actions queued on a
 * timer beforehand, and then look at the return value, the recorded message boxes and the MDI
 * area.
 */
#include "views/GraphParmsDlg.h"

#include "ViewsTestSupport.h"
#include "WindowSystem.h"
#include "platform/RecordingDialogs.h"
#include "views/PlotWindow.h"

#include <QLineEdit>
#include <QListWidget>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Messages are compared letter by letter, so the spelling here must stay the same as the dialog's.
const QString NotSpecified = "Value is not specified";
const QString NotANumber = "Not a number";
const QString BoundsOrder = "HIGN bound is less then LOW bound";

// Each test starts with a frame that is not shown, a model with variables X and Y, and a recorder
// for message boxes. Dialogs are given the model itself, so a test that replaces it must do so
// before making the dialog.
class GraphParmsDlgTest : public testing::Test {
protected:
    GraphParmsDlgTest() : Model(test::MakeModel({"X", "Y"})) {
        // Bounds on Y from 1.5 to 2; none on X.
        Model->Restrictions.resize(2);
        // Y is variable 2, because the step counts as 0 and X as 1. Its bounds sit in slot 1 of
        // the list, which starts at zero.
        Model->Restrictions[1] = Restriction{2, 1.5f, 2.0f, true, true};
        Model->RestrictionCount = 1;
    }

    // A dialog on the frame, set up as it is when shown.
    std::unique_ptr<GraphParmsDlg> Open() {
        // Only shown, not executed, so the call returns at once and the test can work the controls
        // without an event loop of the dialog's own. The caller owns the dialog.
        auto dialog = std::make_unique<GraphParmsDlg>(&Frame, *Model);
        dialog->show();
        return dialog;
    }

    // The button acts on the row selected in the list, so the row has to be set before the command
    // is sent.
    static void Choose(GraphParmsDlg& dialog, int row, int button) {
        dialog.ListBox(GraphParmsDlg::IdVariables)->setCurrentRow(row);
        dialog.Command(button);
    }

    // Call this after Choose, which overwrites both fields of its axis with the proposed range.
    static void SetRanges(GraphParmsDlg& dialog, const char* xFrom, const char* xTo,
                          const char* yFrom, const char* yTo) {
        dialog.SetControlText(GraphParmsDlg::IdHorizontalFrom, xFrom);
        dialog.SetControlText(GraphParmsDlg::IdHorizontalTo, xTo);
        dialog.SetControlText(GraphParmsDlg::IdVerticalFrom, yFrom);
        dialog.SetControlText(GraphParmsDlg::IdVerticalTo, yTo);
    }

    test::TestFrame Frame;
    // Held by pointer so that a test can put a different model in its place.
    std::unique_ptr<FormulaSystem> Model;
    RecordingDialogs Boxes;
};

TEST_F(GraphParmsDlgTest, TheListIsTheStepThenTheVariablesInIndexOrder) {
    // Zeta before Alpha shows that the list is not sorted by name. Entry 0 is the step, which is
    // listed under a fixed label and not as "T".
    Model->VarNames = {"T", "Zeta", "Alpha"};
    auto dialog = Open();
    QListWidget* list = dialog->ListBox(GraphParmsDlg::IdVariables);
    ASSERT_EQ(list->count(), 3);
    EXPECT_EQ(list->item(0)->text(), "t (Step)");
    EXPECT_EQ(list->item(1)->text(), "Zeta");
    EXPECT_EQ(list->item(2)->text(), "Alpha");
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(dialog->windowTitle(), "Select variables for axes");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalName), "none");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalName), "none");
    // Zero cannot stand for "not chosen", since it is the step, so -1 does.
    EXPECT_EQ(dialog->XVar, -1);
    EXPECT_EQ(dialog->YVar, -1);
}

TEST_F(GraphParmsDlgTest, ChoosingProposesRangesFromTheStepsAndTheBounds) {
    Model->StartStep = 5;
    auto dialog = Open();
    Choose(*dialog, 0, GraphParmsDlg::IdChooseHorizontal);
    EXPECT_EQ(dialog->XVar, 0);
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalName), "t (Step)");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalFrom), "5");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalTo), ""); // no step limit

    // The limit is set while the dialog is open, and choosing the same row again picks it up:
    // proposals are made from the model at the moment of choosing.
    Model->StepLimit = 100;
    Model->StepLimitSet = true;
    Choose(*dialog, 0, GraphParmsDlg::IdChooseHorizontal);
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalTo), "100");

    Choose(*dialog, 2, GraphParmsDlg::IdChooseVertical);
    EXPECT_EQ(dialog->YVar, 2);
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalName), "Y");
    // Bounds are written with six decimals and padded to ten characters, hence the two leading
    // blanks; step numbers are plain integers.
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalFrom), "  1.500000");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalTo), "  2.000000");
    // The start of a proposal is in view.
    EXPECT_EQ(dialog->Edit(GraphParmsDlg::IdVerticalFrom)->cursorPosition(), 0);
    EXPECT_EQ(dialog->Edit(GraphParmsDlg::IdVerticalTo)->cursorPosition(), 0);

    // Another choice for the same axis discards what was typed.
    dialog->SetControlText(GraphParmsDlg::IdVerticalFrom, "-7");
    // X has no bounds, so both fields become empty: the typed -7 and the upper bound left from Y
    // are gone.
    Choose(*dialog, 1, GraphParmsDlg::IdChooseVertical);
    EXPECT_EQ(dialog->YVar, 1);
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalName), "X");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalFrom), "");
    EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdVerticalTo), "");

    // Without a selection nothing happens.
    dialog->ListBox(GraphParmsDlg::IdVariables)->clearSelection();
    dialog->Command(GraphParmsDlg::IdChooseVertical);
    EXPECT_EQ(dialog->YVar, 1);
}

// Each case breaks one or more rules, and exactly one message must appear, the one for the rule
// checked first. The dialog stays open with its text untouched and no plot window is made.
TEST_F(GraphParmsDlgTest, OkChecksInOrderAndPutsTheFocusOnTheFaultyField) {
    struct Case {
        int XRow, YRow; // -1: not chosen
        const char *XFrom, *XTo, *YFrom, *YTo;
        QString Message;
        int Focus; // NoId: the focus stays where it was
    };
    // Missing variables come first, then the same variable twice, then the fields, then the order
    // of the bounds. Both lower fields are tested for being empty before the upper ones: with XTo
    // and YFrom empty, the focus goes to YFrom. Equal bounds are refused too, as with 5 and 5. The
    // last case differs only as text: 1.00000001 and 1.00000002 both become 1.0 in single
    // precision.
    const Case cases[] = {
        {-1, 1, "0", "1", "0", "1", "Horisontal axis variable is not specified", NoId},
        {1, -1, "0", "1", "0", "1", "Vertical axis variable is not specified", NoId},
        {0, 0, "0", "1", "0", "1", "The same variable is chosen for both axes", NoId},
        {0, 1, "0", "", "", "1", NotSpecified, GraphParmsDlg::IdVerticalFrom},
        {0, 1, "", "", "", "", NotSpecified, GraphParmsDlg::IdHorizontalFrom},
        {0, 1, "0", "", "1", "2", NotSpecified, GraphParmsDlg::IdHorizontalTo},
        {0, 1, "0", "1", "1", "", NotSpecified, GraphParmsDlg::IdVerticalTo},
        {0, 1, "2,5", "3", "0", "1", NotANumber, GraphParmsDlg::IdHorizontalFrom},
        {0, 1, "0", "1", "0", "one", NotANumber, GraphParmsDlg::IdVerticalTo},
        {0, 1, "5", "5", "0", "1", BoundsOrder, NoId},
        {0, 1, "0", "1", "2", "1", BoundsOrder, NoId},
        {0, 1, "1.00000001", "1.00000002", "0", "1", BoundsOrder, NoId},
    };
    for (const Case& c : cases) {
        // The recorder is shared by all cases, so it is emptied to let the count below refer to
        // this case alone.
        Boxes.Clear();
        auto dialog = Open();
        if (c.XRow >= 0)
            Choose(*dialog, c.XRow, GraphParmsDlg::IdChooseHorizontal);
        if (c.YRow >= 0)
            Choose(*dialog, c.YRow, GraphParmsDlg::IdChooseVertical);
        SetRanges(*dialog, c.XFrom, c.XTo, c.YFrom, c.YTo);
        // Gives the focus a known place, so that the cases with NoId can tell that it has not
        // moved.
        dialog->ListBox(GraphParmsDlg::IdVariables)->setFocus();
        dialog->Command(IdOk);
        ASSERT_EQ(Boxes.Messages.size(), 1u) << c.Message.toStdString();
        const MessageBoxRequest& box = Boxes.Messages.front();
        EXPECT_EQ(box.Text, c.Message);
        EXPECT_EQ(box.Icon, BoxIcon::Exclamation);
        EXPECT_FALSE(box.Caption.has_value());
        EXPECT_EQ(box.Owner, dialog.get());
        QWidget* focus = c.Focus == NoId ? dialog->ListBox(GraphParmsDlg::IdVariables)
                                         : dialog->Control(c.Focus);
        EXPECT_EQ(dialog->focusWidget(), focus) << c.Message.toStdString();
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->ControlText(GraphParmsDlg::IdHorizontalFrom), c.XFrom); // unchanged
        EXPECT_TRUE(Frame.MdiClient()->subWindowList().isEmpty());
    }
}

TEST_F(GraphParmsDlgTest, OkOpensThePlotWindowOnTheFrameWithTheRangesAsSingles) {
    GraphParmsDlg dialog(&Frame, *Model);
    // Execute() blocks until the dialog ends, so the actions are queued first and run inside its
    // event loop. Naming the dialog as context drops the call if the dialog is destroyed before it
    // fires.
    QTimer::singleShot(0, &dialog, [&] {
        Choose(dialog, 1, GraphParmsDlg::IdChooseHorizontal);
        Choose(dialog, 2, GraphParmsDlg::IdChooseVertical); // proposes 1.5 and 2
        // Blanks around a number are accepted, and so is an exponent: 0.1e2 is read as 10.
        dialog.SetControlText(GraphParmsDlg::IdHorizontalFrom, " 2.5 ");
        dialog.SetControlText(GraphParmsDlg::IdHorizontalTo, "0.1e2");
        dialog.Command(IdOk);
    });
    EXPECT_EQ(dialog.Execute(), IdOk);
    EXPECT_TRUE(Boxes.Messages.empty());
    ASSERT_EQ(Frame.MdiClient()->subWindowList().size(), 1);
    auto* window = qobject_cast<PlotWindow*>(Frame.MdiClient()->subWindowList().front()->widget());
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(window, dialog.OpenedWindow());
    // isVisible() would be false here because the frame itself is not shown; isHidden() tells only
    // whether this window was left hidden.
    EXPECT_FALSE(window->isHidden()); // shown, on a frame that is not
    EXPECT_EQ(window->windowTitle(), "Y/X");
    const PlotPicture& picture = window->Picture();
    EXPECT_EQ(picture.XVar, 1);
    EXPECT_EQ(picture.YVar, 2);
    EXPECT_EQ(picture.XFrom, 2.5f);
    EXPECT_EQ(picture.XTo, 10.0f);
    // The vertical range was not typed: the proposed texts, padding included, are read back as 1.5
    // and 2.
    EXPECT_EQ(picture.YFrom, 1.5f);
    EXPECT_EQ(picture.YTo, 2.0f);
}

// The picture takes the window's size at the first run: the window opens at a useful size.
TEST_F(GraphParmsDlgTest, ThePlotWindowOpensAtThreeQuartersOfTheClientArea) {
    // The MDI area has its real size only once the frame is shown and laid out, and the expected
    // window size is derived from that.
    Frame.show();
    GraphParmsDlg dialog(&Frame, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        Choose(dialog, 1, GraphParmsDlg::IdChooseHorizontal);
        Choose(dialog, 2, GraphParmsDlg::IdChooseVertical);
        dialog.SetControlText(GraphParmsDlg::IdHorizontalFrom, "0");
        dialog.SetControlText(GraphParmsDlg::IdHorizontalTo, "1");
        dialog.Command(IdOk);
    });
    ASSERT_EQ(dialog.Execute(), IdOk);
    ASSERT_NE(dialog.OpenedWindow(), nullptr);
    const QSize area = Frame.MdiClient()->viewport()->size();
    const QSize client = dialog.OpenedWindow()->size();
    const QSize child = Frame.MdiClient()->subWindowList().front()->size();
    // The three quarters apply to the MDI child with its border and title bar, not to the plot
    // window inside it.
    EXPECT_EQ(child, QSize(area.width() * 3 / 4, area.height() * 3 / 4));
    // Border and title bar vary with the style, so they are held only to upper limits instead of
    // exact sizes.
    const QSize decorations = child - client;
    EXPECT_GT(client.width(), 0);
    EXPECT_LT(decorations.width(), 20);
    EXPECT_LT(decorations.height(), 60);
    EXPECT_GT(area.width(), 400) << "the frame's own size, not a default one";
}

TEST_F(GraphParmsDlgTest, APlotAgainstTheStepIsTitledWithT) {
    // Replaced before the dialog is made, which keeps a reference to the model. One variable gives
    // two rows, the step and X.
    Model = test::MakeModel({"X"});
    GraphParmsDlg dialog(&Frame, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        ASSERT_EQ(dialog.ListBox(GraphParmsDlg::IdVariables)->count(), 2);
        Choose(dialog, 0, GraphParmsDlg::IdChooseHorizontal);
        Choose(dialog, 1, GraphParmsDlg::IdChooseVertical);
        SetRanges(dialog, "0", "100", "-1", "1");
        dialog.Command(IdOk);
    });
    EXPECT_EQ(dialog.Execute(), IdOk);
    ASSERT_NE(dialog.OpenedWindow(), nullptr);
    // The title puts the vertical variable first, and the step appears as "T", not under its label
    // in the list.
    EXPECT_EQ(dialog.OpenedWindow()->windowTitle(), "X/T");
}

TEST_F(GraphParmsDlgTest, CancelOpensNothing) {
    GraphParmsDlg dialog(&Frame, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        Choose(dialog, 0, GraphParmsDlg::IdChooseHorizontal);
        Choose(dialog, 1, GraphParmsDlg::IdChooseVertical);
        // Everything is filled in as OK would need it, so only the Cancel command can be the
        // reason that no plot window appears.
        SetRanges(dialog, "0", "1", "0", "1");
        dialog.Command(IdCancel);
    });
    EXPECT_EQ(dialog.Execute(), IdCancel);
    EXPECT_TRUE(Frame.MdiClient()->subWindowList().isEmpty());
    EXPECT_TRUE(Boxes.Messages.empty());
}

TEST_F(GraphParmsDlgTest, TheWindowManagersCloseIsCancel) {
    GraphParmsDlg dialog(&Frame, *Model);
    QTimer::singleShot(0, &dialog, [&] {
        Choose(dialog, 0, GraphParmsDlg::IdChooseHorizontal);
        Choose(dialog, 1, GraphParmsDlg::IdChooseVertical);
        SetRanges(dialog, "0", "1", "0", "1");
        test::CloseByWindowManager(dialog);
        // Without this a close that is ignored would leave Execute() waiting for good. Ending with
        // -1, which the test does not accept, turns the hang into a failure.
        if (dialog.isVisible())
            dialog.EndDialog(-1); // the close did nothing
    });
    EXPECT_EQ(dialog.Execute(), IdCancel);
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(Frame.MdiClient()->subWindowList().isEmpty());
    EXPECT_TRUE(Boxes.Messages.empty());
}

} // namespace
} // namespace zorv
