// Ctrl-C, SIGTERM and SIGHUP stop zorv-explore with status 130, leaving whole CSV rows and no
// PNG; a second signal ends it at once.

#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

extern char** environ;

namespace zorv::test {
namespace {

TEST(ExploreInterrupt, ASignalLeavesWholeRowsAndNoPicture) {
    for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
        ToolDir dir;
        std::vector<std::string> words = {
            ZORV_EXPLORE_EXE, "plane",     "--vary",   "a=1:1.4:3000", "--vary",
            "b=0:0.3:3000",   "--measure", "lyapunov", "--steps",      "100000",
            "--csv",          "plane.csv", "--png",    "plane.png",    "--quiet",
            "--threads",      "2",         "--values", "henon.val",    "henon.frm"};
        if (!PlotPicturesAvailable())
            words.erase(words.begin() + 12, words.begin() + 14); // no --png in this build
        std::vector<char*> argv;
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        const std::string cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(dir.Path);
        pid_t pid = 0;
        ASSERT_EQ(posix_spawn(&pid, ZORV_EXPLORE_EXE, nullptr, nullptr, argv.data(), environ), 0);
        std::filesystem::current_path(cwd);
        // The CSV file is made once the model is loaded, after the signals are watched.
        while (!dir.Exists("plane.csv"))
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        kill(pid, signal);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 130);
        EXPECT_FALSE(dir.Exists("plane.png"));
        const std::string csv = dir.Read("plane.csv");
        ASSERT_FALSE(csv.empty());
        EXPECT_EQ(csv.back(), '\n');
        const std::vector<std::string> lines = SplitLines(csv);
        EXPECT_EQ(lines[0], "a,b,lyapunov");
        EXPECT_LT(lines.size(), 3000u * 3000u + 1);
        for (std::size_t i = 1; i < lines.size(); ++i)
            ASSERT_EQ(SplitFields(lines[i]).size(), 3u) << lines[i];
    }
}

// zorv-explore started in dir with these words, its standard output into dir's out.txt; once
// it has written its parse log (after the signals are watched) and worked a little.
pid_t StartWorking(const ToolDir& dir, const std::vector<std::string>& words) {
    std::vector<std::string> command = {ZORV_EXPLORE_EXE};
    command.insert(command.end(), words.begin(), words.end());
    std::vector<char*> argv;
    for (const std::string& w : command)
        argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const std::string out = (dir.Path / "out.txt").string();
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const std::string cwd = std::filesystem::current_path().string();
    std::filesystem::current_path(dir.Path);
    pid_t pid = 0;
    const int spawned =
        posix_spawn(&pid, ZORV_EXPLORE_EXE, &actions, nullptr, argv.data(), environ);
    std::filesystem::current_path(cwd);
    posix_spawn_file_actions_destroy(&actions);
    if (spawned != 0)
        return -1;
    // A tool that ends before its log (a refused command line) is no working tool.
    while (!dir.Exists("parse.log")) {
        int raw = 0;
        if (waitpid(pid, &raw, WNOHANG) == pid)
            return -1;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    return pid;
}

// A single long estimate stops too, and prints nothing of its unfinished exponents.
TEST(ExploreInterrupt, ASingleEstimateStops) {
    ToolDir dir;
    const pid_t pid = StartWorking(dir, {"lyapunov", "--steps", "1000000000000", "--spectrum",
                                         "--values", "henon.val", "henon.frm"});
    ASSERT_GT(pid, 0);
    kill(pid, SIGINT);
    int raw = 0;
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);
    ASSERT_TRUE(WIFEXITED(raw));
    EXPECT_EQ(WEXITSTATUS(raw), 130);
    EXPECT_EQ(dir.Read("out.txt"), "");
}

// A cobweb of many steps, a search of many periodic points and basins of many starts stop
// too, the drawing of the picture and the merging of the cycles included: status 130, no
// picture, no rows, no list of attractors.
TEST(ExploreInterrupt, ACobwebAndASearchOfFixedPointsStop) {
    std::vector<std::vector<std::string>> commands = {
        {"fixed", "--max-period", "40", "--starts", "200000", "--quiet", "--values", "henon.val",
         "henon.frm"},
        {"basins", "--vary", "X=-2:2:4000", "--vary", "Y=-2:2:4000", "--steps", "100000", "--quiet",
         "--values", "henon.val", "henon.frm"}};
    if (PlotPicturesAvailable()) // a cobweb is a picture
        commands.push_back({"cobweb", "--png", "c.png", "--steps", "100000000", "--values",
                            "logistic.val", "logistic.frm"});
    for (const auto& words : commands) {
        SCOPED_TRACE(words[0]);
        ToolDir dir;
        const pid_t pid = StartWorking(dir, words);
        ASSERT_GT(pid, 0);
        kill(pid, SIGINT);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 130);
        EXPECT_FALSE(dir.Exists("c.png"));
        EXPECT_EQ(dir.Read("out.txt"), "");
    }
}

