// The report windows of the main window: the parse log after a formula file with errors, the
// values still missing after an initial values file, and the lines of a values or bounds file
// that were not read; each after its message box, which stays as it is.

#include "AppTestSupport.h"
#include "app/Reports.h"

#include <QTextBlock>

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

using Log = std::vector<std::string>;
using Kind = ReportLine::Kind;

// Copies the MDI area's frames into a vector, since the tests ask only for the number of frames or
// walk through them. Every kind of child window counts, not just the reports, so a check on the
// size also catches a window left behind by something else.
std::vector<QMdiSubWindow*> Children(const AppFixture& app) {
    const QList<QMdiSubWindow*> list = app.Window->MdiClient()->subWindowList();
    return {list.begin(), list.end()};
}

// Compares the report by address with the widget inside each frame, not by title. A report that
// the main window points to but that was never put into a frame of the MDI area therefore gives
// false.
bool Shows(const AppFixture& app, const ReportWindow* window) {
    for (QMdiSubWindow* child : Children(app))
        if (child->widget() == window)
            return true;
    return false;
}

TEST(ParseLogWindow, OpensAfterTheBoxWithTheErrorsMarkedAndRead) {
    AppFixture app;
    // Both formulas are wrong, each in its own way: the first ends with an operator, the second
    // has a function without brackets. No formula is left to read, which is what brings the
    // closing pair of lines in the log.
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X + ;\ndY/dt= Sin y;\n"));
    EXPECT_EQ(app.Dialogs.TakeLog(),
              (Log{"file: Specify the file with formulas",
                   "box: Errors in file with formulas, see PARSE.LOG for details | <none> | "
                   "exclamation"}));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    ReportWindow& window = *app.Window->ParseLogWindow;
    EXPECT_TRUE(Shows(app, &window));
    EXPECT_EQ(window.windowTitle(), "Parse log");
    EXPECT_TRUE(window.isReadOnly());
    // The marker begins one column after the first character of the token that does not fit. In
    // "1: dX/dt= a*X + ;" the ';' has index 16, counted from 0, so 17 spaces come first; in "2:
    // dY/dt= Sin y;" the y has index 14, which gives 15.
    const QString marker1 = QString(17, u' ');
    const QString marker2 = QString(15, u' ');
    // Each marked line is followed by its English reading, indented by the same marker so that
    // both stand under the same column. The closing pair belongs to the whole file and has no
    // indent.
    const std::vector<ReportLine> expected = {
        {"1: dX/dt= a*X + ;", Kind::Plain},
        {marker1 + "^^^ОШИБКА: ожидается терм", Kind::Marked},
        {marker1 + "a term is expected: the expression ends with an operator or a sign",
         Kind::Reading},
        {"   ---Остальная часть формулы не анализируется (до \";\")", Kind::Plain},
        {"2: dY/dt= Sin y;", Kind::Plain},
        {marker2 + "^^^ОШИБКА: ожидается левая скобка", Kind::Marked},
        {marker2 + "a function name must be followed by its argument in brackets", Kind::Reading},
        {"   ---Остальная часть формулы не анализируется (до \";\")", Kind::Plain},
        {"ОШИБКА: не прочитано ни одной формулы!", Kind::Marked},
        {"not a single formula was read", Kind::Reading},
    };
    EXPECT_EQ(window.Lines(), expected);
    // What the window shows: the lines, the marked ones on the mark colour.
    const QTextDocument& document = *window.document();
    // This has to stop the test on a mismatch: the loop below runs over the blocks of the document
    // and uses the same index into expected, so a surplus block would read past its end.
    ASSERT_EQ(document.blockCount(), static_cast<int>(expected.size()));
    for (int i = 0; i < document.blockCount(); ++i) {
        const QTextBlock block = document.findBlockByNumber(i);
        EXPECT_EQ(block.text(), expected[static_cast<std::size_t>(i)].Text);
        const bool marked = expected[static_cast<std::size_t>(i)].LineKind == Kind::Marked;
        // The comparison works both ways: a marked line must have the mark colour, and a plain or
        // reading line must not. MarkColor is the mark of a light palette, so the check counts on
        // the test running under one. The index is printed because the failure itself shows only
        // two booleans.
        EXPECT_EQ(block.blockFormat().background().color() == ReportWindow::MarkColor, marked) << i;
    }
}

