// The parameter plane window: its CSV is zorv-explore plane's for the same settings, on one
// thread and on every core, for each measure; a click sets both values to the pixel's and
// restarts the run; a drag recomputes the rectangle and Back shows the earlier picture; the
// main window serves its menu while a 2000 x 2000 plane computes, and Cancel stops it at once.

#include "app/PlaneWindow.h"
#include "ExploreWindowsSupport.h"
#include "analysis/FamilyPoints.h"
#include "app/BackgroundSweep.h"
#include "app/ConstantsWindow.h"
#include "app/PictureSvg.h"
#include "app/RunDialog.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "model/RealText.h"

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>

namespace zorv::test {
namespace {

// The unnamed namespace gives this file its own copy; with external linkage it would clash with
// another definition of the same signature linked into one program.
uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

// The measure's text serves three times: as the entry chosen in the dialog, as the command's
// --measure and as the third column's heading in the CSV. Name becomes part of the test's name, so
// it must be unique in the suite and hold only letters, digits and underscores.
struct PlaneCase {
    const char* Name;
    unsigned Threads; // 0: every core
    const char* Measure;
};

struct Henon : ExampleModel {
    Henon() : ExampleModel("henon") {}

    PlaneWindow& Open(const char* measure, unsigned threads) {
        App.Command(CmParameterPlane);
        PlaneWindow& window = *App.Window->LastPlane;
        window.parentWidget()->resize(560, 480);
        AppFixture::Flush();
        PlaneSettingsDialog& dialog = *window.SettingsDialog();
        // These ranges, counts, transient and steps are repeated in Plane and in the --vary texts
        // passed to it; change one side alone and the CSVs no longer match. The unequal counts, 40
        // and 36, help to show up swapped axes.
        dialog.X.From->setText(QStringLiteral("1"));
        dialog.X.To->setText(QStringLiteral("1.4"));
        dialog.X.Count->setValue(40);
        dialog.Y.From->setText(QStringLiteral("0"));
        dialog.Y.To->setText(QStringLiteral("0.3"));
        dialog.Y.Count->setValue(36);
        dialog.Measure->setCurrentText(QString::fromLatin1(measure));
        dialog.Transient->setText(QStringLiteral("100"));
        dialog.Steps->setText(QStringLiteral("300"));
        dialog.Threads->setValue(static_cast<int>(threads));
        dialog.Ok->click();
        AppFixture::Flush();
        window.WaitForResults();
        return window;
    }

    std::string Plane(const std::string& x, const std::string& y, const char* measure,
                      unsigned threads) const {
        // Order matters: the first --vary is the horizontal axis and the CSV's first column, the
        // second the vertical axis and the next column.
        return Explore("plane",
                       {"--vary", x, "--vary", y, "--measure", measure, "--transient", "100",
                        "--steps", "300", "--threads", std::to_string(threads), "--csv", "-"});
    }
};

class PlaneCsv : public testing::TestWithParam<PlaneCase> {};

TEST_P(PlaneCsv, EqualsTheExploreCommandsCsvByteForByte) {
    const PlaneCase test = GetParam();
    const unsigned threads = test.Threads == 0 ? BackgroundSweep::EveryCore() : test.Threads;
    Henon henon;
    PlaneWindow& window = henon.Open(test.Measure, threads);
    EXPECT_EQ(window.windowTitle(),
              QString::fromLatin1("Parameter plane: %1 over A from 1 to 1.4, B from 0 to 0.3")
                  .arg(QString::fromLatin1(test.Measure)));
    EXPECT_EQ(window.PointsDone(), 40u * 36u);
    const std::string explore = henon.Plane("A=1:1.4:40", "B=0:0.3:36", test.Measure, threads);
    EXPECT_EQ(explore.substr(0, explore.find('\n')), std::string("A,B,") + test.Measure);
    ExpectSameText(window.CsvText(), explore);
    // The save dialog is answered from this queue, so the name has to be in it before the action
    // is triggered.
    henon.App.Dialogs.SaveFiles.push_back(henon.App.Directory.filePath("plane.csv"));
    window.SaveCsvAction->trigger();
    ExpectSameText(henon.Saved("plane.csv"), explore);

    const QString picture = henon.App.Directory.filePath("plane.png");
    henon.App.Dialogs.SaveFiles.push_back(picture);
    window.SavePictureAction->trigger();
    EXPECT_EQ(QImage(picture).convertToFormat(QImage::Format_RGB32), window.Picture());

    if (!WindowSvgAvailable()) {
        EXPECT_EQ(window.SaveSvgAction, nullptr);
        return;
    }
    const QString svg = henon.App.Directory.filePath("plane.svg");
    henon.App.Dialogs.SaveFiles.push_back(svg);
    window.SaveSvgAction->trigger();
    const std::string text = henon.Saved("plane.svg");
    EXPECT_EQ(text, window.SvgText());
    // The range's two ends written beside the bar; a line of the bar per row, and no cross: the
    // run's B, the float nearest 0.3, lies just above the range.
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("text")), 2);
    EXPECT_EQ(SvgElements(text, window.Picture().size(), QStringLiteral("polyline")),
              window.Picture().height());
}

