// The Setup menu's "Double precision": off by default and remembered, in force from the next
// formula reading; the about box, the banner, the values window and sessions name or keep it.

#include "AppTestSupport.h"
#include "app/CommandIds.h"
#include "app/SessionFile.h"
#include "frame/StatusLine.h"
#include "model/FormulaSystem.h"
#include "platform/AppSettings.h"
#include "views/AboutDlg.h"

#include <QApplication>
#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

const char* const Formulas = "dX/dt= X/3;\ndY/dt= Y*Y;\n";
const char* const Values = "X = 0.1\nY = 0.3333333333333333\n";

// The main window whose values window records the lines it paints.
class RecordingValuesWindow : public VarValsWindow {
public:
    using VarValsWindow::VarValsWindow;
    std::vector<QString> PaintedTexts;

protected:
    void PaintLine(QPainter& painter, int y, const QString& text) override {
        PaintedTexts.push_back(text);
        VarValsWindow::PaintLine(painter, y, text);
    }
};

class RecordingMainWindow : public MainWindow {
public:
    RecordingValuesWindow* Recorder = nullptr;

protected:
    VarValsWindow* MakeValuesWindow() override {
        Recorder = new RecordingValuesWindow(this, Model.get());
        return Recorder;
    }
};

std::string ReadAll(const QString& name) {
    QFile file(name);
    file.open(QIODevice::ReadOnly);
    return file.readAll().toStdString();
}

QString AboutBoxText(AppFixture& app, int control) {
    QString shown;
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AboutDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        shown = dialog->ControlText(control);
        dialog->Command(IdOk);
    });
    app.Command(CmAbout);
    return shown;
}

void LoadModel(AppFixture& app) {
    app.CommandWithFile(CmLoadFormulas, app.Write("m.frm", Formulas));
    app.CommandWithFile(CmLoadInitialValues, app.Write("m.val", Values));
}

bool DoubleChecked(AppFixture& app) {
    return app.Window->IsMenuItemChecked(CmDoublePrecision);
}

class DoublePrecision : public testing::Test {
protected:
    ~DoublePrecision() override { AppSettings().remove(QStringLiteral("setup/precision")); }
};

TEST_F(DoublePrecision, IsOffByDefaultAndRemembered) {
    {
        AppFixture app;
        EXPECT_EQ(app.Window->NextPrecision(), Precision::Single);
        EXPECT_FALSE(DoubleChecked(app));
        EXPECT_EQ(app.Window->StatusLine->ShownText(), "Zorv MS Windows version 0.01");
        app.Command(CmDoublePrecision);
        EXPECT_EQ(app.Window->NextPrecision(), Precision::Double);
        EXPECT_TRUE(DoubleChecked(app));
    }
    {
        AppFixture app;
        EXPECT_EQ(app.Window->NextPrecision(), Precision::Double);
        EXPECT_TRUE(DoubleChecked(app));
        EXPECT_EQ(app.Window->StatusLine->ShownText(),
                  "Zorv MS Windows version 0.01, double precision");
        app.Command(CmDoublePrecision);
    }
    AppFixture app;
    EXPECT_EQ(app.Window->NextPrecision(), Precision::Single);
    EXPECT_FALSE(DoubleChecked(app));
}

// The loaded model keeps its precision until formulas are read again; the about box and the
// banner name the precision in force (without a model, the next one's).
TEST_F(DoublePrecision, TakesEffectAtTheNextFormulaReading) {
    AppFixture app;
    const auto banner = [&] { return app.Window->StatusLine->ShownText(); };
    const QString single = "Zorv MS Windows version 0.01";
    const QString twice = single + ", double precision";
    EXPECT_EQ(AboutBoxText(app, AboutDlg::PrecisionId), "Precision: single");
    LoadModel(app);
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->Model->IsDouble());
    app.Command(CmDoublePrecision);
    EXPECT_FALSE(app.Window->Model->IsDouble());
    EXPECT_EQ(AboutBoxText(app, AboutDlg::PrecisionId), "Precision: single");
    EXPECT_EQ(banner(), single);
    LoadModel(app);
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_TRUE(app.Window->Model->IsDouble());
    EXPECT_EQ(app.Window->Model->DoubleValues[1], 0.1);
    EXPECT_EQ(AboutBoxText(app, AboutDlg::PrecisionId), "Precision: double");
    EXPECT_EQ(banner(), twice);
    // Reload reads the formulas again, so in the precision now asked for.
    app.Command(CmDoublePrecision);
    EXPECT_EQ(banner(), twice);
    app.Command(CmReload);
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->Model->IsDouble());
    EXPECT_EQ(banner(), single);
    EXPECT_EQ(AboutBoxText(app, AboutDlg::PrecisionId), "Precision: single");
}

TEST_F(DoublePrecision, TheValuesWindowShowsTheShortestTextThatReadsBack) {
    const auto linesIn = [](Precision precision) {
        AppFixture app([] { return std::make_unique<RecordingMainWindow>(); });
        app.Window->SetNextPrecision(precision);
        LoadModel(app);
        auto* recorder = static_cast<RecordingMainWindow&>(*app.Window).Recorder;
        EXPECT_NE(recorder, nullptr);
        if (recorder == nullptr)
            return std::vector<QString>{};
        QApplication::processEvents(); // the window shown and laid out
        recorder->PaintedTexts.clear();
        recorder->viewport()->repaint();
        return recorder->PaintedTexts;
    };
    EXPECT_EQ(linesIn(Precision::Double),
              (std::vector<QString>{"t=0", "X=0.1", "Y=0.3333333333333333",
                                    "Restrictions on variables:"}));
    EXPECT_EQ(linesIn(Precision::Single),
              (std::vector<QString>{"t=0", "X=  0.100000", "Y=  0.333333",
                                    "Restrictions on variables:"}));
}

// A session of double precision says so in a line of its own and is read again in it, whatever
// the menu asks for; a session without the line is one of single precision.
TEST_F(DoublePrecision, ASessionKeepsThePrecision) {
    AppFixture app;
    app.Command(CmDoublePrecision);
    LoadModel(app);
    const QString session = app.Directory.filePath("m.zss");
    ASSERT_TRUE(app.Window->SaveSessionFile(session));
    const std::string dir = app.Directory.path().toStdString();
    EXPECT_EQ(ReadAll(session), "Zorv session 1\nformulas " + dir + "/m.frm\nvalues " + dir +
                                    "/m.val\ncolors 1 0\nfast off\nprecision double\n");
    app.Command(CmDoublePrecision); // single from now on
    LoadModel(app);
    ASSERT_FALSE(app.Window->Model->IsDouble());
    const QString single = app.Directory.filePath("single.zss");
    ASSERT_TRUE(app.Window->SaveSessionFile(single));
    EXPECT_EQ(ReadAll(single).find("precision"), std::string::npos);

    ASSERT_TRUE(app.Window->OpenSessionFile(session));
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_TRUE(app.Window->Model->IsDouble());
    EXPECT_EQ(app.Window->Model->DoubleValues[2], 0.3333333333333333);
    EXPECT_TRUE(DoubleChecked(app));
    const QString again = app.Directory.filePath("again.zss");
    ASSERT_TRUE(app.Window->SaveSessionFile(again));
    EXPECT_EQ(ReadAll(again), ReadAll(session));

    ASSERT_TRUE(app.Window->OpenSessionFile(single));
    ASSERT_NE(app.Window->Model, nullptr);
    EXPECT_FALSE(app.Window->Model->IsDouble());
    EXPECT_FALSE(DoubleChecked(app));
}

} // namespace
} // namespace zorv::test
