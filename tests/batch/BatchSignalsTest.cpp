// A signal during a zorv-batch run: the run pauses after the engine call in progress, every
// whole row so far is written, "Pause in calculations" is printed, and the status tells of the
// signal; a second signal ends the program at once. The run writes its CSV into a pipe that
// the test reads: the signal goes once the first rows have arrived, with no waiting on time.

#include "BatchProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::test {
namespace {

// zorv-batch in dir with its standard output into a pipe and its standard error into .err.
class BatchChild {
public:
    BatchChild(const BatchDir& dir, const std::vector<std::string>& words) {
        int ends[2];
        EXPECT_EQ(pipe(ends), 0);
        Pid = fork();
        if (Pid == 0) {
            close(ends[0]);
            if (chdir(dir.Path.c_str()) != 0)
                _exit(127);
            dup2(ends[1], STDOUT_FILENO);
            const int err = open(".err", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            dup2(err, STDERR_FILENO);
            std::vector<char*> argv{const_cast<char*>(ZORV_BATCH_EXE)};
            for (const std::string& word : words)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            execv(ZORV_BATCH_EXE, argv.data());
            _exit(127);
        }
        close(ends[1]);
        Out = ends[0];
    }
    ~BatchChild() {
        if (Out >= 0)
            close(Out);
    }

    // Reads until the output holds at least lines line ends, or to its end.
    void ReadLines(std::size_t lines) {
        while (Count('\n') < lines && ReadSome()) {
        }
    }
    void ReadToEnd() {
        while (ReadSome()) {
        }
    }
    void Signal(int signal) const { kill(Pid, signal); }
    int Wait() const {
        int status = 0;
        waitpid(Pid, &status, 0);
        return status;
    }

    std::string Text;

private:
    bool ReadSome() {
        char buffer[1 << 16];
        const ssize_t n = read(Out, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        Text.append(buffer, static_cast<std::size_t>(n));
        return true;
    }
    std::size_t Count(char c) const {
        std::size_t count = 0;
        for (const char t : Text)
            count += t == c ? 1 : 0;
        return count;
    }

    pid_t Pid = -1;
    int Out = -1;
};

// Rows of "dX/dt= X + 1" from X = 0 at t = 0, every value its step; the last step, or -1 when
// a row is cut or out of order.
long long LastStepOfWholeRows(std::string_view csv) {
    if (csv.substr(0, 4) != "t,X\n")
        return -1;
    csv.remove_prefix(4);
    long long step = -1;
    while (!csv.empty()) {
        const std::size_t end = csv.find('\n');
        const std::string next = std::to_string(step + 1);
        if (end == std::string_view::npos || csv.substr(0, end) != next + "," + next)
            return -1;
        ++step;
        csv.remove_prefix(end + 1);
    }
    return step;
}

const std::vector<std::string> LongRun = {"--values", "c.val",   "--csv", "-",
                                          "--calls",  "2000000", "c.frm"};
constexpr long long LongRunSteps = 20'000'000;

TEST(BatchSignals, ASignalPausesTheRunAndEveryWholeRowIsWritten) {
    const struct {
        int Signal;
        int Status;
    } cases[] = {{SIGINT, 130}, {SIGTERM, 143}, {SIGHUP, 129}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Signal);
        BatchDir dir;
        dir.Write("c.frm", "dX/dt= X + 1;\n");
        dir.Write("c.val", "X = 0\n");
        BatchChild child(dir, LongRun);
        child.ReadLines(3);
        child.Signal(c.Signal);
        child.ReadToEnd();
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.Status);
        EXPECT_EQ(dir.Read(".err"), "Pause in calculations\n");
        const long long last = LastStepOfWholeRows(child.Text);
        EXPECT_GT(last, 0);
        EXPECT_LT(last, LongRunSteps);
        // Every call makes ten steps, and a run pauses between calls only.
        EXPECT_EQ(last % 10, 0);
    }
}

// What was drawn and the values window are written as after "Break".
TEST(BatchSignals, ThePictureAndTheValuesWindowAreWrittenToo) {
    BatchDir dir;
    dir.Write("c.frm", "dX/dt= X + 1;\n");
    dir.Write("c.val", "X = 0\n");
    std::vector<std::string> words = LongRun;
    words.insert(words.begin(), "--values-window");
    if (PlotPicturesAvailable()) {
        const std::vector<std::string> plot = {"--png",     "c.png", "--plot",    "t,X",
                                               "--x-range", "0:100", "--y-range", "0:100"};
        words.insert(words.begin(), plot.begin(), plot.end());
    }
    BatchChild child(dir, words);
    child.ReadLines(3);
    child.Signal(SIGINT);
    child.ReadToEnd();
    const int status = child.Wait();
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 130);
    const std::size_t window = child.Text.find("\nt=");
    ASSERT_NE(window, std::string::npos);
    const long long last = LastStepOfWholeRows(std::string_view(child.Text).substr(0, window + 1));
    ASSERT_GT(last, 0);
    const std::string step = std::to_string(last);
    // Six decimals, right-aligned in ten characters.
    std::string value = step + ".000000";
    value.insert(0, value.size() < 10 ? 10 - value.size() : 0, ' ');
    EXPECT_EQ(child.Text.substr(window + 1),
              "t=" + step + "\nX=" + value + "\nRestrictions on variables:\n");
    if (PlotPicturesAvailable()) {
        EXPECT_EQ(dir.Read("c.png").substr(1, 3), "PNG");
    }
}

