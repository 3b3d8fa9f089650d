// Ctrl-C takes effect within the point in work, however long its run would be: zorv-explore
// runs on a terminal, is signalled once its progress line shows (so the work is under way),
// and must end with status 130 and whole rows. A run of 10^15 iterations a point could only
// end that way; the alarm set in the child only keeps a broken build from hanging the tests.

#include "ExploreProcess.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace zorv::test {
namespace {

constexpr unsigned SafetyAlarmSeconds = 120;
constexpr unsigned HeavyAlarmSeconds = 30;
const std::string Endless = "1000000000000000";

struct Stopped {
    bool Exited = false;
    int Status = -1;
    std::string Terminal; // what the tool wrote to its terminal
};

// The tool in dir with its standard error on a terminal; SIGINT once the terminal shows the
// progress line's "/" (done / total), then the tool's end.
Stopped InterruptOnProgress(const ToolDir& dir, const std::vector<std::string>& words) {
    Stopped stopped;
    int terminal = -1;
    int tool = -1;
    if (openpty(&terminal, &tool, nullptr, nullptr, nullptr) != 0)
        return stopped;
    std::vector<std::string> argv = {ZORV_EXPLORE_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    const std::string path = dir.Path.string();
    const pid_t pid = fork();
    if (pid == 0) {
        const int nothing = open("/dev/null", O_WRONLY);
        if (chdir(path.c_str()) != 0 || dup2(tool, 2) < 0 || dup2(nothing, 1) < 0)
            _exit(127);
        close(terminal);
        alarm(SafetyAlarmSeconds);
        execv(ZORV_EXPLORE_EXE, args.data());
        _exit(127);
    }
    close(tool);
    bool signalled = false;
    char buffer[256];
    for (;;) {
        const ssize_t got = read(terminal, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break; // the tool has ended: its terminal is gone
        stopped.Terminal.append(buffer, static_cast<std::size_t>(got));
        if (!signalled && stopped.Terminal.find('/') != std::string::npos) {
            kill(pid, SIGINT);
            signalled = true;
        }
    }
    close(terminal);
    int raw = 0;
    if (waitpid(pid, &raw, 0) == pid && WIFEXITED(raw)) {
        stopped.Exited = signalled;
        stopped.Status = WEXITSTATUS(raw);
    }
    return stopped;
}

TEST(ExploreStop, ASignalStopsThePointsInWork) {
    struct Case {
        const char* What;
        std::vector<std::string> Words;
        const char* Csv;      // the file written
        const char* Expected; // its whole text
    };
    const std::vector<std::string> logistic = {"--values", "logistic.val", "logistic.frm"};
    const Case cases[] = {
        {"orbit, a long transient",
         {"orbit", "--vary", "r=2.8:3:4", "--plot", "X", "--transient", Endless, "--record", "1",
          "--csv", "out.csv"},
         "out.csv",
         "r,step,X\n"},
        {"lyapunov, a long run a point",
         {"lyapunov", "--vary", "r=2.8:3:4", "--steps", Endless, "--csv", "out.csv"},
         "out.csv",
         "r,lambda1\n"},
        {"plane of periods",
         {"plane", "--vary", "r=2.8:3:2", "--vary", "X=0.1:0.2:2", "--measure", "period", "--steps",
          Endless, "--csv", "out.csv"},
         "out.csv",
         "r,X,period\n"},
        {"plane of escapes",
         {"plane", "--vary", "r=2.8:3:2", "--vary", "X=0.1:0.2:2", "--measure", "escape", "--steps",
          Endless, "--csv", "out.csv"},
         "out.csv",
         "r,X,escape\n"},
        {"fixed, many starts a chunk and long cycles",
         {"fixed", "--starts", "1000000", "--max-period", "1000", "--csv", "out.csv"},
         "out.csv",
         ""},
    };
    // More workers than one, so that several points are in work when the signal comes.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.What);
        ToolDir dir;
        std::vector<std::string> words = c.Words;
        words.insert(words.end(), {"--threads", "3"});
        words.insert(words.end(), logistic.begin(), logistic.end());
        const Stopped r = InterruptOnProgress(dir, words);
        EXPECT_TRUE(r.Exited) << r.Terminal;
        EXPECT_EQ(r.Status, 130) << r.Terminal;
        EXPECT_EQ(dir.Read(c.Csv), c.Expected);
    }
}

// The points finished before the signal are written, whole and in order, whatever the number
// of threads: here those that escape at once, before the first that never does (X = 0).
TEST(ExploreStop, ThePointsDoneBeforeTheSignalAreWrittenWhole) {
    const std::vector<std::string> plane = {"plane",       "--vary",    "X=-1:0.5:4", "--vary",
                                            "r=3.5:3.6:2", "--measure", "escape"};
    ToolDir dir;
    std::vector<std::string> finite = plane;
    finite.insert(finite.end(),
                  {"--steps", "100", "--csv", "-", "--values", "logistic.val", "logistic.frm"});
    const ToolResult whole = dir.Explore(finite);
    ASSERT_EQ(whole.Status, 0) << whole.Err;
    const std::vector<std::string> lines = SplitLines(whole.Out);
    ASSERT_EQ(lines.size(), 9u);
    ASSERT_NE(lines[1].substr(lines[1].size() - 2), ",0");
    ASSERT_NE(lines[2].substr(lines[2].size() - 2), ",0");
    const std::string expected = lines[0] + "\n" + lines[1] + "\n" + lines[2] + "\n";
    for (const char* threads : {"1", "4"}) {
        SCOPED_TRACE(threads);
        std::vector<std::string> words = plane;
        words.insert(words.end(), {"--steps", Endless, "--csv", "out.csv", "--threads", threads,
                                   "--values", "logistic.val", "logistic.frm"});
        const Stopped r = InterruptOnProgress(dir, words);
        EXPECT_TRUE(r.Exited) << r.Terminal;
        EXPECT_EQ(r.Status, 130) << r.Terminal;
        EXPECT_EQ(dir.Read("out.csv"), expected);
    }
}

// A coupled logistic lattice of n cells, name.frm and name.val: every iteration's Jacobian has
// n rows of n.
void WriteLattice(const ToolDir& dir, int n, const std::string& name = "lattice") {
    std::string formulas;
    std::string values = "r = 3.9\ne = 0.1\nt = 0\n";
    for (int i = 1; i <= n; ++i) {
        const std::string self = "X" + std::to_string(i);
        const std::string left = "X" + std::to_string(i == 1 ? n : i - 1);
        const std::string right = "X" + std::to_string(i == n ? 1 : i + 1);
        formulas += "d" + self + "/dt= (1 - e)*r*" + self + "*(1 - " + self + ") + e/2*r*(" + left +
                    "*(1 - " + left + ") + " + right + "*(1 - " + right + "));\n";
        values += self + " = 0." + std::to_string(1 + i % 8) + "\n";
    }
    dir.Write(name + ".frm", formulas);
    dir.Write(name + ".val", values);
}

// n formulas of twenty powers X^32767 each, every one 32767 products: a tenth of a second or
// more an iteration.
void WritePowers(const ToolDir& dir, int n) {
    std::string formulas;
    std::string values = "r = 1\n";
    for (int i = 1; i <= n; ++i) {
        std::string terms;
        for (int k = 0; k < 20; ++k)
            terms += (k > 0 ? "+X" : "X") + std::to_string((i + k - 1) % n + 1) + "^32767";
        formulas += "dX" + std::to_string(i) + "/dt= r*(" + terms + ")/20;\n";
        values += "X" + std::to_string(i) + " = 1\n";
    }
    dir.Write("powers.frm", formulas);
    dir.Write("powers.val", values);
}

struct Timed {
    bool Exited = false;
    int Status = -1;
    double Seconds = -1.0; // from the signal to the tool's end
};

// The tool in dir, its standard output into out.txt; SIGINT once it has loaded the model (its
// parse log is there) and worked a while, then the time it takes to end.
Timed InterruptWhileWorking(const ToolDir& dir, const std::vector<std::string>& words) {
    Timed timed;
    std::vector<std::string> argv = {ZORV_EXPLORE_EXE};
    argv.insert(argv.end(), words.begin(), words.end());
    std::vector<char*> args;
    for (std::string& word : argv)
        args.push_back(word.data());
    args.push_back(nullptr);
    const std::string path = dir.Path.string();
    const pid_t pid = fork();
    if (pid == 0) {
        if (chdir(path.c_str()) != 0)
            _exit(127);
        const int file = open("out.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (file < 0 || dup2(file, 1) < 0)
            _exit(127);
        alarm(HeavyAlarmSeconds);
        execv(ZORV_EXPLORE_EXE, args.data());
        _exit(127);
    }
    int raw = 0;
    while (!dir.Exists("parse.log")) {
        if (waitpid(pid, &raw, WNOHANG) == pid)
            return timed;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const auto signalled = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    if (waitpid(pid, &raw, 0) != pid)
        return timed;
    timed.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - signalled).count();
    timed.Exited = WIFEXITED(raw);
    timed.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return timed;
}

// However long one iteration takes (the Jacobian of 4000 variables; 400 formulas of 20 powers
// of 32767 products, which one engine call makes ten times), the stop comes within a moment:
// the work asks for 0.2 s at most; the bound leaves room for a busy machine, while the work
// would run for hours.
TEST(ExploreStop, ASignalStopsWithinAnIterationOfAHeavyModel) {
    struct Case {
        const char* What;
        std::vector<std::string> Words;
        const char* Output; // what the tool wrote to its standard output
        const char* Csv;    // the CSV file's whole text, when one is written
    };
    const std::vector<std::string> orbit = {"orbit",    "--vary",      "r=1:1:1",   "--plot",
                                            "X1",       "--transient", "1000",      "--record",
                                            "1",        "--quiet",     "--csv",     "out.csv",
                                            "--values", "powers.val",  "powers.frm"};
    const Case cases[] = {
        {"lyapunov of a large lattice",
         {"lyapunov", "--steps", Endless, "--quiet", "--values", "lattice.val", "lattice.frm"},
         "",
         nullptr},
        {"lyapunov of a large lattice, a sweep",
         {"lyapunov", "--vary", "r=3.8:3.9:4", "--steps", Endless, "--threads", "2", "--quiet",
          "--csv", "out.csv", "--values", "lattice.val", "lattice.frm"},
         "",
         "r,lambda1\n"},
        // The whole spectrum: a Jacobian of 1024 rows and a QR of 1024 columns an iteration.
        {"the spectrum of a 1024-variable lattice",
         {"lyapunov", "--spectrum", "--steps", Endless, "--quiet", "--values", "ring.val",
          "ring.frm"},
         "",
         nullptr},
        // Within one engine call, whichever engine makes it.
        {"orbit of long powers, jit", orbit, "", "r,step,X1\n"},
        {"orbit of long powers, compiled", orbit, "", "r,step,X1\n"},
        {"orbit of long powers, reference", orbit, "", "r,step,X1\n"},
    };
    const char* engines[] = {"jit", "jit", "jit", "jit", "compiled", "reference"};
    ToolDir dir;
    WriteLattice(dir, 4000);
    WriteLattice(dir, 1024, "ring");
    WritePowers(dir, 400);
    for (std::size_t k = 0; k < std::size(cases); ++k) {
        const Case& c = cases[k];
        SCOPED_TRACE(c.What);
        std::filesystem::remove(dir.Path / "parse.log");
        std::filesystem::remove(dir.Path / "out.csv");
        std::vector<std::string> words = c.Words;
        words.insert(words.begin() + 1, {"--engine", engines[k]});
        const Timed r = InterruptWhileWorking(dir, words);
        EXPECT_TRUE(r.Exited);
        EXPECT_EQ(r.Status, 130);
        EXPECT_LT(r.Seconds, 0.5);
        EXPECT_EQ(dir.Read("out.txt"), c.Output);
        if (c.Csv != nullptr) {
            EXPECT_EQ(dir.Read("out.csv"), c.Csv);
        }
    }
}

} // namespace
} // namespace zorv::test