// Two terms in a row read as their likeliest cause: a ';' missing at the end of the line
// before, or a name that is not a function.
TEST(ParseLogWindow, ReadsAMissingSemicolonAndAnUnknownFunction) {
    AppFixture app;
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X\ndY/dt= b;\ndZ/dt= Floor(X);\n"));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    // The token that does not fit is dY, with its d at index 3 of "2: dY/dt= b;", so the marker is
    // 4 wide.
    const QString marker2 = QString(4, u' ');
    // Floor is taken for a name, so it is the bracket after it that does not fit: '(' has index 15
    // in "3: dZ/dt= Floor(X);", which makes the marker 16 wide.
    const QString marker3 = QString(16, u' ');
    const std::vector<ReportLine> expected = {
        {"1: dX/dt= a*X", Kind::Plain},
        {"2: dY/dt= b;", Kind::Plain},
        {marker2 + "^^^ОШИБКА: ожидается знак операции", Kind::Marked},
        {marker2 + "a ';' may be missing at the end of line 1", Kind::Reading},
        {"   ---Остальная часть формулы не анализируется (до \";\")", Kind::Plain},
        {"3: dZ/dt= Floor(X);", Kind::Plain},
        {marker3 + "^^^ОШИБКА: ожидается знак операции", Kind::Marked},
        {marker3 + "Floor is not a function of the formula language: the functions are Abs, "
                   "Sign, Sin, Cos, Tan, Arcsin, Arccos, Arctan, Ln, Exp, Sqrt",
         Kind::Reading},
        {"   ---Остальная часть формулы не анализируется (до \";\")", Kind::Plain},
        {"ОШИБКА: не прочитано ни одной формулы!", Kind::Marked},
        {"not a single formula was read", Kind::Reading},
    };
    EXPECT_EQ(app.Window->ParseLogWindow->Lines(), expected);
}

TEST(ParseLogWindow, IsReplacedByTheNextLoadAndClosedByAGoodFileOrCloseAll) {
    AppFixture app;
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X + ;\n"));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    // Kept to show that the next failed load fills the same window again: the pointer stays, the
    // first line changes and the MDI area still holds a single child.
    const ReportWindow* first = app.Window->ParseLogWindow;
    app.CommandWithFile(1012, app.Write("worse.frm", "dX/dt= ();\n"));
    ASSERT_EQ(app.Window->ParseLogWindow, first);
    EXPECT_EQ(app.Window->ParseLogWindow->Lines().front().Text, "1: dX/dt= ();");
    EXPECT_EQ(Children(app).size(), 1u);

    app.CommandWithFile(1012, app.Write("good.frm", PredPreyFormulas));
    EXPECT_FALSE(app.Window->ParseLogWindow);
    EXPECT_NE(app.Window->Model, nullptr);

    // The good file has closed the log, so a bad one is loaded once more to give Close all a
    // window to close.
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X + ;\n"));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    app.Command(24338); // Close all
    EXPECT_FALSE(app.Window->ParseLogWindow);
    EXPECT_TRUE(Children(app).empty());
}

// A report the user minimised comes back with the next load's lines; a formula file that
// cannot be read leaves no log of an earlier file standing beside the program without a model.
TEST(ParseLogWindow, ComesBackWhenMinimisedAndClosesWhenTheNextFileGivesNoLog) {
    AppFixture app;
    app.CommandWithFile(1012, app.Write("bad.frm", "dX/dt= a*X + ;\n"));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    // A widget in an MDI area has its QMdiSubWindow as parent, and it is this frame that gets
    // minimised and activated, not the report inside it.
    auto* frame = qobject_cast<QMdiSubWindow*>(app.Window->ParseLogWindow->parentWidget());
    ASSERT_NE(frame, nullptr);
    frame->showMinimized();
    app.CommandWithFile(1012, app.Write("worse.frm", "dX/dt= ();\n"));
    ASSERT_TRUE(app.Window->ParseLogWindow);
    EXPECT_FALSE(frame->isMinimized());
    // Being restored is not enough: the frame must also be the active one, so that the new lines
    // do not come up behind another child.
    EXPECT_EQ(app.Window->MdiClient()->activeSubWindow(), frame);
    EXPECT_EQ(app.Window->ParseLogWindow->Lines().front().Text, "1: dX/dt= ();");

    app.Dialogs.TakeLog();
    // Writing a real file first gives a path in a folder that exists; with the suffix added, the
    // path names a file that does not, so the load fails at opening and not at parsing.
    const QString missing = app.Write("gone.frm", "") + ".not-there";
    app.CommandWithFile(1012, missing);
    const Log log = app.Dialogs.TakeLog();
    // Guards log[1] below. The first entry is the file dialog, the second the message box.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_TRUE(QString::fromStdString(log[1]).startsWith("box: Cannot open the file " + missing))
        << log[1];
    EXPECT_FALSE(app.Window->ParseLogWindow);
    EXPECT_TRUE(Children(app).empty());
}

