// The modal dialogs of the main window: when the plot and colours commands open them.

#include "AppTestSupport.h"
#include "views/ColorDlg.h"
#include "views/GraphParmsDlg.h"

#include <QApplication>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Carries out the command and gives the name of the modal dialog it opened, which is then
// cancelled; empty when it opened none.
QString ModalDialogOf(AppFixture& app, int id) {
    QString opened;
    QTimer::singleShot(0, [&] {
        if (auto* dialog = qobject_cast<TemplateDialog*>(QApplication::activeModalWidget())) {
            opened = dialog->TemplateName();
            dialog->Command(IdCancel);
        }
    });
    app.Window->MenuCommand(id);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    return opened;
}

TEST(MainDialogs, ANewPlotNeedsAModelAndNoOpenRun) {
    AppFixture app;
    EXPECT_EQ(ModalDialogOf(app, 1041), "");
    app.LoadPredPrey();
    EXPECT_EQ(ModalDialogOf(app, 1041), "GraphParmsDlg");
    app.Command(1037);
    EXPECT_EQ(ModalDialogOf(app, 1041), "");
    // Nothing is said when nothing happens.
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (std::vector<std::string>{"file: Specify the file with formulas",
                                        "file: Specify the file with initial values"}));
}

TEST(MainDialogs, TheColoursNeedAModelAndOpenDuringARun) {
    AppFixture app;
    EXPECT_EQ(ModalDialogOf(app, 1042), "");
    app.LoadPredPrey();
    app.Command(1037);
    EXPECT_EQ(ModalDialogOf(app, 1042), "ColorDlg");
    EXPECT_TRUE(app.Window->RunDialog);
}

} // namespace
} // namespace zorv::test