// Two signals in a moment: the same one twice (timeout sends it to the program and to its
// process group) is one request and pauses the run as one does; two different ones, in either
// order, end the program at once.
TEST(BatchSignals, TwoSignalsInAMoment) {
    const struct {
        int First;
        int Second;
        bool OneRequest;
    } cases[] = {{SIGINT, SIGINT, true}, {SIGINT, SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + " then " + std::to_string(c.Second));
        BatchDir dir;
        dir.Write("c.frm", "dX/dt= X + 1;\n");
        dir.Write("c.val", "X = 0\n");
        BatchChild child(dir, LongRun);
        child.ReadLines(3);
        child.Signal(c.First);
        child.Signal(c.Second);
        child.ReadToEnd();
        const int status = child.Wait();
        if (c.OneRequest) {
            ASSERT_TRUE(WIFEXITED(status));
            EXPECT_EQ(WEXITSTATUS(status), 130);
            EXPECT_EQ(dir.Read(".err"), "Pause in calculations\n");
            EXPECT_EQ(LastStepOfWholeRows(child.Text) % 10, 0);
        } else {
            ASSERT_TRUE(WIFSIGNALED(status));
            EXPECT_TRUE(WTERMSIG(status) == c.First || WTERMSIG(status) == c.Second);
        }
    }
}

// A signal that comes before the run, while the model is read, is the run's stop: the run
// pauses after its first engine call as for a signal during it, "Pause in calculations" and
// the signal's status. The formula file is a pipe, so that the tool is certainly reading it
// when the signal comes: opening its other end waits for the tool to open this one. Thirty
// times, so that no moment of the reading escapes.
TEST(BatchSignals, ASignalWhileTheModelIsReadStopsTheRun) {
    for (int trial = 0; trial < 30; ++trial) {
        const int signal = trial % 2 == 0 ? SIGINT : SIGTERM;
        SCOPED_TRACE(std::to_string(trial) + ": " + std::to_string(signal));
        BatchDir dir;
        dir.Write("c.val", "X = 0\n");
        const std::string formulas = (dir.Path / "c.frm").string();
        ASSERT_EQ(mkfifo(formulas.c_str(), 0644), 0);
        BatchChild child(dir, LongRun);
        const int writer = open(formulas.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        // From at once to a millisecond later, while the tool waits for the text.
        usleep(static_cast<useconds_t>(trial % 3 * 500));
        child.Signal(signal);
        const std::string text = "dX/dt= X + 1;\n";
        EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(writer);
        child.ReadToEnd();
        const int status = child.Wait();
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal);
        EXPECT_EQ(dir.Read(".err"), "Pause in calculations\n");
        // The state the run starts from and the ten steps of its one call.
        EXPECT_EQ(LastStepOfWholeRows(child.Text), 10);
    }
}

// Where the build draws pictures, the tool hands a command that asks for one to the picture
// tool in libexec beside it; alone, it runs every other command and says so for a picture.
TEST(BatchSignals, TheToolWithoutItsPictureToolSaysSo) {
    const std::filesystem::path tool(ZORV_BATCH_EXE);
    if (!std::filesystem::exists(tool.parent_path() / "libexec" / "zorv-batch"))
        GTEST_SKIP() << "this build draws no pictures";
    BatchDir dir;
    std::filesystem::copy_file(tool, dir.Path / "zorv-batch");
    dir.Write("c.frm", "dX/dt= X + 1;\n");
    dir.Write("c.val", "X = 0\n");
    const std::string alone = (dir.Path / "zorv-batch").string();
    const ToolResult run =
        dir.ProcessDir::Run(alone.c_str(), {"--values", "c.val", "--calls", "1", "c.frm"});
    EXPECT_EQ(run.Status, 0);
    EXPECT_EQ(run.Err, "Pause in calculations\n");
    const ToolResult picture = dir.ProcessDir::Run(
        alone.c_str(), {"--values", "c.val", "--calls", "1", "--png", "c.png", "--plot", "t,X",
                        "--x-range", "0:10", "--y-range", "0:10", "c.frm"});
    EXPECT_EQ(picture.Status, 66);
    EXPECT_EQ(picture.Err,
              "zorv-batch: the picture tool cannot be started: No such file or directory\n");
    EXPECT_EQ(picture.Out, "");
    EXPECT_FALSE(std::filesystem::exists(dir.Path / "c.png"));
}

} // namespace
} // namespace zorv::test