TEST(MissingValuesWindow, NamesEveryValueStillMissingAfterTheBox) {
    AppFixture app;
    // Four values are given and the model needs six, so c and d stay open.
    app.LoadPredPrey("X = 10\nY = 5\na = 1.1\nb = 0.4\n");
    EXPECT_EQ(
        app.Dialogs.TakeLog(),
        (Log{"file: Specify the file with formulas", "file: Specify the file with initial values",
             "box: Not all initial values are defined | <none> | exclamation"}));
    ASSERT_TRUE(app.Window->MissingValuesWindow);
    EXPECT_TRUE(Shows(app, app.Window->MissingValuesWindow));
    EXPECT_EQ(app.Window->MissingValuesWindow->windowTitle(), "Missing values");
    EXPECT_EQ(app.Window->MissingValuesWindow->Lines(),
              (std::vector<ReportLine>{
                  {"These have no value yet:", Kind::Plain},
                  {"no value for the constant C: add a line C = ... to an initial values file",
                   Kind::Marked},
                  {"no value for the constant D: add a line D = ... to an initial values file",
                   Kind::Marked}}));

    // A second file that gives one of them names the other alone; the last one closes it.
    app.CommandWithFile(1013, app.Write("c.val", "c = 0.4\n"));
    // Values add up over several loads: c.val holds a single line, yet X, Y, a and b do not come
    // back as missing. The file writes c where the report says C, so names match whatever their
    // case.
    ASSERT_TRUE(app.Window->MissingValuesWindow);
    // The heading and the one line for D.
    EXPECT_EQ(app.Window->MissingValuesWindow->Lines().size(), 2u);
    app.CommandWithFile(1013, app.Write("d.val", "d = 0.1\n"));
    EXPECT_FALSE(app.Window->MissingValuesWindow);
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1013));
}

// Refused values lines and bounds lines that fit no form, after the boxes of their load (a
// bounds load has none); a file with nothing to say closes the window, and so does the next
// formula file.
TEST(FindingsWindow, ListsTheLinesOfAValuesOrBoundsFileThatWereNotRead) {
    AppFixture app;
    const QString values =
        app.Write("refused.val", std::string(PredPreyValues) + "Q = 1\nX = 1 2\n");
    // The formulas have to come first, since a name in a values file is judged by the model: Q is
    // refused because no variable or constant is called that.
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    app.CommandWithFile(1013, values);
    EXPECT_EQ(
        app.Dialogs.TakeLog(),
        (Log{"file: Specify the file with formulas", "file: Specify the file with initial values",
             "box: Error while loading initial values | <none> | exclamation"}));
    ASSERT_TRUE(app.Window->FindingsWindow);
    EXPECT_TRUE(Shows(app, app.Window->FindingsWindow));
    EXPECT_EQ(app.Window->FindingsWindow->windowTitle(), "Findings");
    // The two lines added behind PredPreyValues are reported as 8 and 9, so a change in the number
    // of lines of that constant moves the numbers expected here and in the test of a thousand
    // findings.
    EXPECT_EQ(app.Window->FindingsWindow->Lines(),
              (std::vector<ReportLine>{
                  {values + ":", Kind::Plain},
                  {"line 8: error: unknown name 'Q': the model has no variable or constant of "
                   "that name",
                   Kind::Marked},
                  {"line 9: error: something after the number: '2'", Kind::Marked}}));

    const QString bounds = app.Write("p.bou", "abs(X) < 5\nt <= 500\n\xC8 < 1\n");
    app.CommandWithFile(1015, bounds);
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{"file: Specify the file with variables' bounds"}));
    ASSERT_TRUE(app.Window->FindingsWindow);
    const std::vector<ReportLine> lines = app.Window->FindingsWindow->Lines();
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].Text, bounds + ":");
    EXPECT_TRUE(lines[1].Text.startsWith(
        "line 1: warning: the line fits no form of a bound and is ignored: 'abs(X)'"));
    EXPECT_TRUE(lines[2].Text.startsWith(
        "line 3: warning: the line fits no form of a bound and is ignored: 'И'"))
        << lines[2].Text.toStdString();
    // Lines that are ignored do not refuse the file: its bounds count as loaded.
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1015));

    app.CommandWithFile(1015, app.Write("good.bou", "t <= 500\n"));
    EXPECT_FALSE(app.Window->FindingsWindow);
    // Brings the window back, so that the formula load after it has something to close.
    app.CommandWithFile(1015, bounds);
    ASSERT_TRUE(app.Window->FindingsWindow);
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    EXPECT_FALSE(app.Window->FindingsWindow);
}