// The Lyapunov measure runs on both thread counts, period and escape on one each.
INSTANTIATE_TEST_SUITE_P(Measures, PlaneCsv,
                         testing::Values(PlaneCase{"LyapunovOnOneThread", 1, "lyapunov"},
                                         PlaneCase{"LyapunovOnEveryCore", 0, "lyapunov"},
                                         PlaneCase{"PeriodOnEveryCore", 0, "period"},
                                         PlaneCase{"EscapeOnOneThread", 1, "escape"}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST(PlaneWindow, AClickSetsBothValuesToThePixelsAndRestartsTheRun) {
    Henon henon;
    PlaneWindow& window = henon.Open("lyapunov", 1);
    ASSERT_FALSE(henon.App.Window->RunDialog);
    // The colour bar shares the drawing area, so its width is taken off before a column is turned
    // into a value of A; the height is used whole.
    const int width = window.DrawingArea()->width() - PlaneWindow::ColourBarWidth;
    const int height = window.DrawingArea()->height();
    window.ClickAt(QPoint(101, 50));
    AppFixture::Flush();
    const FormulaSystem& model = *henon.App.Window->Model;
    EXPECT_EQ(BitsOf(ValueOf(model, *FindValueTarget(model, "A"))),
              BitsOf(SweepValueAt(1, 1.4, static_cast<std::size_t>(width), 101)));
    // Rows count down from the top while B grows upwards, so the row is turned round: at a height
    // of 400, row 50 would be point 349 and B would be 0.3 * 349 / 399, about 0.262.
    EXPECT_EQ(BitsOf(ValueOf(model, *FindValueTarget(model, "B"))),
              BitsOf(SweepValueAt(0, 0.3, static_cast<std::size_t>(height),
                                  static_cast<std::size_t>(height - 1 - 50))));
    EXPECT_TRUE(henon.App.Window->RunDialog);
    // The cross marks the pair: black at its centre.
    EXPECT_EQ(window.Picture().pixel(101, 50), qRgb(0, 0, 0));
}

TEST(PlaneWindow, ADragRecomputesTheRectangleAndBackShowsTheEarlierPicture) {
    Henon henon;
    PlaneWindow& window = henon.Open("lyapunov", 0);
    const QImage first = window.Picture();
    // Column 40, row 300 is the lower left corner and gives both low ends; column 300, row 60
    // gives both high ones. They are read before the drag changes what a pixel stands for.
    const auto [x0, y0] = window.PixelValues(QPoint(40, 300));
    const auto [x1, y1] = window.PixelValues(QPoint(300, 60));
    window.DragOver(QPoint(300, 60), QPoint(40, 300));
    window.WaitForResults();
    // The counts stay at 40 and 36, so the smaller rectangle is sampled more finely rather than
    // with fewer points.
    const std::string x = "A=" + RealText(x0) + ":" + RealText(x1) + ":40";
    const std::string y = "B=" + RealText(y0) + ":" + RealText(y1) + ":36";
    ExpectSameText(window.CsvText(), henon.Plane(x, y, "lyapunov", BackgroundSweep::EveryCore()));
    EXPECT_NE(window.Picture(), first);
    window.BackAction->trigger();
    window.WaitForResults();
    EXPECT_EQ(window.Picture(), first);
}

TEST(PlaneWindow, TheColourRangeIsAdjustableAndExponentsCentreOnZero) {
    Henon henon;
    PlaneWindow& window = henon.Open("lyapunov", 0);
    // Ends that are exact opposites put zero in the middle of the colours, and a positive upper
    // end rules out an empty range from 0 to 0.
    const auto [low, high] = window.ColourRange();
    EXPECT_EQ(low, -high);
    EXPECT_GT(high, 0.0);
    const QImage automatic = window.Picture();
    window.ColourLow->setText(QStringLiteral("-0.5"));
    window.ColourHigh->setText(QStringLiteral("0.5"));
    // setText does not emit editingFinished, so the test emits it once both ends are filled in. No
    // wait for results follows: the new colours must show in the picture at once.
    window.ColourHigh->editingFinished();
    EXPECT_EQ(window.ColourRange(), (std::pair{-0.5, 0.5}));
    EXPECT_NE(window.Picture(), automatic);
    // Emptying one end brings back the automatic range at both, though the test itself does not
    // clear the -0.5 in the other field.
    window.ColourHigh->setText(QString());
    window.ColourHigh->editingFinished();
    EXPECT_EQ(window.ColourRange(), (std::pair{low, high}));
}

TEST(PlaneWindow, TheMenuIsServedWhileALargePlaneComputesAndCancelStopsItAtOnce) {
    Henon henon;
    henon.App.Command(CmParameterPlane);
    PlaneWindow& window = *henon.App.Window->LastPlane;
    PlaneWindowSettings settings = window.Settings();
    // That makes 4,000,000 points, enough to be still computing when the menu is used. They go in
    // through Start, because Open would wait for the whole plane.
    settings.X = {"A", 1.0, 1.4, 2000};
    settings.Y = {"B", 0.0, 0.3, 2000};
    window.Start(settings);
    ASSERT_TRUE(window.Computing());
    QCoreApplication::processEvents();
    henon.App.Window->MenuAction(CmConstantsWindow)->trigger();
    QCoreApplication::processEvents();
    window.Poll();
    EXPECT_TRUE(henon.App.Window->ConstantsList);
    EXPECT_TRUE(window.Computing());
    EXPECT_TRUE(window.CancelButton->isEnabled());

    const auto start = std::chrono::steady_clock::now();
    window.CancelButton->click();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
    EXPECT_FALSE(window.Computing());
    // Fewer than all 4,000,000 points done shows that the sweep was cut short and had not simply
    // come to its end.
    EXPECT_LT(window.PointsDone(), 2000u * 2000u);
}

TEST(PlaneWindow, TheSettingsReopenFromItsMenuAndARangeTheWrongWayIsRefused) {
    Henon henon;
    PlaneWindow& window = henon.Open("period", 1);
    window.SettingsAction->trigger();
    PlaneSettingsDialog& dialog = *window.SettingsDialog();
    EXPECT_EQ(dialog.X.Name->currentText(), QStringLiteral("A"));
    EXPECT_EQ(dialog.Y.Name->currentText(), QStringLiteral("B"));
    EXPECT_EQ(dialog.Measure->currentText(), QStringLiteral("period"));
    EXPECT_EQ(dialog.X.Count->value(), 40);
    // The range of A stays valid, so the refusal comes from B alone, which would run from 0 down
    // to -1.
    dialog.Y.To->setText(QStringLiteral("-1"));
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Problem, QStringLiteral("A range's start must be below its end"));
    // These defaults come from a plain PlaneWindowSettings and need no model. Measure here is the
    // whole group of measure settings, not the measure's name.
    const PlaneSettings defaults = PlaneWindowSettings{}.Measure;
    EXPECT_EQ(defaults.Transient, 1000u);
    EXPECT_EQ(defaults.Steps, 1000u);
}

} // namespace
} // namespace zorv::test
