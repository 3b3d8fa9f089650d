// zorv-batch's choice of engine: every engine prints the same run, and the usage says which
// one runs without a choice.

#include "BatchProcess.h"
#include "batch/BatchOptions.h"
#include "model/EngineSelection.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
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

TEST(BatchEngine, TheOptionNamesThePrecision) {
    for (const char* name : {"single", "double"}) {
        const std::vector<std::string_view> words = {"--precision", name, "m.frm"};
        const CommandLine line = ParseCommandLine(words);
        ASSERT_EQ(line.Error, "") << name;
        EXPECT_EQ(line.Options.Engine.Real, ParsePrecision(name));
    }
    const std::vector<std::string_view> none = {"m.frm"};
    EXPECT_EQ(ParseCommandLine(none).Options.Engine.Real, Precision::Single);
    const std::vector<std::string_view> wrong = {"--precision", "quad", "m.frm"};
    EXPECT_EQ(ParseCommandLine(wrong).Error,
              "option --precision takes single or double, not 'quad'");
}

// In double precision the model, the values window and the CSV show the doubles; every engine
// prints the same run, and restriction lines keep their single layout.
TEST(BatchEngine, DoublePrecisionPrintsTheDoubles) {
    BatchDir dir;
    dir.Write("d.frm", "dX/dt= X*1.0000000001 + 0.1;\ndY/dt= 0.1 + 0.2;\n");
    dir.Write("d.val", "X = 0.1\nY = 0\n");
    dir.Write("d.bou", "-1e10<=X<=1e10\n");
    const BatchResult single = dir.Run({"--print-model", "d.frm"});
    const BatchResult wide = dir.Run({"--print-model", "--precision", "double", "d.frm"});
    EXPECT_NE(single.Out.find("Formula 1 v1 r1 o2* r0.1 o2+\n"), std::string::npos) << single.Out;
    EXPECT_NE(wide.Out.find("Formula 1 v1 r1.0000000001 o2* r0.1 o2+\n"), std::string::npos)
        << wide.Out;
    std::string reference;
    for (const char* engine : {"reference", "compiled", "jit"}) {
        const BatchResult r = dir.Run({"--precision", "double", "--engine", engine, "--values",
                                       "d.val", "--bounds", "d.bou", "--calls", "1", "--csv", "-",
                                       "--values-window", "--quiet-diagnostics", "d.frm"});
        EXPECT_EQ(r.Status, 0) << r.Err;
        if (reference.empty())
            reference = r.Out;
        EXPECT_EQ(r.Out, reference) << engine;
    }
    // Each field reads back to the double of a loop written by hand.
    std::istringstream lines(reference);
    std::string line;
    std::getline(lines, line);
    EXPECT_EQ(line, "t,X,Y");
    double x = 0.1;
    for (int t = 0; t <= 10; ++t) {
        ASSERT_TRUE(std::getline(lines, line));
        const std::size_t comma = line.find(',');
        const std::size_t second = line.find(',', comma + 1);
        EXPECT_EQ(line.substr(0, comma), std::to_string(t));
        EXPECT_EQ(std::strtod(line.substr(comma + 1, second - comma - 1).c_str(), nullptr), x)
            << line;
        EXPECT_EQ(line.substr(second + 1), t == 0 ? "0" : "0.30000000000000004");
        x = x * 1.0000000001 + 0.1;
    }
    const std::string start = "t,X,Y\n0,0.1,0\n1,0.20000000001,0.30000000000000004\n";
    EXPECT_EQ(reference.substr(0, start.size()), start);
    EXPECT_NE(reference.find("\nY=0.30000000000000004\nRestrictions on variables:\n"
                             "-10000000000.000000<=X<=10000000000.000000\n"),
              std::string::npos)
        << reference;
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

// A zorv-batch run of words in dir, its standard output into a pipe, with the environment
// variables given; it is ended once the test has looked at it.
class RunningBatch {
public:
    RunningBatch(const BatchDir& dir, const std::vector<std::string>& words,
                 const std::vector<std::pair<const char*, const char*>>& environment = {}) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        Pid = fork();
        if (Pid == 0) {
            close(ends[0]);
            dup2(ends[1], STDOUT_FILENO);
            for (const auto& [name, value] : environment)
                setenv(name, value, 1);
            std::vector<char*> argv{const_cast<char*>(ZORV_BATCH_EXE)};
            for (const std::string& word : words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            if (chdir(dir.Path.c_str()) == 0)
                execv(ZORV_BATCH_EXE, argv.data());
            _exit(127);
        }
        close(ends[1]);
        Out = ends[0];
    }
    ~RunningBatch() {
        kill(Pid, SIGKILL);
        close(Out);
        int status = 0;
        waitpid(Pid, &status, 0);
    }

    // Reads until the output holds at least bytes bytes, or to its end; whether it did.
    bool Read(std::size_t bytes) {
        char buffer[4096];
        for (ssize_t n = 0; Text.size() < bytes && (n = read(Out, buffer, sizeof buffer)) > 0;)
            Text.append(buffer, static_cast<std::size_t>(n));
        return Text.size() >= bytes;
    }
    // The lines of the process's memory map that are writable and executable at once.
    std::string WritableCodeMappings() const {
        std::ifstream maps("/proc/" + std::to_string(Pid) + "/maps");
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
    // The process's line "Threads:" of its status.
    std::string ThreadsLine() const {
        std::ifstream status("/proc/" + std::to_string(Pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.starts_with("Threads:"))
                return line;
        }
        return "";
    }

private:
    pid_t Pid = -1;
    int Out = -1;
    std::string Text;
};

// The native code of a run is never writable: the memory map of a zorv-batch that is running
// its jit engine, read once its first rows have come.
TEST(BatchEngine, NativeCodeIsNeverWritableWhileItRuns) {
    BatchDir dir;
    dir.Write("h.frm", "dX/dt= 1 - a*X^2 + Y;\ndY/dt= b*X;\n");
    dir.Write("h.val", "X = 0.1\nY = 0.1\na = 1.4\nb = 0.3\n");
    RunningBatch run(dir, {"--engine", "jit", "--values", "h.val", "--calls", "100000000", "--csv",
                           "-", "--values-window", "h.frm"});
    ASSERT_TRUE(run.Read(1000));
    EXPECT_EQ(run.WritableCodeMappings(), "");
}

// ZORV_JIT_THREADS reaches the native code of the model zorv-batch reads: a lattice too small
// for threads of its own choice runs on three when they are asked for.
TEST(BatchEngine, TheEnvironmentSetsTheThreadsOfNativeCode) {
    if (FastestEngine() != EngineKind::Jit)
        GTEST_SKIP() << "no native code here";
    BatchDir dir;
    std::string formulas;
    std::string values;
    for (int i = 1; i <= 2000; ++i) {
        const std::string x = "X" + std::to_string(i);
        formulas += "d" + x + "/dt= 0.5*(" + x + " + X" + std::to_string(i % 2000 + 1) + ");\n";
        values += x + " = 0." + std::to_string(i) + "\n";
    }
    dir.Write("l.frm", formulas);
    dir.Write("l.val", values);
    const std::vector<std::string> words = {"--values", "l.val", "--calls", "100000000",
                                            "--csv",    "-",     "l.frm"};
    const std::pair<const char*, const char*> three{"ZORV_JIT_THREADS", "3"};
    for (const auto& [environment, threads] :
         {std::pair{std::vector<std::pair<const char*, const char*>>{}, "Threads:\t1"},
          std::pair{std::vector{three}, "Threads:\t3"}}) {
        RunningBatch run(dir, words, environment);
        ASSERT_TRUE(run.Read(100000));
        EXPECT_EQ(run.ThreadsLine(), threads);
    }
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
