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
#include <string>
#include <vector>

namespace zorv::test {
namespace {

constexpr unsigned SafetyAlarmSeconds = 120;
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

} // namespace
} // namespace zorv::test
