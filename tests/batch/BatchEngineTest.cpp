// zorv-batch's choice of engine: every engine prints the same run, and the usage says which
// one runs without a choice.

#include "BatchProcess.h"
#include "batch/BatchOptions.h"
#include "model/EngineChoice.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace zorv::test {
namespace {

TEST(BatchEngine, TheOptionNamesTheEngine) {
    for (const char* name : {"reference", "compiled", "jit"}) {
        const std::vector<std::string_view> words = {"--engine", name, "m.frm"};
        const CommandLine line = ParseCommandLine(words);
        ASSERT_EQ(line.Error, "") << name;
        EXPECT_EQ(line.Options.Engine.Kind, ParseEngineKind(name));
    }
    const std::vector<std::string_view> none = {"m.frm"};
    EXPECT_FALSE(ParseCommandLine(none).Options.Engine.Kind.has_value());
}

TEST(BatchEngine, TheUsageEndsWithTheEngineThatRuns) {
    EXPECT_EQ(UsageWithEngine(), std::string(UsageText) + "Engine without --engine: " +
                                     std::string(EngineKindName(FastestEngine())) + "\n");
}

// A model that fails in its first call and goes on, and one that stays defined, every row of the
// CSV.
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

// The lines of process pid's memory map that are writable and executable at once.
std::string WritableCodeMappings(pid_t pid) {
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    EXPECT_TRUE(maps.good());
    std::string found;
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range;
        std::string access;
        fields >> range >> access;
        if (access.size() >= 3 && access[1] == 'w' && access[2] == 'x')
            found += line + "\n";
    }
    return found;
}

// The native code of a run is never writable: the memory map of a zorv-batch that is running
// its jit engine, read once its first rows have come.
TEST(BatchEngine, NativeCodeIsNeverWritableWhileItRuns) {
    BatchDir dir;
    dir.Write("h.frm", "dX/dt= 1 - a*X^2 + Y;\ndY/dt= b*X;\n");
    dir.Write("h.val", "X = 0.1\nY = 0.1\na = 1.4\nb = 0.3\n");
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        dup2(ends[1], STDOUT_FILENO);
        if (chdir(dir.Path.c_str()) != 0)
            _exit(127);
        execl(ZORV_BATCH_EXE, ZORV_BATCH_EXE, "--engine", "jit", "--values", "h.val", "--calls",
              "100000000", "--csv", "-", "--values-window", "h.frm", static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    std::string rows;
    char buffer[4096];
    for (ssize_t n = 0; rows.size() < 1000 && (n = read(ends[0], buffer, sizeof buffer)) > 0;)
        rows.append(buffer, static_cast<std::size_t>(n));
    const std::string found = WritableCodeMappings(pid);
    kill(pid, SIGKILL);
    close(ends[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    EXPECT_GE(rows.size(), 1000u);
    EXPECT_EQ(found, "");
}

// Where executable memory is refused, jit gives way to the compiled engine with its note, and
// the usage names the compiled engine.
TEST(BatchEngine, RefusedExecutableMemoryGivesTheCompiledEngine) {
    BatchDir dir;
    dir.Write("h.frm", "dX/dt= 1 - a*X^2 + Y;\ndY/dt= b*X;\n");
    dir.Write("h.val", "X = 0.1\nY = 0.1\na = 1.4\nb = 0.3\n");
    const std::string refused = "ASAN_OPTIONS=verify_asan_link_order=0 LD_PRELOAD=" +
                                std::string(ZORV_NO_EXECUTABLE_MEMORY);
    const std::vector<std::string> common = {"--values", "h.val", "--calls",         "50",
                                             "--csv",    "-",     "--values-window", "h.frm"};
    std::vector<std::string> compiled = {"--engine", "compiled"};
    compiled.insert(compiled.end(), common.begin(), common.end());
    std::vector<std::string> jit = {"--engine", "jit"};
    jit.insert(jit.end(), common.begin(), common.end());
    const BatchResult expected = dir.Run(compiled);
    const BatchResult r = dir.Run(jit, refused);
    EXPECT_EQ(r.Status, expected.Status);
    EXPECT_GT(r.Out.size(), 1000u);
    EXPECT_EQ(r.Out, expected.Out);
    EXPECT_EQ(r.Err,
              "note: native code cannot be made here; the compiled engine runs\n" + expected.Err);
    const BatchResult usage = dir.Run({"--help"}, refused);
    EXPECT_EQ(usage.Status, 0);
    EXPECT_EQ(usage.Out, std::string(UsageText) + "Engine without --engine: compiled\n");
}

} // namespace
} // namespace zorv::test