// A file of more findings than the window lists: the first 1000, then one line that counts the
// rest.
TEST(FindingsWindow, ListsTheFirstThousandFindingsAndCountsTheRest) {
    AppFixture app;
    std::string text = PredPreyValues;
    for (int i = 0; i < 1002; ++i)
        text += "Q = 1\n";
    const QString values = app.Write("many.val", text);
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    app.CommandWithFile(1013, values);
    ASSERT_TRUE(app.Window->FindingsWindow);
    const std::vector<ReportLine> lines = app.Window->FindingsWindow->Lines();
    // The heading, 1000 findings and the line that counts the rest make 1002. That this equals the
    // number of bad lines written is a coincidence.
    ASSERT_EQ(lines.size(), 1002u);
    EXPECT_EQ(lines[0], (ReportLine{values + ":", Kind::Plain}));
    EXPECT_EQ(lines[1000],
              (ReportLine{"line 1007: error: unknown name 'Q': the model has no variable or "
                          "constant of that name",
                          Kind::Marked}));
    EXPECT_EQ(lines[1001], (ReportLine{"and 2 more findings in " + values, Kind::Plain}));
}

// A formula file that loads but holds a likely typo: no box, the warning in Findings; a file
// without findings closes the window.
TEST(FindingsWindow, ListsTheWarningsOfAFormulaFileThatLoaded) {
    AppFixture app;
    // Xx has no formula of its own, so it is read as a constant. That is valid, which is why the
    // file loads, but the name is close enough to X to earn a warning.
    const QString formulas = app.Write("typo.frm", "dX/dt= Xx*X;\n");
    app.CommandWithFile(1012, formulas);
    EXPECT_EQ(app.Dialogs.TakeLog(), (Log{"file: Specify the file with formulas"}));
    EXPECT_TRUE(app.Window->IsMenuItemChecked(1012));
    ASSERT_TRUE(app.Window->FindingsWindow);
    EXPECT_TRUE(Shows(app, app.Window->FindingsWindow));
    EXPECT_EQ(app.Window->FindingsWindow->Lines(),
              (std::vector<ReportLine>{
                  {formulas + ":", Kind::Plain},
                  {"line 1: warning: the constant Xx is one letter away from the variable X: a "
                   "likely typo (a constant needs a value of its own)",
                   Kind::Marked}}));
    app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
    EXPECT_FALSE(app.Window->FindingsWindow);
}

} // namespace
} // namespace zorv::test

namespace zorv {
// GoogleTest finds this overload through the namespace of ReportLine, so it has to stand in zorv
// and not in zorv::test. With it a failed comparison prints the kind and text of each line instead
// of raw bytes.
inline void PrintTo(const ReportLine& line, std::ostream* out) {
    // Indexed by the numeric value of LineKind: the names must keep the order of the enumerators,
    // and a new kind needs an entry here.
    const char* kinds[] = {"plain", "marked", "reading"};
    *out << kinds[static_cast<int>(line.LineKind)] << " \"" << line.Text.toStdString() << "\"";
}
} // namespace zorv
