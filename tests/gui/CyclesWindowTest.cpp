// The cycles window: its CSV is zorv-explore fixed's for the same settings, on one thread and
// on every core, with and without the orbit numbers; a click on a row sets the state to the
// row's point as values lines would, in the model's precision, and starts the run there.

#include "app/CyclesWindow.h"
#include "ExploreWindowsSupport.h"
#include "app/BackgroundSweep.h"
#include "app/RunDialog.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "files/ValueTargets.h"
#include "model/FormulaSystem.h"
#include "platform/AppSettings.h"

#include <QAction>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTableWidget>

#include <gtest/gtest.h>

#include <algorithm>
#include <bit>

#include <cstring>

namespace zorv::test {
namespace {

// One parameter set of the comparison; Name becomes the last part of the test's name, so it must
// hold letters and digits that googletest accepts.
struct CyclesCase {
    const char* Name;
    unsigned Threads; // 0: every core
    bool Orbits;
    const char* Box; // "" for the bounds
};

class CyclesCsv : public testing::TestWithParam<CyclesCase> {};

// Opens the cycles window through the menu, fills in its settings dialog, accepts it and waits
// until the search is over, so a caller can read Points() and the table at once. The reference
// leads into henon's main window, so henon must outlive its use.
CyclesWindow& Open(ExampleModel& henon, int period, int starts, bool orbits, const char* box,
                   unsigned threads) {
    henon.App.Command(CmCycles);
    CyclesWindow& window = *henon.App.Window->LastCycles;
    CyclesSettingsDialog& dialog = *window.SettingsDialog();
    dialog.MaxPeriod->setValue(period);
    dialog.Starts->setValue(starts);
    dialog.Orbits->setChecked(orbits);
    dialog.Box->setText(QString::fromLatin1(box));
    dialog.Threads->setValue(static_cast<int>(threads));
    // OK hands over the settings, so the fields have to be filled before it. The wait comes last
    // because the search may run on other threads.
    dialog.Ok->click();
    AppFixture::Flush();
    window.WaitForResults();
    return window;
}

TEST_P(CyclesCsv, EqualsTheExploreCommandsCsvByteForByte) {
    const CyclesCase test = GetParam();
    // Zero becomes a real number here, so the dialog and the command line get the same thread
    // count.
    const unsigned threads = test.Threads == 0 ? BackgroundSweep::EveryCore() : test.Threads;
    ExampleModel henon("henon");
    CyclesWindow& window = Open(henon, 6, 400, test.Orbits, test.Box, threads);
    EXPECT_EQ(window.windowTitle(), QStringLiteral("Cycles: periods 1 to 6"));
    std::vector<std::string> words = {"--max-period", "6",         "--starts",
                                      "400",          "--threads", std::to_string(threads)};
    if (test.Orbits)
        words.push_back("--orbits");
    // An empty box leaves the option out, as the dialog's field is left empty; both sides then
    // take the bounds.
    if (*test.Box != 0) {
        words.push_back("--box");
        words.push_back(test.Box);
    }
    const std::string explore = henon.Explore("fixed", words);
    // The first line alone is compared, so a wrong column shows up as readable text. The model has
    // two variables, hence two multipliers, each with a real and an imaginary part.
    EXPECT_EQ(explore.substr(0, explore.find('\n')),
              test.Orbits ? "period,orbit,X,Y,multiplier1_re,multiplier1_im,multiplier2_re,"
                            "multiplier2_im,stable"
                          : "period,X,Y,multiplier1_re,multiplier1_im,multiplier2_re,"
                            "multiplier2_im,stable");
    // The Henon map has at most two fixed points, so more than two points means that longer cycles
    // were found and the comparison covers them.
    EXPECT_GT(window.Points().size(), 2u);
    ExpectSameText(window.CsvText(), explore);
    EXPECT_EQ(window.Table->rowCount(), static_cast<int>(window.Points().size()));

    // The file name is queued before the action runs, because the action asks for it while it is
    // being triggered.
    henon.App.Dialogs.SaveFiles.push_back(henon.App.Directory.filePath("cycles.csv"));
    window.SaveCsvAction->trigger();
    ExpectSameText(henon.Saved("cycles.csv"), explore);
}

// One thread and every core are held to the same command's output, so the order of the rows must
// not depend on which thread finishes first.
INSTANTIATE_TEST_SUITE_P(Settings, CyclesCsv,
                         testing::Values(CyclesCase{"OneThread", 1, false, ""},
                                         CyclesCase{"EveryCore", 0, false, ""},
                                         CyclesCase{"OrbitsInABoxOnEveryCore", 0, true, "-2:2"}),
                         [](const auto& info) { return std::string(info.param.Name); });

// The raw bits of a float. Comparing these is stricter than ==, which takes 0 and -0 as equal.
uint32_t BitsOf(float value) {
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}

TEST(CyclesWindow, AClickOnARowStartsTheRunAtItsPointAsValuesLinesWould) {
    ExampleModel henon("henon");
    CyclesWindow& window = Open(henon, 2, 200, false, "", 1);
    ASSERT_GE(window.Points().size(), 2u);
    // With no run dialog before the click, the one found afterwards must come from the click.
    ASSERT_FALSE(henon.App.Window->RunDialog);
    // The last row is used, so code that took the first point whatever the row would be caught.
    // Row numbers and indexes into Points() are the same.
    const int row = static_cast<int>(window.Points().size()) - 1;
    const std::vector<double> point = window.Points()[static_cast<std::size_t>(row)].State;
    // The table's signal is emitted directly, so no mouse position or cell geometry is involved.
    window.Table->cellClicked(row, 0);
    AppFixture::Flush();
    EXPECT_TRUE(henon.App.Window->RunDialog);

    // The lines the window set, read by the values reader into a model of the same files.
    const std::vector<std::string> lines = henon.App.Window->Sources().Settings;
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0].substr(0, 2), "X=");
    EXPECT_EQ(lines[1].substr(0, 2), "Y=");
    std::istringstream formulas(Example("henon.frm"));
    std::ostringstream log;
    std::unique_ptr<FormulaSystem> reference = ReadFormulaFile(formulas, log, nullptr);
    // The reference model is built in steps that depend on each other: formulas first, then the
    // run state, then the state attached to the model, and the values file after that.
    reference->PrepareRunState();
    zorv::InitialState state;
    state.AttachModel(*reference);
    std::istringstream values(Example("henon.val"));
    ReadInitialValues(state, values);
    // The window's lines come after the values file, so they replace the X and Y it gave while its
    // other values stay.
    for (const std::string& line : lines)
        ASSERT_TRUE(ApplySetting(state, line));
    const FormulaSystem& model = *henon.App.Window->Model;
    for (const char* name : {"X", "Y"}) {
        const ValueTarget target = *FindValueTarget(model, name);
        EXPECT_EQ(BitsOf(ValueOf(model, target)), BitsOf(ValueOf(*reference, target))) << name;
    }
    // The loop above shows that the two models agree; this ties X to the clicked row itself,
    // rounded from the search's double to a float.
    EXPECT_EQ(BitsOf(ValueOf(model, *FindValueTarget(model, "X"))),
              BitsOf(static_cast<float>(point[0])));
}

