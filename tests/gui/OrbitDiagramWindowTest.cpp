// The orbit diagram window: its CSV is zorv-explore orbit's for the same settings, on one
// thread and on every core; a drag recomputes the range dragged over and Back shows the earlier
// picture again; a click sets the constant to its column's value and restarts the run; the
// main window serves its menu while a long diagram computes, and Cancel stops it at once.

#include "app/OrbitDiagramWindow.h"
#include "ExploreWindowsSupport.h"
#include "analysis/FamilyPoints.h"
#include "app/BackgroundSweep.h"
#include "app/CommandIds.h"
#include "app/ConstantsWindow.h"
#include "app/PictureSvg.h"
#include "app/RunDialog.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "model/RealText.h"

#include <QAction>
#include <QComboBox>
#include <QFileInfo>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace zorv::test {
namespace {

// Copying the bytes lets the tests compare floats bit by bit: 0.0 and -0.0 then differ, and a
// value one rounding step off fails, where a tolerant comparison would let it pass.
uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// Settings given to Open and to Explore have to agree, since the tests compare the window's CSV
// with the command's output. The range and count reach Explore inside the text of vary, as in
// R=2.5:4:301.
struct Logistic : ExampleModel {
    Logistic() : ExampleModel("logistic") {}

    // The window opened from the menu, its dialog filled in and confirmed.
    OrbitDiagramWindow& Open(const QString& from, const QString& to, int count, int transient,
                             int record, unsigned threads) {
        App.Command(CmOrbitDiagram);
        OrbitDiagramWindow& window = *App.Window->LastOrbitDiagram;
        // The size is set before the dialog is confirmed, because a pixel column stands for a
        // value of the range: the tests name columns up to 310, which must lie inside the drawing
        // area.
        window.parentWidget()->resize(500, 400);
        AppFixture::Flush();
        OrbitSettingsDialog& dialog = *window.SettingsDialog();
        dialog.From->setText(from);
        dialog.To->setText(to);
        dialog.Count->setValue(count);
        dialog.Transient->setText(QString::number(transient));
        dialog.Record->setValue(record);
        dialog.Threads->setValue(static_cast<int>(threads));
        dialog.Ok->click();
        AppFixture::Flush();
        // Confirming the dialog starts the sweep in the background, so the picture and the CSV are
        // complete only after this wait. A test that needs the window while it computes cannot go
        // through Open.
        window.WaitForResults();
        return window;
    }

    // zorv-explore orbit's CSV on standard output for the same files and settings.
    std::string Explore(const std::string& vary, int transient, int record, unsigned threads) {
        // The base class is named because this four-parameter Explore hides the inherited one; an
        // unqualified call with two arguments would not compile.
        return ExampleModel::Explore("orbit",
                                     {"--vary", vary, "--plot", "X", "--transient",
                                      std::to_string(transient), "--record", std::to_string(record),
                                      "--threads", std::to_string(threads), "--csv", "-"});
    }
};

class OrbitDiagramCsv : public testing::TestWithParam<unsigned> {};

TEST_P(OrbitDiagramCsv, EqualsTheExploreCommandsCsvByteForByte) {
    // A parameter of 0 is turned into a real count here, since the same number goes to the dialog
    // and to the command's --threads.
    const unsigned threads = GetParam() == 0 ? BackgroundSweep::EveryCore() : GetParam();
    Logistic logistic;
    OrbitDiagramWindow& window = logistic.Open("2.5", "4", 301, 500, 60, threads);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Orbit diagram: R from 2.5 to 4"));
    EXPECT_EQ(window.PointsDone(), 301u);
    const std::string explore = logistic.Explore("R=2.5:4:301", 500, 60, threads);
    // Twelve characters cover the header's 8, the line break and the 3 of the first value.
    // Checking them keeps two equally empty or wrong texts from passing the comparison that
    // follows.
    EXPECT_EQ(explore.substr(0, 12), "R,step,X\n2.5");
    ExpectSameText(window.CsvText(), explore);

    const QString saved = logistic.App.Directory.filePath("orbit.csv");
    logistic.App.Dialogs.SaveFiles.push_back(saved);
    window.SaveCsvAction->trigger();
    QFile file(saved);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    ExpectSameText(file.readAll().toStdString(), explore);

    const QString picture = logistic.App.Directory.filePath("orbit.png");
    logistic.App.Dialogs.SaveFiles.push_back(picture);
    window.SavePictureAction->trigger();
    // Equality of QImage includes the pixel format, and a PNG may load in a different one from the
    // window's, so the loaded picture is converted first.
    EXPECT_EQ(QImage(picture).convertToFormat(QImage::Format_RGB32), window.Picture());

    if (!WindowSvgAvailable()) {
        EXPECT_EQ(window.SaveSvgAction, nullptr);
        return;
    }
    const QString svg = logistic.App.Directory.filePath("orbit.svg");
    logistic.App.Dialogs.SaveFiles.push_back(svg);
    window.SaveSvgAction->trigger();
    const std::string text = logistic.Saved("orbit.svg");
    EXPECT_EQ(text, window.SvgText());
    // The density as one image, the run's value of R as one line over it.
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("image")), 1);
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("polyline")), 1);
}