// Two signals in a moment: the same one twice (timeout sends it to the program and to its
// process group) is one request, and the sweep stops as for one; two different ones, in either
// order, end the program at once.
TEST(ExploreInterrupt, TwoSignalsInAMoment) {
    const struct {
        int First;
        int Second;
        bool OneRequest;
    } cases[] = {{SIGTERM, SIGTERM, true}, {SIGINT, SIGTERM, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.First) + " then " + std::to_string(c.Second));
        ToolDir dir;
        const pid_t pid =
            StartWorking(dir, {"lyapunov", "--steps", "1000000000000", "--values", "henon.val",
                               "--csv", "-", "--vary", "a=1:1.4:8", "--quiet", "henon.frm"});
        ASSERT_GT(pid, 0);
        kill(pid, c.First);
        kill(pid, c.Second);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        if (c.OneRequest) {
            ASSERT_TRUE(WIFEXITED(raw));
            EXPECT_EQ(WEXITSTATUS(raw), 130);
            EXPECT_EQ(dir.Read("out.txt"), "a,lambda1\n");
        } else {
            ASSERT_TRUE(WIFSIGNALED(raw));
            EXPECT_TRUE(WTERMSIG(raw) == c.First || WTERMSIG(raw) == c.Second);
        }
    }
}

// A signal that comes before the tool's first line, while the system still loads its
// libraries, is the tool's stop request as later: thirty times each, every one ends with status
// 130 and the message of a stop, none by the signal's default action. The signal is sent at
// once and held back by the mask the tool starts with, as the launcher holds it back while the
// libraries load: on a busy machine a signal a millisecond after the spawn may come before the
// launcher's own first instruction, which no program can answer.
TEST(ExploreInterrupt, ASignalBeforeTheFirstLineIsAStop) {
    struct Tool {
        std::vector<std::string> Words;
        const char* Err; // what the tool writes to standard error
    };
    const Tool tools[] = {
        {{ZORV_EXPLORE_EXE, "lyapunov", "--steps", "1000000000000", "--values", "henon.val",
          "henon.frm"},
         ""},
        {{ZORV_BATCH_EXE, "--calls", "2000000000", "--csv", "out.csv", "--values", "henon.val",
          "henon.frm"},
         "Pause in calculations\n"},
    };
    ToolDir dir;
    for (const Tool& tool : tools) {
        std::vector<char*> argv;
        for (const std::string& w : tool.Words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        for (int trial = 0; trial < 30; ++trial) {
            SCOPED_TRACE(tool.Words[0] + ", trial " + std::to_string(trial));
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            const std::string err = (dir.Path / "err.txt").string();
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
            posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                             0644);
            const std::string cwd = std::filesystem::current_path().string();
            std::filesystem::current_path(dir.Path);
            posix_spawnattr_t attributes;
            posix_spawnattr_init(&attributes);
            sigset_t held;
            sigemptyset(&held);
            sigaddset(&held, SIGINT);
            posix_spawnattr_setsigmask(&attributes, &held);
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
            pid_t pid = 0;
            const int spawned =
                posix_spawn(&pid, argv[0], &actions, &attributes, argv.data(), environ);
            std::filesystem::current_path(cwd);
            posix_spawn_file_actions_destroy(&actions);
            posix_spawnattr_destroy(&attributes);
            ASSERT_EQ(spawned, 0);
            kill(pid, SIGINT);
            int raw = 0;
            ASSERT_EQ(waitpid(pid, &raw, 0), pid);
            ASSERT_TRUE(WIFEXITED(raw)) << "ended by signal " << WTERMSIG(raw);
            EXPECT_EQ(WEXITSTATUS(raw), 130);
            EXPECT_EQ(dir.Read("err.txt"), tool.Err);
        }
    }
}

// A signal while the model is read (the formula file is a pipe, which the tool is certainly
// reading once the test's end of it is open) stops the work as soon as it begins: status 130
// and nothing printed, thirty times over.
TEST(ExploreInterrupt, ASignalWhileTheModelIsReadStopsTheWork) {
    for (int trial = 0; trial < 30; ++trial) {
        SCOPED_TRACE(trial);
        ToolDir dir;
        const std::string formulas = (dir.Path / "m.frm").string();
        ASSERT_EQ(mkfifo(formulas.c_str(), 0644), 0);
        const std::vector<std::string> words = {ZORV_EXPLORE_EXE, "lyapunov", "--steps",
                                                "1000000000000",  "--values", "henon.val",
                                                "m.frm"};
        std::vector<char*> argv;
        for (const std::string& w : words)
            argv.push_back(const_cast<char*>(w.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (dir.Path / "out.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0644);
        const std::string cwd = std::filesystem::current_path().string();
        std::filesystem::current_path(dir.Path);
        pid_t pid = 0;
        const int spawned =
            posix_spawn(&pid, ZORV_EXPLORE_EXE, &actions, nullptr, argv.data(), environ);
        std::filesystem::current_path(cwd);
        posix_spawn_file_actions_destroy(&actions);
        ASSERT_EQ(spawned, 0);
        const int writer = open(formulas.c_str(), O_WRONLY);
        ASSERT_GE(writer, 0);
        usleep(static_cast<useconds_t>(trial % 3 * 500));
        kill(pid, SIGINT);
        const std::string text = dir.Read("henon.frm");
        EXPECT_EQ(write(writer, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(writer);
        int raw = 0;
        ASSERT_EQ(waitpid(pid, &raw, 0), pid);
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), 130);
        EXPECT_EQ(dir.Read("out.txt"), "");
    }
}

} // namespace
} // namespace zorv::test
