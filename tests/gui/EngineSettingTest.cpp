// ZORV_ENGINE: the simulator's choice of engine, and that every model it reads runs it.

#include "app/EngineSetting.h"
#include "AppTestSupport.h"
#include "model/EngineSelection.h"
#include "model/FormulaSystem.h"

#include <gtest/gtest.h>

#include <sstream>

namespace zorv::test {
namespace {

TEST(EngineSetting, NamesTheEngineOrTellsWhatRunsInstead) {
    // The fastest engine depends on the machine, so the expected names and warnings are worked out
    // when the test runs.
    const std::string fastest(EngineKindName(FastestEngine()));
    const std::string noNative = FastestEngine() == EngineKind::Jit
                                     ? ""
                                     : "zorv: native code cannot be made here; the compiled "
                                       "engine runs\n";
    struct Case {
        const char* Setting;
        EngineKind Engine;
        std::string Warnings;
    };
    // A null and an empty setting both choose the fastest engine silently. An unknown name chooses
    // it too, but with a warning that quotes the name. For "jit" the result is Jit on any machine,
    // and only the warning differs.
    const Case cases[] = {
        {nullptr, FastestEngine(), ""},
        {"", FastestEngine(), ""},
        {"reference", EngineKind::Reference, ""},
        {"compiled", EngineKind::Compiled, ""},
        {"jit", EngineKind::Jit, noNative},
        {"Fast", FastestEngine(),
         "zorv: ZORV_ENGINE=Fast names no engine (reference, compiled or jit); " + fastest +
             " runs\n"},
    };
    for (const Case& c : cases) {
        // A new stream for each case keeps one case's warning out of the next comparison.
        std::ostringstream warnings;
        EXPECT_EQ(SimulatorEngine(c.Setting, warnings), c.Engine) << c.Setting;
        EXPECT_EQ(warnings.str(), c.Warnings);
    }
}

TEST(EngineSetting, EveryModelTheMainWindowReadsRunsTheChosenEngine) {
    for (EngineKind engine : {EngineKind::Reference, EngineKind::Compiled}) {
        // The engine is an argument of the main window's constructor, so the fixture gets a
        // function that builds the window with it before any formulas are read.
        AppFixture app([engine] {
            return std::make_unique<MainWindow>(EngineOptions{engine, {}});
        });
        app.CommandWithFile(1012, app.Write("predprey.frm", PredPreyFormulas));
        ASSERT_NE(app.Window->Model, nullptr);
        EXPECT_EQ(app.Window->Model->ActiveEngine(), engine);
    }
}

} // namespace
} // namespace zorv::test