// 1 thread, and every core (0).
INSTANTIATE_TEST_SUITE_P(Threads, OrbitDiagramCsv, testing::Values(1u, 0u), [](const auto& info) {
    return info.param == 0 ? std::string("EveryCore") : std::string("OneThread");
});

TEST(OrbitDiagramWindow, ADragRecomputesTheRangeAndBackShowsTheEarlierPicture) {
    Logistic logistic;
    OrbitDiagramWindow& window = logistic.Open("2.8", "4", 200, 300, 50, 0);
    const QImage first = window.Picture();
    const QString firstTitle = window.windowTitle();

    // Both ends are read before the drag, while the columns still stand for 2.8 to 4; afterwards
    // the same columns mean the narrower range. Their texts must read back as the numbers the
    // window uses, or the command would sweep slightly different values.
    const std::string from = RealText(window.ColumnValue(120));
    const std::string to = RealText(window.ColumnValue(310));
    window.DragOver(QPoint(310, 20), QPoint(120, 90));
    window.WaitForResults();
    EXPECT_EQ(window.windowTitle(),
              QString::fromStdString("Orbit diagram: R from " + from + " to " + to));
    // The rows dragged over are about a fifth of those shown: four times the record.
    EXPECT_EQ(window.Settings().Record, 200u);
    // The count of 200 and the transient of 300 carry over from the first picture. The record
    // alone grows, from 50 to 200, and the command is given the same.
    ExpectSameText(window.CsvText(), logistic.Explore("R=" + from + ":" + to + ":200", 300, 200,
                                                      BackgroundSweep::EveryCore()));
    const QImage zoomed = window.Picture();
    EXPECT_NE(zoomed, first);
    EXPECT_TRUE(window.CanGoBack());
    EXPECT_FALSE(window.CanGoForward());

    // One drag leaves one step of history: Back reaches the first picture and is then disabled,
    // and Forward returns to the zoomed one. Each step is waited for before its picture is read.
    window.BackAction->trigger();
    window.WaitForResults();
    EXPECT_EQ(window.windowTitle(), firstTitle);
    EXPECT_EQ(window.Picture(), first);
    EXPECT_FALSE(window.BackAction->isEnabled());
    window.ForwardAction->trigger();
    window.WaitForResults();
    EXPECT_EQ(window.Picture(), zoomed);
}

TEST(OrbitDiagramWindow, AClickSetsTheConstantToItsColumnsValueAndRestartsTheRun) {
    Logistic logistic;
    OrbitDiagramWindow& window = logistic.Open("2.5", "4", 100, 100, 20, 1);
    ASSERT_FALSE(logistic.App.Window->RunDialog);
    const int width = window.DrawingArea()->width();
    ASSERT_GT(width, 300);
    window.ClickAt(QPoint(137, 40));
    AppFixture::Flush();
    const FormulaSystem& model = *logistic.App.Window->Model;
    const float value = ValueOf(model, *FindValueTarget(model, "R"));
    // The columns take in both ends of the range, so column 137 is point 137 of a sweep with as
    // many points as columns. The next check works it out by hand in double and rounds to float
    // last: at a width of 301 it would be 2.5 + 205.5 / 300 = 3.185.
    EXPECT_EQ(BitsOf(value), BitsOf(SweepValueAt(2.5, 4, static_cast<std::size_t>(width), 137)));
    EXPECT_EQ(BitsOf(value), BitsOf(static_cast<float>(2.5 + 137 * 1.5 / (width - 1))));
    EXPECT_TRUE(logistic.App.Window->RunDialog);
    EXPECT_EQ(logistic.App.Window->Sources().Settings,
              std::vector<std::string>{"R=" + RealText(value)});
    // The line marks the new value: its column is red from top to bottom.
    const QImage picture = window.Picture();
    EXPECT_EQ(picture.pixel(137, 0), qRgb(200, 0, 0));
    EXPECT_EQ(picture.pixel(137, picture.height() - 1), qRgb(200, 0, 0));
}

