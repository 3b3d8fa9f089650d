// The commands that open a model without destroying before they know what comes: Open
// model with the files of its name, a cancelled dialog, the models opened last, the folder
// remembered, the files of the command line and files dropped on the main window.

#include "WorkbenchTestSupport.h"
#include "app/UserSettings.h"
#include "platform/AppSettings.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"

#include <QDir>
#include <QDropEvent>
#include <QMenu>
#include <QMimeData>
#include <QUrl>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Each test starts with nothing remembered.
class OpenModel : public testing::Test {
protected:
    // Recent models and the remembered folder outlive the window that stored them. Clearing before
    // a test shuts out what others left; clearing after it leaves nothing for those that follow.
    void SetUp() override { AppSettings().clear(); }
    void TearDown() override { AppSettings().clear(); }
};

// Needs a model in force and a name it knows, as both pointers are dereferenced unchecked. Tests
// in doubt assert the model first.
float Value(AppFixture& app, const char* name) {
    return ValueOf(*app.Window->Model, *FindValueTarget(*app.Window->Model, name));
}

void Drop(AppFixture& app, const QStringList& files) {
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    // The events below hold just a pointer to this data, so it has to live until both are handled.
    // As a local of the whole function it also outlives the Flush at the end.
    data.setUrls(urls);
    // Given to the window as the window system gives it once the pointer has brought them in
    // (the application would send a drop only to the target of a drag of its own).
    QObject& window = *app.Window;
    QDragEnterEvent enter(QPoint(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window.event(&enter);
    // A drop follows only an accepted enter. In a helper this assertion leaves Drop but not the
    // calling test, so the caller has to check the outcome itself.
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(20, 20), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    window.event(&drop);
    EXPECT_TRUE(drop.isAccepted());
    // Work that the drop left in the event queue is done before the caller looks at the model.
    AppFixture::Flush();
}

TEST_F(OpenModel, ACancelledDialogLeavesModelPlotsAndRun) {
    AppFixture app;
    app.CommandWithFile(CmLoadFormulas, app.Write("lorenz.frm", LorenzFormulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("lorenz.val", LorenzValues));
    PlotWindow* plot = MakePlot(app, 1, 2, -20, 20, -30, 30);
    app.Command(CmRestart);
    ASSERT_TRUE(Tick(app, 2));
    // Model and run dialog are remembered by address: the same objects must survive, not equal
    // ones made again.
    const FormulaSystem* model = app.Window->Model.get();
    const RunDialog* run = app.Window->RunDialog;
    // The image is a copy that later drawing in the plot does not touch. With the values taken on
    // the next line it shows a step or a redraw that should not have happened.
    const QImage picture = plot->Picture().Picture();
    const std::string values = Bits(app.Window->Model->Values);
    app.Dialogs.TakeLog();

    // nullopt stands for a cancelled file dialog.
    app.CommandWithFile(CmOpenModel, std::nullopt);

    // The one entry is the dialog itself: cancelling brings up no message.
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{"file: Specify the file with formulas"}));
    EXPECT_EQ(app.Window->Model.get(), model);
    EXPECT_EQ(app.Window->RunDialog.data(), run);
    EXPECT_EQ(app.Window->PlotWindows(), std::vector<PlotWindow*>{plot});
    EXPECT_EQ(plot->Picture().Picture(), picture);
    EXPECT_EQ(Bits(app.Window->Model->Values), values);
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadFormulas));
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadInitialValues));
    ASSERT_TRUE(Tick(app, 1)); // the run goes on
}

TEST_F(OpenModel, LoadsTheValuesAndBoundsOfTheSameNameAndRemembersTheModel) {
    AppFixture app;
    // A folder below the test's own directory makes the remembered folder distinct from it. It has
    // to exist before files are written into it.
    QDir(app.Directory.path()).mkdir(QStringLiteral("models"));
    const QString formulas = app.Write("models/predprey.frm", PredPreyFormulas);
    app.Write("models/predprey.val", PredPreyValues);
    app.Write("models/predprey.bou", "X <= 1000\n");
    // Only the formula file is named. The .val and .bou files are found through the shared name
    // predprey in the same folder.
    app.CommandWithFile(CmOpenModel, formulas);
    ASSERT_NE(app.Window->Model, nullptr);
    ASSERT_NE(app.Window->InitialState, nullptr);
    EXPECT_TRUE(app.Window->InitialState->AllDefined());
    // The value comes from predprey.val, so the file was read and not merely listed. Both sides
    // are floats rounded from 1.1 alike, so they compare equal.
    EXPECT_EQ(Value(app, "a"), 1.1f);
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadFormulas));
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadInitialValues));
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadBounds));
    const QString folder = app.Directory.filePath("models");
    EXPECT_EQ(app.Window->Sources().Formulas, formulas);
    EXPECT_EQ(app.Window->Sources().Values, QStringList{folder + "/predprey.val"});
    EXPECT_EQ(app.Window->Sources().Bounds, QStringList{folder + "/predprey.bou"});
    EXPECT_EQ(RecentModels(), QStringList{formulas});
    EXPECT_EQ(RememberedFolder('f'), folder);
    // The next dialog opens in that folder; the load commands' own dialogs stay as they were.
    app.CommandWithFile(CmOpenModel, std::nullopt);
    // Request 0 was the dialog that opened predprey.frm, request 1 is the cancelled one. The count
    // is asserted because request 1 is read next.
    ASSERT_EQ(app.Dialogs.FileRequests().size(), 2u);
    // The closing slash makes the name a folder with no file chosen in it.
    EXPECT_EQ(app.Dialogs.FileRequests()[1].InitialName, folder + "/");
    app.CommandWithFile(CmLoadFormulas, std::nullopt);
    EXPECT_EQ(app.Dialogs.FileRequests()[2].InitialName, QString());
}

