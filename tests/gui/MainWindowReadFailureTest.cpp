// A model file whose reading fails part way: the simulator says so, and nothing of the file
// is loaded; what was in force before stays.

#include "../files/FailingStream.h"
#include "AppTestSupport.h"
#include "files/InitialState.h"
#include "model/FormulaSystem.h"

#include <gtest/gtest.h>

#include <map>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;

// Hands out, for the files it was told of, a stream whose reading fails after so many
// characters.
class FailingFilesWindow : public MainWindow {
public:
    std::map<QString, std::pair<std::string, std::size_t>> Failing;

protected:
    std::unique_ptr<std::istream> OpenModelFile(const QString& name, QString& reason) override {
        const auto failing = Failing.find(name);
        if (failing == Failing.end())
            return MainWindow::OpenModelFile(name, reason);
        return std::make_unique<FailingStream>(failing->second.first, failing->second.second);
    }
};

struct FailingFixture {
    FailingFilesWindow* Window = nullptr;
    AppFixture App{[this] {
        auto window = std::make_unique<FailingFilesWindow>();
        Window = window.get();
        return window;
    }};

    QString Failing(const QString& name, const std::string& text, std::size_t failAt) {
        const QString path = App.Write(name, text);
        Window->Failing[path] = {text, failAt};
        return path;
    }
    std::string ReadErrorBox(const QString& path) const {
        return "box: Error while reading the file " + path.toStdString() +
               " | <none> | exclamation";
    }
};

