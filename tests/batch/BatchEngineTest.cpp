// zorv-batch's choice of engine: every engine prints the same run, and the usage says which
// one runs without a choice.

#include "BatchProcess.h"
#include "batch/BatchOptions.h"
#include "model/EngineChoice.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

TEST(BatchEngine, TheOptionNamesTheEngine) {
    for (const char* name : {"reference", "compiled", "jit"}) {
        const std::vector<std::string_view> words = {"--engine", name, "m.frm"};
        const CommandLine line = ParseCommandLine(words);
        ASSERT_EQ(line.Error, "") << name;
        EXPECT_EQ(line.Options.Engine, ParseEngineKind(name));
    }
    const std::vector<std::string_view> none = {"m.frm"};
    EXPECT_FALSE(ParseCommandLine(none).Options.Engine.has_value());
}

TEST(BatchEngine, TheUsageEndsWithTheEngineThatRuns) {
    EXPECT_EQ(UsageWithEngine(), std::string(UsageText) + "Engine without --engine: " +
                                     std::string(EngineKindName(FastestEngine())) + "\n");
}

// A model that fails in its first call and goes on, and one that stays defined, every row of the CSV.
TEST(BatchEngine, EveryEngineWritesTheSameRun) {
    BatchDir dir;
    dir.Write("u.frm", "dX/dt= 1/(3 - t);\ndY/dt= 2*X + Y/2;\ndZ/dt= Z/2 + 1;\n");
    dir.Write("u.val", "X = 0\nY = 0\nZ = 0\nt = 0\n");
    dir.Write("h.frm", "dX/dt= 1 - a*X^2 + Y;\ndY/dt= b*X;\n");
    dir.Write("h.val", "X = 0.1\nY = 0.1\na = 1.4\nb = 0.3\n");
    for (const char* model : {"u", "h"}) {
        const std::vector<std::string> common = {
            "--values",        std::string(model) + ".val", "--calls", "200", "--csv", "-",
            "--values-window", std::string(model) + ".frm"};
        const BatchResult reference = dir.Run([&] {
            std::vector<std::string> words = {"--engine", "reference"};
            words.insert(words.end(), common.begin(), common.end());
            return words;
        }());
        EXPECT_EQ(reference.Status, 0);
        EXPECT_GT(reference.Out.size(), 1000u);
        for (const char* engine : {"compiled", "jit"}) {
            std::vector<std::string> words = {"--engine", engine};
            words.insert(words.end(), common.begin(), common.end());
            const BatchResult r = dir.Run(words);
            EXPECT_EQ(r.Status, reference.Status) << model << " " << engine;
            EXPECT_EQ(r.Out, reference.Out) << model << " " << engine;
            const std::string note =
                std::string(engine) == "jit" && FastestEngine() != EngineKind::Jit
                    ? "note: native code cannot be made here; the compiled engine runs\n"
                    : "";
            EXPECT_EQ(r.Err, note + reference.Err) << model << " " << engine;
        }
    }
}

} // namespace
} // namespace zorv::test