TEST_F(OpenModel, AModelWithoutFilesOfItsNameLoadsItsFormulasOnly) {
    AppFixture app;
    app.CommandWithFile(CmOpenModel, app.Write("henon.frm", "dX/dt= 1 - a*X*X + Y;\n"));
    ASSERT_NE(app.Window->Model, nullptr);
    // There is no henon.val beside the formulas. The model loads without it, and the initial state
    // stays null rather than empty.
    EXPECT_EQ(app.Window->InitialState, nullptr);
    EXPECT_TRUE(app.Window->Sources().Values.isEmpty());
}

TEST_F(OpenModel, RecentModelsOpenTheNewestFirst) {
    AppFixture app;
    const QString first = app.Write("first.frm", PredPreyFormulas);
    const QString second = app.Write("second.frm", LorenzFormulas);
    app.CommandWithFile(CmOpenModel, first);
    app.CommandWithFile(CmOpenModel, second);
    app.CommandWithFile(CmOpenModel, first);
    // Three openings but two entries: opening first again moved it to the front instead of listing
    // it twice.
    EXPECT_EQ(RecentModels(), (QStringList{first, second}));
    // The commands count from 0, so + 1 is the second entry, second.frm. It has three variables
    // and first.frm two, so VarCount tells which one was opened.
    app.Command(CmFirstRecentModel + 1);
    EXPECT_EQ(app.Window->Model->VarCount, 3);
    EXPECT_EQ(RecentModels(), (QStringList{second, first}));
    QMenu* recent = app.Window->MenuAction(CmRecentModels)->menu();
    ASSERT_NE(recent, nullptr);
    // The menu is never shown in the test, so the signal that fills it is sent by hand.
    emit recent->aboutToShow();
    ASSERT_EQ(recent->actions().size(), 2);
    // The entries are numbered from 1, and the ampersand makes the digit the key that picks the
    // entry.
    EXPECT_EQ(recent->actions()[0]->text(), "&1 " + second);
    // The order is now second, first, so entry 1 opens first.frm and the model is back to two
    // variables.
    recent->actions()[1]->trigger();
    AppFixture::Flush();
    EXPECT_EQ(app.Window->Model->VarCount, 2);
}

TEST_F(OpenModel, TheCommandLinesFilesLoad) {
    AppFixture app;
    const QString formulas = app.Write("lorenz.frm", LorenzFormulas);
    // Named other, not lorenz, so the values and bounds can only come from the paths handed over,
    // not from a search by the model's name.
    const QString values = app.Write("other.val", LorenzValues);
    const QString bounds = app.Write("other.bou", "X <= 100\n");
    app.Window->OpenModelFiles(formulas, values, bounds);
    ASSERT_NE(app.Window->InitialState, nullptr);
    EXPECT_TRUE(app.Window->InitialState->AllDefined());
    // The 28 is written in other.val, which shows that the file named was really read.
    EXPECT_EQ(Value(app, "r"), 28.0f);
    EXPECT_EQ(app.Window->Sources().Values, QStringList{values});
    EXPECT_EQ(app.Window->Sources().Bounds, QStringList{bounds});
    EXPECT_TRUE(app.Window->IsMenuItemChecked(CmLoadBounds));
}

TEST_F(OpenModel, DroppedFilesLoad) {
    AppFixture app;
    const QString formulas = app.Write("lorenz.frm", LorenzFormulas);
    const QString values = app.Write("start.val", LorenzValues);
    // The values come first in the list on purpose. They need a model to be read into, so the
    // window has to pick out the formulas and load them before the values, whatever the order of
    // the drop.
    Drop(app, {values, formulas});
    // Should the load fail, the message prints the boxes that came up, which tell why.
    ASSERT_NE(app.Window->Model, nullptr) << testing::PrintToString(app.Dialogs.TakeLog());
    ASSERT_NE(app.Window->InitialState, nullptr);
    EXPECT_TRUE(app.Window->InitialState->AllDefined());
    EXPECT_EQ(app.Window->Sources().Formulas, formulas);
    // A values file alone is read into the model in force.
    Drop(app, {app.Write("more.val", "r = 99.5\n")});
    // r was 28 from start.val, and the later file overrides it.
    EXPECT_EQ(Value(app, "r"), 99.5f);
    // Both files stay listed in the order they were read. That order matters when they are read
    // again: the other way round r would end at 28 instead of 99.5.
    EXPECT_EQ(app.Window->Sources().Values,
              (QStringList{values, app.Directory.filePath("more.val")}));
}

} // namespace
} // namespace zorv::test
