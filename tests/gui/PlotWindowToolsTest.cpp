// The plot window's own tools: the menu and how it opens, points and lines, the zooms, the
// picture and the plotted states saved, and a transient left out.

#include "views/PlotWindow.h"

#include "ViewsTestSupport.h"
#include "platform/RecordingDialogs.h"
#include "views/SkipStepsDlg.h"
#include "views/picture/PlotZoom.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <map>

namespace zorv {
namespace {

using test::PixelAt;
using test::White;
using Tool = PlotWindow::Tool;

// A move carries no button of its own but reports the right one as held; a press and a release
// name the right button, and after the release none is held.
void SendMouse(QWidget& window, QEvent::Type type, QPoint at) {
    const Qt::MouseButtons held =
        type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::RightButton;
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::RightButton;
    QMouseEvent event(type, QPointF(at), window.mapToGlobal(QPointF(at)), button, held,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

// The texts the menu shows, separators as empty texts.
QStringList Entries(const QMenu& menu) {
    QStringList texts;
    for (const QAction* action : menu.actions())
        texts << action->text();
    return texts;
}

// Comparing two QImages also compares their pixel formats, so pictures from a file, the clipboard
// or a window are brought to one format first.
QImage Rgb32(const QImage& image) {
    return image.convertToFormat(QImage::Format_RGB32);
}

class PlotWindowToolsTest : public testing::Test {
protected:
    PlotWindowToolsTest() {
        // Model is initialised before the constructor's body runs, so it exists here. The points
        // test passes the same 5 and 3 to TrajectoryPenIndex; change them together.
        Model->ColorCount = 5;
        Model->ColorStepInterval = 3;
    }

    // Y against X, value v at column 10 + v and row 110 - v in a 220 x 120 window.
    std::unique_ptr<PlotWindow> MakeWindow(float xFrom = 0, float xTo = 200, float yFrom = 0,
                                           float yTo = 100) {
        auto window = std::make_unique<PlotWindow>(nullptr, *Model, 1, 2, xFrom, xTo, yFrom, yTo);
        window->resize(220, 120);
        // Without a paint the first update would make a picture of 19 x 19, and the pixel
        // positions used below would not hold.
        test::Screen(*window); // the paint that measures
        return window;
    }

    // Three engine calls of ten states on a spiral around (100, 50): steps 1..30.
    void Run(PlotWindow& window) {
        for (int call = 1; call <= 3; ++call) {
            std::vector<std::vector<float>> rows;
            for (int j = 1; j <= 10; ++j) {
                // Steps run on across the calls: call 2, row 3 is step 13. The spiral strays at
                // most 75 units sideways and 39 up or down, at step 30, so it stays within the
                // default ranges 0..200 and 0..100.
                const int s = 10 * (call - 1) + j;
                rows.push_back({100.0f + 2.5f * s * std::cos(0.6f * s),
                                50.0f + 1.3f * s * std::sin(0.6f * s)});
            }
            test::SetStepResult(*Model, 10 * call, rows);
            SendMessage(&window, UM_UPDATE);
        }
    }

    std::unique_ptr<FormulaSystem> Model = test::MakeModel({"X", "Y"});
    // Plays the user: names put into SaveFiles answer the coming save requests, which are
    // recorded, as are the messages shown.
    RecordingDialogs Dialogs;
    // A new directory for each test, removed with the fixture; the file count in the full disk
    // test relies on it starting empty.
    QTemporaryDir Directory;
};

TEST_F(PlotWindowToolsTest, ARightClickWithoutADragOpensTheToolsAndADragStaysTheMarker) {
    auto window = MakeWindow();
    window->show();
    SendMouse(*window, QEvent::MouseButtonPress, {40, 40});
    SendMouse(*window, QEvent::MouseButtonRelease, {40, 40});
    QMenu& menu = *window->ToolsMenu();
    ASSERT_TRUE(menu.isVisible());
    EXPECT_EQ(Entries(menu),
              (QStringList{"Draw &points", "Draw &lines", "", "&Zoom to the marked rectangle",
                           "Zoom &out", "&Back to the set ranges", "&Ranges from the kept states",
                           "", "&Fit the picture to the window", "Follow the &window's size",
                           "&Axes with ticks and names", "Pointer positio&n in the status line",
                           "Scroll with the s&tep", "", "&Save picture as PNG…", "&Copy picture",
                           "Save the plotted states as CS&V…", "", "S&kip the first N steps…"}));
    EXPECT_TRUE(window->ToolAction(Tool::DrawLines)->isChecked()); // lines by default
    EXPECT_FALSE(window->ToolAction(Tool::DrawPoints)->isChecked());
    EXPECT_FALSE(window->ToolAction(Tool::ZoomToMarked)->isEnabled());
    // Hidden before the drag, or the check that a drag opens nothing would still see the menu of
    // the click.
    menu.hide();

    // A drag draws the marker, opens nothing, and gives the zoom its rectangle.
    SendMouse(*window, QEvent::MouseButtonPress, {40, 40});
    SendMouse(*window, QEvent::MouseMove, {90, 80});
    SendMouse(*window, QEvent::MouseButtonRelease, {90, 80});
    EXPECT_FALSE(menu.isVisible());
    EXPECT_EQ(PixelAt(test::Screen(*window), 40, 40), test::Black);
    // The drag leaves the menu closed, so it is opened directly to look at its entries.
    window->ShowToolsMenu({10, 10});
    EXPECT_TRUE(window->ToolAction(Tool::ZoomToMarked)->isEnabled());
    menu.hide();
}

TEST_F(PlotWindowToolsTest, TheMenuKeyAndShiftF10OpenTheTools) {
    auto window = MakeWindow();
    window->show();
    for (const auto& [key, modifiers] :
         {std::pair{Qt::Key_Menu, Qt::NoModifier}, std::pair{Qt::Key_F10, Qt::ShiftModifier}}) {
        QKeyEvent press(QEvent::KeyPress, key, modifiers);
        QCoreApplication::sendEvent(window.get(), &press);
        EXPECT_TRUE(window->ToolsMenu()->isVisible()) << key;
        // Hidden after each key, so that no check can pass on a menu an earlier key opened.
        window->ToolsMenu()->hide();
    }
    QKeyEvent f10(QEvent::KeyPress, Qt::Key_F10, Qt::NoModifier);
    QCoreApplication::sendEvent(window.get(), &f10);
    EXPECT_FALSE(window->ToolsMenu()->isVisible());
}

TEST_F(PlotWindowToolsTest, PointsShowOnePixelPerStateInThePenOfItsStep) {
    auto window = MakeWindow();
    // Taken before any state is drawn, so whatever differs from it later was drawn for the states.
    const QImage background = test::Screen(*window);
    Run(*window);
    // The states have already been drawn as lines. No update follows, so the points must come from
    // the kept states.
    window->ToolAction(Tool::DrawPoints)->trigger();
    EXPECT_TRUE(window->ToolAction(Tool::DrawPoints)->isChecked());
    const QImage screen = test::Screen(*window);
    // Where each state lies, in its pen; nothing else differs from the background.
    std::map<std::pair<int, int>, QRgb> expected;
    for (int s = 1; s <= 30; ++s) {
        const double x = 100.0f + 2.5f * s * std::cos(0.6f * s);
        const double y = 50.0f + 1.3f * s * std::sin(0.6f * s);
        // One unit is one pixel. Step 1 lies at about x = 102.06 and y = 50.73, which round to 102
        // and 51 and give column 112, row 59.
        const int column = 10 + static_cast<int>(std::nearbyint(static_cast<float>(x)));
        const int row = 110 - static_cast<int>(std::nearbyint(static_cast<float>(y)));
        // Where two states share a pixel the assignment keeps the later step, whose point is drawn
        // over the earlier one.
        expected[{column, row}] = TrajectoryColor(TrajectoryPenIndex(s, 5, 3)).rgb();
    }
    std::map<std::pair<int, int>, QRgb> drawn;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (PixelAt(screen, x, y) != PixelAt(background, x, y))
                drawn[{x, y}] = PixelAt(screen, x, y);
    EXPECT_EQ(drawn, expected);

    window->ToolAction(Tool::DrawLines)->trigger();
    // This window draws lines from the start, update by update; the redraw after switching back
    // must give the same pixels.
    auto lines = MakeWindow();
    Run(*lines);
    EXPECT_EQ(Rgb32(window->Picture().Picture()), Rgb32(lines->Picture().Picture()));
}

// At the end of single precision the zooms that cannot be made are shown disabled.
TEST_F(PlotWindowToolsTest, AZoomThatSinglesCannotMakeIsDisabled) {
    const float one = 1.0f;
    // Neighbouring singles have no value between them. Columns 40 to 60 cover 0.15 to 0.25 of this
    // range, and both ends would round to 1, leaving it empty.
    const float next = std::nextafter(one, 2.0f);
    auto narrow = MakeWindow(one, next, 0, 100);
    narrow->show();
    SendMouse(*narrow, QEvent::MouseButtonPress, {40, 40});
    SendMouse(*narrow, QEvent::MouseMove, {60, 60});
    SendMouse(*narrow, QEvent::MouseButtonRelease, {60, 60});
    // Makes sure the entry is disabled because of the ranges and not for want of a marked
    // rectangle.
    ASSERT_TRUE(narrow->MarkedRectangle().has_value());
    narrow->ShowToolsMenu({10, 10});
    EXPECT_FALSE(narrow->ToolAction(Tool::ZoomToMarked)->isEnabled());
    EXPECT_TRUE(narrow->ToolAction(Tool::ZoomOut)->isEnabled());
    narrow->ToolsMenu()->hide();

    const float largest = std::numeric_limits<float>::max();
    // The range already ends at the largest singles. Zooming out doubles the width about its
    // middle, so the new ends would overflow.
    auto wide = MakeWindow(-largest, largest, 0, 100);
    wide->show();
    wide->ShowToolsMenu({10, 10});
    EXPECT_FALSE(wide->ToolAction(Tool::ZoomOut)->isEnabled());
    wide->ToolsMenu()->hide();
}

TEST_F(PlotWindowToolsTest, AZoomDrawsTheKeptStatesAsAFreshWindowWithThoseRangesWould) {
    auto window = MakeWindow();
    Run(*window);
    SendMouse(*window, QEvent::MouseButtonPress, {60, 30});
    SendMouse(*window, QEvent::MouseMove, {150, 90});
    SendMouse(*window, QEvent::MouseButtonRelease, {150, 90});
    window->ToolAction(Tool::ZoomToMarked)->trigger();
    // A reference to the window's live picture, so the checks after the later zooms read the new
    // ranges through it too.
    const PlotPicture& zoomed = window->Picture();
    // Columns 60..150 show 50..140, rows 90..30 show 20..80.
    EXPECT_EQ(zoomed.XFrom, 50.0f);
    EXPECT_EQ(zoomed.XTo, 140.0f);
    EXPECT_EQ(zoomed.YFrom, 20.0f);
    EXPECT_EQ(zoomed.YTo, 80.0f);
    auto fresh = MakeWindow(50, 140, 20, 80);
    // Replays the same steps through the shared model. The first window is sent no update
    // meanwhile, so its kept states stay as they are.
    Run(*fresh);
    EXPECT_EQ(Rgb32(zoomed.Picture()), Rgb32(fresh->Picture().Picture()));
    EXPECT_EQ(Rgb32(test::Screen(*window)), Rgb32(test::Screen(*fresh)));
    EXPECT_FALSE(window->MarkedRectangle().has_value()); // used up

    window->ToolAction(Tool::ZoomOut)->trigger();
    EXPECT_EQ(zoomed.XFrom, 5.0f);
    EXPECT_EQ(zoomed.XTo, 185.0f);
    // Zooming out keeps the middle and doubles the width: X 50..140 is centred on 95 and becomes
    // 5..185, and Y 20..80 becomes -10..110.
    auto wider = MakeWindow(5, 185, -10, 110);
    Run(*wider);
    EXPECT_EQ(Rgb32(zoomed.Picture()), Rgb32(wider->Picture().Picture()));

    // Returns straight to the ranges the window was made with, not back by one zoom.
    window->ToolAction(Tool::BackToSetRanges)->trigger();
    auto original = MakeWindow();
    Run(*original);
    EXPECT_EQ(Rgb32(zoomed.Picture()), Rgb32(original->Picture().Picture()));
}

TEST_F(PlotWindowToolsTest, TheSavedPngIsTheWindowsPictureAndTheCopyToo) {
    auto window = MakeWindow();
    Run(*window);
    const QString name = Directory.filePath("plot.png");
    // The answer is queued before the trigger, because the save dialog asks for it while the
    // action runs.
    Dialogs.SaveFiles.push_back(name);
    window->ToolAction(Tool::SavePng)->trigger();
    ASSERT_EQ(Dialogs.SaveRequests.size(), 1u);
    EXPECT_EQ(Dialogs.SaveRequests[0].Title, "Save the picture as PNG");
    EXPECT_EQ(Dialogs.SaveRequests[0].DefaultExtension, "png");
    const QImage saved(name);
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(Rgb32(saved), Rgb32(window->Picture().Picture()));
    EXPECT_TRUE(Dialogs.Messages.empty());

    window->ToolAction(Tool::CopyPicture)->trigger();
    EXPECT_EQ(Rgb32(QGuiApplication::clipboard()->image()), Rgb32(window->Picture().Picture()));

    // A file that cannot be written is told.
    Dialogs.SaveFiles.push_back(Directory.filePath("no/such/folder/plot.png"));
    window->ToolAction(Tool::SavePng)->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{"The picture cannot be written to " +
                                                  Directory.filePath("no/such/folder/plot.png")});
}

// Run by its own test with the write faults preloaded (a full disk part way through the
// temporary file beside the saved one); skipped elsewhere.
TEST_F(PlotWindowToolsTest, AFullDiskLeavesTheOldPictureAndStatesAsTheyWere) {
    if (std::getenv("ZORV_FAULTS_PRELOADED") == nullptr)
        GTEST_SKIP() << "needs the write faults preloaded";
    auto window = MakeWindow();
    Run(*window);
    const auto readAll = [](const QString& name) {
        QFile file(name);
        // A file that cannot be opened reads as "(none)", so one that has vanished fails the
        // comparison with the old bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(none)");
    };
    // ASSERT_TRUE needs a function that returns void, and a failure leaves just this lambda. The
    // file is closed on return, before the fault is set up.
    const auto writeAll = [](const QString& name, const QByteArray& bytes) {
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    };
    struct Case {
        Tool Save;
        const char* Name;
        const char* Message;
    };
    for (const Case& c : {Case{Tool::SavePng, "plot.png", "The picture cannot be written to "},
                          Case{Tool::SaveCsv, "states.csv", "The states cannot be written to "}}) {
        const QString name = Directory.filePath(QString::fromLatin1(c.Name));
        writeAll(name, "the old bytes\n");
        // For plot.png the pattern is .plot.png.*, which fits a hidden temporary file beside it
        // but not plot.png itself.
        setenv("ZORV_FAULT_FILE", (std::string(".") + c.Name + ".*").c_str(), 1);
        setenv("ZORV_FAULT_AFTER", "5", 1);
        Dialogs.Messages.clear();
        Dialogs.SaveFiles.push_back(name);
        window->ToolAction(c.Save)->trigger();
        unsetenv("ZORV_FAULT_FILE");
        EXPECT_EQ(Dialogs.MessageTexts(), QStringList{QString::fromLatin1(c.Message) + name})
            << c.Name;
        EXPECT_EQ(readAll(name), "the old bytes\n") << c.Name;
        // Hidden files are counted so that a leftover temporary file shows up. The PNG case
        // expects 1 file and the CSV case 2, because plot.png is still there.
        EXPECT_EQ(QDir(Directory.path()).entryList(QDir::Hidden | QDir::Files).size(),
                  1 + (c.Save == Tool::SaveCsv))
            << c.Name;
    }
}

TEST_F(PlotWindowToolsTest, TheCsvHasAHeaderAndOneRowPerKeptState) {
    auto window = MakeWindow();
    Run(*window);
    Model->Undefined[2] = 1; // Y undefined after this call
    test::SetStepResult(*Model, 31, {{70, 30}});
    SendMessage(window.get(), UM_UPDATE);
    const QString name = Directory.filePath("states.csv");
    Dialogs.SaveFiles.push_back(name);
    window->ToolAction(Tool::SaveCsv)->trigger();
    QFile file(name);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QList<QByteArray> lines = file.readAll().split('\n');
    ASSERT_EQ(lines.size(), 1 + 31 + 1); // the last line end leaves an empty piece
    EXPECT_EQ(lines[0], "t,X,Y");
    const auto shortest = [](float value) {
        char text[32];
        // std::to_chars writes the shortest digits that read back as the same float and adds no
        // terminating null, so the length comes from the returned pointer.
        return QByteArray(text, std::to_chars(text, text + 32, value).ptr - text);
    };
    const int s = 1;
    EXPECT_EQ(lines[1], "1," + shortest(100.0f + 2.5f * s * std::cos(0.6f * s)) + "," +
                            shortest(50.0f + 1.3f * s * std::sin(0.6f * s)));
    // An undefined Y leaves its field empty, but the row and its commas stay, so the columns still
    // line up.
    EXPECT_EQ(lines[31], "31,70,");
    EXPECT_EQ(lines[32], "");
    EXPECT_EQ(window->Picture().States().Size(), 31u);
}

TEST_F(PlotWindowToolsTest, SkipLeavesOutTheFirstStepsOfTheTrajectory) {
    auto window = MakeWindow();
    Run(*window);
    // The action does not return until its modal dialog closes, so the answers are queued
    // beforehand; the timer fires inside the dialog's own event loop.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<SkipStepsDlg*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->ControlText(SkipStepsDlg::IdSteps), "0");
        dialog->SetControlText(SkipStepsDlg::IdSteps, "-3");
        dialog->Command(IdOk); // refused, the dialog stays
        // The refused -3 left the dialog open, so the pointer still holds; the spaces around 12
        // are accepted.
        dialog->SetControlText(SkipStepsDlg::IdSteps, " 12 ");
        dialog->Command(IdOk);
    });
    window->ToolAction(Tool::SkipSteps)->trigger();
    EXPECT_EQ(Dialogs.MessageTexts(), QStringList{SkipStepsMessage});
    EXPECT_EQ(window->Picture().SkipSteps, 12);
    // The skip also applies to states already kept: steps 1 to 12 of the 30 go, which leaves 18,
    // the first of them step 13.
    EXPECT_EQ(window->Picture().States().Size(), 18u);
    EXPECT_EQ(window->Picture().States()[0].Step, 13);
}

} // namespace
} // namespace zorv