// The search is in double either way; the title says when the model is too, and a click sets
// the start values in the model's precision: the row's doubles themselves in double, rounded to
// floats in single.
class CyclesPrecision : public testing::TestWithParam<bool> {
protected:
    // The precision item is remembered: the next test starts in single precision again.
    ~CyclesPrecision() override { AppSettings().remove(QStringLiteral("setup/precision")); }
};

TEST_P(CyclesPrecision, AClickSetsTheStartValuesInTheModelsPrecision) {
    const bool twice = GetParam();
    ExampleModel henon("henon");
    // The helper has already loaded the model in single precision. The menu item counts from the
    // next formula reading, so the formulas are loaded again, and the values after them.
    if (twice) {
        henon.App.Command(CmDoublePrecision);
        henon.App.CommandWithFile(CmLoadFormulas, henon.Formulas);
        henon.App.CommandWithFile(CmLoadInitialValues, henon.Values);
    }
    ASSERT_EQ(henon.App.Window->Model->IsDouble(), twice);
    CyclesWindow& window = Open(henon, 2, 200, false, "", 1);
    EXPECT_EQ(window.windowTitle(), twice
                                        ? QStringLiteral("Cycles: periods 1 to 2, double precision")
                                        : QStringLiteral("Cycles: periods 1 to 2"));
    ASSERT_GE(window.Points().size(), 2u);
    const int row = static_cast<int>(window.Points().size()) - 1;
    const std::vector<double> point = window.Points()[static_cast<std::size_t>(row)].State;
    window.Table->cellClicked(row, 0);
    AppFixture::Flush();
    const FormulaSystem& model = *henon.App.Window->Model;
    ASSERT_EQ(point.size(), 2u);
    // The model numbers its variables from 1 and the point's coordinates start at 0, so variable 2
    // is compared with point[1].
    for (int16_t k = 1; k <= 2; ++k) {
        const double value = point[static_cast<std::size_t>(k - 1)];
        // In single precision the expected value goes through float and back: 0.1 would become
        // about 0.1000000015. In double it stays as the search found it.
        const double expected = twice ? value : static_cast<double>(static_cast<float>(value));
        EXPECT_EQ(std::bit_cast<uint64_t>(model.StartValue(k)), std::bit_cast<uint64_t>(expected))
            << model.VarNames[static_cast<std::size_t>(k)];
    }
    // Some coordinate of a cycle of the Henon map is no float: double keeps what single rounds.
    if (twice) {
        EXPECT_TRUE(std::any_of(point.begin(), point.end(), [](double v) {
            return static_cast<double>(static_cast<float>(v)) != v;
        }));
    }
}

INSTANTIATE_TEST_SUITE_P(Precisions, CyclesPrecision, testing::Bool(),
                         [](const auto& info) { return info.param ? "Double" : "Single"; });

TEST(CyclesWindow, TheSettingsReopenFromItsMenuAndABadBoxIsRefused) {
    ExampleModel henon("henon");
    CyclesWindow& window = Open(henon, 3, 50, true, "-1.5:1.5", 1);
    // The menu action must bring the dialog back with what was accepted before, which is why the
    // settings given to Open differ from the defaults checked at the end.
    window.SettingsAction->trigger();
    CyclesSettingsDialog& dialog = *window.SettingsDialog();
    EXPECT_EQ(dialog.MaxPeriod->value(), 3);
    EXPECT_EQ(dialog.Starts->value(), 50);
    EXPECT_TRUE(dialog.Orbits->isChecked());
    EXPECT_EQ(dialog.Box->text(), QStringLiteral("-1.5:1.5"));
    // Both numbers are readable here and just their order is wrong, so this reaches the check of
    // LOW against HIGH.
    dialog.Box->setText(QStringLiteral("2:1"));
    // A refused box gives an empty result, and the reason is read from Problem after that call.
    EXPECT_FALSE(dialog.Result());
    EXPECT_EQ(dialog.Problem, QStringLiteral("The box must be LOW:HIGH with LOW below HIGH"));
    // The defaults are read from a fresh object, since the dialog now holds 3 and 50.
    EXPECT_EQ(CyclesSettings{}.MaxPeriod, 4);
    EXPECT_EQ(CyclesSettings{}.Starts, 1000u);
}

} // namespace
} // namespace zorv::test
