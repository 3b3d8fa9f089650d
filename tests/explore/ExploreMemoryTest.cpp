// The tools under a limit of their address space (as `ulimit -v` sets it): a memory too small
// for every thread gives fewer threads and the whole result; one too small for what a command
// holds gives its message and status 66, never an abort; and a plane asked only as CSV is the
// same CSV as the one beside its picture.

#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace zorv::test {
namespace {

constexpr rlim_t MiB = rlim_t{1} << 20;
// Enough for a tool to start with every library it links (about 80 MiB), and for the threads
// of a sweep only once fewer of them are taken: 64 threads reserve 8 MiB of stack each.
constexpr rlim_t ToolLimit = 450 * MiB;

struct LimitedRun {
    bool Exited = false; // false: ended by a signal (an abort)
    int Status = -1;
    int Signal = 0;
    std::string Out;
    std::string Err;
};

// exe with these words in dir, as a child under the address space limit, with no core file
// and the usual 8 MiB thread stacks.
LimitedRun RunLimited(const ProcessDir& dir, const char* exe, const std::vector<std::string>& words,
                      rlim_t limit) {
    // Everything the child needs is made before the fork: it only calls what is safe there.
    const std::string path = dir.Path.string();
    std::vector<std::string> arguments{exe};
    arguments.insert(arguments.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (std::string& word : arguments)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    const pid_t child = fork();
    if (child == 0) {
        const int out = open((path + "/.out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int err = open((path + "/.err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (chdir(path.c_str()) != 0 || out < 0 || err < 0 || dup2(out, 1) < 0 || dup2(err, 2) < 0)
            _exit(127);
        const rlimit space{limit, limit};
        const rlimit noCore{0, 0};
        rlimit stack{};
        getrlimit(RLIMIT_STACK, &stack);
        stack.rlim_cur = 8 * MiB;
        if (setrlimit(RLIMIT_AS, &space) != 0 || setrlimit(RLIMIT_CORE, &noCore) != 0 ||
            setrlimit(RLIMIT_STACK, &stack) != 0)
            _exit(127);
        execv(exe, argv.data());
        _exit(127);
    }
    LimitedRun run;
    int raw = 0;
    if (child < 0 || waitpid(child, &raw, 0) != child)
        return run;
    run.Exited = WIFEXITED(raw);
    run.Status = run.Exited ? WEXITSTATUS(raw) : -1;
    run.Signal = WIFSIGNALED(raw) ? WTERMSIG(raw) : 0;
    run.Out = dir.Read(".out");
    run.Err = dir.Read(".err");
    return run;
}

std::vector<std::string> Logistic(std::vector<std::string> words) {
    for (const char* word : {"--quiet", "--values", "logistic.val", "logistic.frm"})
        words.emplace_back(word);
    return words;
}

#ifdef ZORV_SANITIZED
#define SKIP_WITHOUT_ADDRESS_LIMITS() GTEST_SKIP() << "a sanitizer build cannot run under a limit"
#else
#define SKIP_WITHOUT_ADDRESS_LIMITS()
#endif

// 64 threads do not fit, nor every copy of the model for them: fewer threads make the same
// plane as one thread without a limit.
TEST(ExploreMemory, ThreadsThatDoNotFitGiveFewerThreadsAndTheWholePlane) {
    SKIP_WITHOUT_ADDRESS_LIMITS();
    ToolDir dir;
    const std::vector<std::string> plane{"plane",        "--vary",    "r=2:4:50", "--vary",
                                         "X=0.1:0.9:50", "--measure", "period"};
    std::vector<std::string> alone = plane;
    alone.insert(alone.end(), {"--threads", "1", "--csv", "alone.csv"});
    ASSERT_EQ(dir.Explore(Logistic(alone)).Status, 0);
    const std::string expected = dir.Read("alone.csv");
    ASSERT_EQ(SplitLines(expected).size(), 2501u);

    std::vector<std::string> many = plane;
    many.insert(many.end(), {"--threads", "64", "--csv", "many.csv"});
    const LimitedRun run = RunLimited(dir, ZORV_EXPLORE_EXE, Logistic(many), ToolLimit);
    EXPECT_TRUE(run.Exited) << "signal " << run.Signal << ": " << run.Err;
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "");
    EXPECT_TRUE(dir.Read("many.csv") == expected) << "the plane differs";
}

// What a command must hold is refused before its outputs are made: no file is left.
TEST(ExploreMemory, WhatTheMemoryCannotHoldIsToldWithItsSize) {
    SKIP_WITHOUT_ADDRESS_LIMITS();
    struct Case {
        const char* Exe;
        std::vector<std::string> Words;
        rlim_t Limit;
        std::string Err;
        std::vector<std::string> NotMade;
        bool Picture = true; // only where the build draws pictures
    };
    const std::vector<Case> cases = {
        {ZORV_EXPLORE_EXE,
         Logistic({"plane", "--vary", "r=2:4:8000", "--vary", "X=0.1:0.9:8000", "--measure",
                   "period", "--csv", "p.csv", "--png", "p.png"}),
         ToolLimit,
         "not enough memory for a plane of 8000x8000 points: Cannot allocate memory\n",
         {"p.csv", "p.png"}},
        {ZORV_EXPLORE_EXE,
         Logistic({"orbit", "--vary", "r=2:4:1000000", "--plot", "X", "--csv", "o.csv"}),
         ToolLimit,
         "not enough memory for an orbit diagram of 1000000x200 values: Cannot allocate memory\n",
         {"o.csv"},
         false},
        {ZORV_EXPLORE_EXE,
         Logistic({"orbit", "--vary", "r=2:4:10", "--plot", "X", "--png", "o.png", "--size",
                   "10000x10000"}),
         300 * MiB,
         "not enough memory for a picture of 10000x10000 pixels: Cannot allocate memory\n",
         {"o.png"}},
        {ZORV_BATCH_EXE,
         {"--calls", "10", "--values", "henon.val", "--points", "--plot", "X,Y", "--x-range",
          "-2:2", "--y-range", "-1:1", "--png", "b.png", "--size", "10000x10000", "henon.frm"},
         300 * MiB,
         "Pause in calculations\n"
         "not enough memory for a picture of 10000x10000 pixels: Cannot allocate memory\n",
         {}},
    };
    for (const Case& c : cases) {
        if (c.Picture && !PlotPicturesAvailable())
            continue;
        ToolDir dir;
        const LimitedRun run = RunLimited(dir, c.Exe, c.Words, c.Limit);
        EXPECT_TRUE(run.Exited) << c.Err << "signal " << run.Signal << ": " << run.Err;
        EXPECT_EQ(run.Status, 66) << c.Err;
        EXPECT_EQ(run.Err, c.Err);
        EXPECT_EQ(run.Out, "");
        for (const std::string& name : c.NotMade)
            EXPECT_FALSE(dir.Exists(name)) << name;
    }
}

// With the CSV alone the plane is kept only as the chunks in work; its rows are the bytes of
// the CSV written beside the picture (where the build draws pictures), on any number of
// threads.
TEST(ExplorePlane, TheCsvAloneIsTheCsvBesideAPicture) {
    ToolDir dir;
    const std::vector<std::string> plane{"plane",         "--vary",    "a=1.0:1.5:37", "--vary",
                                         "b=-0.3:0.4:23", "--measure", "lyapunov",     "--steps",
                                         "200",           "--quiet",   "--values",     "henon.val"};
    std::string reference;
    for (const char* threads : {"1", "5"}) {
        std::vector<std::string> alone = plane;
        alone.insert(alone.end(), {"--threads", threads, "--csv", "alone.csv", "henon.frm"});
        ASSERT_EQ(dir.Explore(alone).Status, 0);
        const std::string csv = dir.Read("alone.csv");
        EXPECT_EQ(SplitLines(csv).size(), 1u + 37 * 23);
        if (reference.empty())
            reference = csv;
        EXPECT_TRUE(csv == reference) << threads << " threads";
        if (!PlotPicturesAvailable())
            continue;
        std::vector<std::string> beside = plane;
        beside.insert(beside.end(), {"--threads", threads, "--csv", "beside.csv", "--png",
                                     "beside.png", "henon.frm"});
        ASSERT_EQ(dir.Explore(beside).Status, 0);
        EXPECT_TRUE(csv == dir.Read("beside.csv")) << threads << " threads";
    }
    // Some points escape: their empty fields are in the same places.
    EXPECT_NE(reference.find(",\n"), std::string::npos);
}

} // namespace
} // namespace zorv::test