std::string ReadWhole(const QString& name) {
    QFile file(name);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

struct FailurePoint {
    const char* Name;
    std::size_t FailAt;
};

TEST(ReadFailureInTheSimulator, FormulasGiveNoModel) {
    const std::string text = "dX/dt= a*X - b*X*Y;\ndY/dt= -c*Y\n + d*X*Y;\n";
    const FailurePoint points[] = {
        {"at the start", 0}, {"inside a line", 25}, {"at a line end", 20}};
    for (const FailurePoint& point : points) {
        SCOPED_TRACE(point.Name);
        FailingFixture f;
        f.App.LoadPredPrey();
        f.App.Dialogs.TakeLog();
        const std::string predPreyLog = ReadWhole("parse.log");
        ASSERT_FALSE(predPreyLog.empty());
        const QString path = f.Failing("failing.frm", text, point.FailAt);
        f.App.CommandWithFile(1012, path);
        EXPECT_EQ(f.App.Dialogs.TakeLog(),
                  (Log{"file: Specify the file with formulas", f.ReadErrorBox(path)}));
        EXPECT_EQ(f.Window->Model, nullptr);
        // The log of part of a file would not be that file's: the old log stays, whole.
        EXPECT_EQ(ReadWhole("parse.log"), predPreyLog);
        EXPECT_EQ(QDir(f.App.Directory.path()).entryList({".*"}, QDir::Hidden | QDir::Files),
                  QStringList{});
        EXPECT_EQ(f.Window->InitialState, nullptr);
        EXPECT_FALSE(f.Window->IsMenuItemChecked(1012));
    }
}

// Over a full set of values, a second file that would change every one of them.
TEST(ReadFailureInTheSimulator, InitialValuesKeepWhatWasInForce) {
    const std::string text = "X = 99\nY = 98\na = 2\nt = 40\n";
    const FailurePoint points[] = {
        {"at the start", 0}, {"inside a line", 10}, {"at a line end", 14}};
    for (const FailurePoint& point : points) {
        SCOPED_TRACE(point.Name);
        FailingFixture f;
        f.App.LoadPredPrey();
        f.App.Dialogs.TakeLog();
        FormulaSystem& model = *f.Window->Model;
        model.Step();
        const QString path = f.Failing("failing.val", text, point.FailAt);
        f.App.CommandWithFile(1013, path);
        EXPECT_EQ(f.App.Dialogs.TakeLog(),
                  (Log{"file: Specify the file with initial values", f.ReadErrorBox(path)}));
        EXPECT_EQ(model.InitialValues, (std::vector<float>{0.0f, 10.0f, 5.0f}));
        EXPECT_EQ(model.ConstValues[1], 1.1f);
        EXPECT_EQ(model.StartStep, 0);
        // Not reset: the run goes on from where it was.
        EXPECT_EQ(model.StepCounter, 10);
        EXPECT_TRUE(f.Window->InitialState->AllDefined());
        EXPECT_FALSE(f.Window->IsMenuItemChecked(1013));
    }
}

// The first values file of a model: without it there is still no initial state.
TEST(ReadFailureInTheSimulator, AFirstInitialValuesFileLeavesNoInitialState) {
    FailingFixture f;
    f.App.CommandWithFile(1012, f.App.Write("predprey.frm", PredPreyFormulas));
    f.App.Dialogs.TakeLog();
    const QString path = f.Failing("failing.val", PredPreyValues, 20);
    f.App.CommandWithFile(1013, path);
    EXPECT_EQ(f.App.Dialogs.TakeLog(),
              (Log{"file: Specify the file with initial values", f.ReadErrorBox(path)}));
    EXPECT_EQ(f.Window->InitialState, nullptr);
    f.App.Command(1015);
    EXPECT_EQ(f.App.Dialogs.TakeLog(),
              (Log{"box: No initial state loaded | <none> | exclamation"}));
}

TEST(ReadFailureInTheSimulator, BoundsKeepWhatWasInForce) {
    const std::string text = "Y > 0\nt <= 50\n0 < X < 5\n";
    const FailurePoint points[] = {
        {"at the start", 0}, {"inside a line", 9}, {"after the step limit", 14}};
    for (const FailurePoint& point : points) {
        SCOPED_TRACE(point.Name);
        FailingFixture f;
        f.App.LoadPredPrey();
        f.App.CommandWithFile(1015, f.App.Write("first.bou", "X < 100\nt <= 7\n"));
        f.App.Dialogs.TakeLog();
        const QString path = f.Failing("failing.bou", text, point.FailAt);
        f.App.CommandWithFile(1015, path);
        EXPECT_EQ(f.App.Dialogs.TakeLog(),
                  (Log{"file: Specify the file with variables' bounds", f.ReadErrorBox(path)}));
        const FormulaSystem& model = *f.Window->Model;
        ASSERT_EQ(model.RestrictionCount, 1);
        EXPECT_EQ(model.Restrictions[1].High, 100.0f);
        EXPECT_EQ(model.StepLimit, 7);
        EXPECT_FALSE(f.Window->IsMenuItemChecked(1015));
    }
}

// A real file that cannot be read: a directory opens, and its first read fails.
TEST(ReadFailureInTheSimulator, ADirectoryIsNoFileOfValuesOrBounds) {
    AppFixture app;
    app.LoadPredPrey();
    app.Dialogs.TakeLog();
    const std::string box = "box: Error while reading the file " +
                            app.Directory.path().toStdString() + " | <none> | exclamation";
    app.CommandWithFile(1015, app.Directory.path());
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{"file: Specify the file with variables' bounds", box}));
    app.CommandWithFile(1013, app.Directory.path());
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{"file: Specify the file with initial values", box}));
    EXPECT_TRUE(app.Window->InitialState->AllDefined());
}

// The parse log is made anew for every formula file: never over the formula file itself.
TEST(ReadFailureInTheSimulator, TheFormulaFileIsNeverEmptiedForTheParseLog) {
    AppFixture app;
    const QString path = app.Write("parse.log", PredPreyFormulas);
    app.CommandWithFile(1012, path);
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Cannot create the file parse.log: it is the file with formulas | <none> | "
                   "exclamation"}));
    EXPECT_EQ(app.Window->Model, nullptr);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll().toStdString(), PredPreyFormulas);
}

} // namespace
} // namespace zorv::test