TEST(OrbitDiagramWindow, TheMenuIsServedWhileItComputesAndCancelStopsItAtOnce) {
    Logistic logistic;
    logistic.App.Command(CmOrbitDiagram);
    OrbitDiagramWindow& window = *logistic.App.Window->LastOrbitDiagram;
    OrbitDiagramSettings settings = window.Settings();
    settings.From = 3;
    settings.To = 4;
    settings.Count = 100000;
    settings.Transient = 1000000; // about 10^11 iterations: minutes on every core
    window.Start(settings);
    ASSERT_TRUE(window.Computing());
    QCoreApplication::processEvents();
    logistic.App.Window->MenuAction(CmConstantsWindow)->trigger();
    QCoreApplication::processEvents();
    EXPECT_TRUE(logistic.App.Window->ConstantsList);
    // Still computing at this point shows that the menu command was served during the sweep and
    // not after it.
    EXPECT_TRUE(window.Computing());
    window.Poll();
    EXPECT_TRUE(window.CancelButton->isEnabled());

    const auto start = std::chrono::steady_clock::now();
    // A directly connected handler runs inside click(), so the time taken covers the cancelling
    // itself, and the state below is checked without processing further events.
    window.CancelButton->click();
    const auto took = std::chrono::steady_clock::now() - start;
    EXPECT_LT(took, std::chrono::milliseconds(200));
    EXPECT_FALSE(window.Computing());
    EXPECT_FALSE(window.CancelButton->isEnabled());
}

// The SVG is written whole: where its file cannot be created, the box says why and no file is
// left; an existing file stays as it was.
TEST(OrbitDiagramWindow, AnSvgThatCannotBeCreatedIsNamedWithTheReason) {
    if (!WindowSvgAvailable())
        GTEST_SKIP() << "built without SVG";
    Logistic logistic;
    OrbitDiagramWindow& window = logistic.Open("3", "3.5", 10, 10, 5, 1);
    // Taking the log empties it of what opening the window wrote, so the comparison below sees
    // just the save dialog and the box.
    logistic.App.Dialogs.TakeLog();
    const QString missing = logistic.App.Directory.filePath("missing/orbit.svg");
    logistic.App.Dialogs.SaveFiles.push_back(missing);
    EXPECT_FALSE(window.SaveSvg());
    EXPECT_EQ(logistic.App.Dialogs.TakeLog(),
              (std::vector<std::string>{"save: Save the orbit diagram as SVG",
                                        "box: Cannot create the file " + missing.toStdString() +
                                            ": No such file or directory | <none> | exclamation"}));
    EXPECT_FALSE(QFileInfo::exists(missing));
}

TEST(OrbitDiagramWindow, TheSettingsReopenFromItsMenuAndARangeTheWrongWayIsRefused) {
    Logistic logistic;
    OrbitDiagramWindow& window = logistic.Open("3", "3.5", 10, 10, 5, 1);
    window.SettingsAction->trigger();
    OrbitSettingsDialog& dialog = *window.SettingsDialog();
    EXPECT_EQ(dialog.Varied->currentText(), QStringLiteral("R"));
    EXPECT_EQ(dialog.From->text(), QStringLiteral("3"));
    EXPECT_EQ(dialog.To->text(), QStringLiteral("3.5"));
    EXPECT_EQ(dialog.Count->value(), 10);
    EXPECT_EQ(dialog.Record->value(), 5);
    // With From still at 3, an end of 2 turns the range round. Result() is asked directly, without
    // OK; it comes back empty and Problem holds the reason.
    dialog.To->setText(QStringLiteral("2"));
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Problem, QStringLiteral("The range's start must be below its end"));
    dialog.To->setText(QStringLiteral("x"));
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Problem, QStringLiteral("The range's ends must be numbers"));
    // The defaults are zorv-explore orbit's.
    const OrbitDiagramSettings defaults =
        OrbitDiagramWindow::DefaultSettings(*logistic.App.Window->Model);
    EXPECT_EQ(defaults.Transient, 1000u);
    EXPECT_EQ(defaults.Record, 200u);
    EXPECT_EQ(defaults.Varied, "R");
    EXPECT_EQ(defaults.Plotted, "X");
}

} // namespace
} // namespace zorv::test
