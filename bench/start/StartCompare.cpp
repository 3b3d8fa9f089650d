// The time from a tool's start to its first steps: `zorv-batch --calls 1` (one engine call, ten
// steps) and a `zorv-explore orbit` of two values and a few steps on the logistic map, each
// against a C++ program that does the same (this program run again: it reads the formula file,
// writes its parse log whole as the tools do, through a new file renamed over the old one,
// reads the values file, makes the steps in a hand-written loop and prints the state). Times are
// from spawn to exit, so they hold the first step and what follows it (the output, the end of the
// process): the medians of rounds that alternate the processes, and their ratios. The goal is a
// tool at most 2 ms from start to exit on such a model.
//
// Usage: zorv_start_compare ZORV_BATCH ZORV_EXPLORE [ROUNDS]   (default 200 rounds)
//        zorv_start_compare --peer FORMULAS LOG VALUES STEPS   (the C++ program)
// Pinned to one core (taskset -c N), the load of other processes falls on both sides alike.

#include "../ProcessTiming.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace {

constexpr double GoalMilliseconds = 2.0;

// Seconds from the spawn to the end of the wait; a negative time when the command could not
// run or did not end with status 0.
double TimeProcess(const std::vector<std::string>& command) {
    const zorv::bench::ProcessTime time = zorv::bench::TimeCommand(command);
    return time.Succeeded() ? time.Seconds : -1.0;
}

double Median(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

std::string ReadWhole(const std::string& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// The C++ program: the formula file read (and held to be the logistic map's), its parse log
// written whole, the values file read as NAME = VALUE lines, the steps made in float as the
// engines make them, the state printed.
int Peer(const std::string& formulas, const std::string& log, const std::string& values,
         long steps) {
    const std::string text = ReadWhole(formulas);
    if (text.find("r*X*(1 - X)") == std::string::npos) {
        std::fprintf(stderr, "%s: not the logistic map\n", formulas.c_str());
        return 1;
    }
    const std::string written = log + ".new";
    std::ofstream(written) << "1: " << text;
    if (std::rename(written.c_str(), log.c_str()) != 0)
        return 1;
    std::map<std::string, float> named;
    std::istringstream lines(ReadWhole(values));
    for (std::string line; std::getline(lines, line);) {
        const std::size_t equals = line.find('=');
        if (equals == std::string::npos)
            continue;
        std::string name = line.substr(0, equals);
        name.erase(name.find_last_not_of(' ') + 1);
        named[name] = std::strtof(line.c_str() + equals + 1, nullptr);
    }
    const float r = named["r"];
    float x = named["X"];
    for (long s = 0; s < steps; ++s)
        x = r * x * (1.0f - x);
    std::printf("t,X\n%ld,%.9g\n", steps, static_cast<double>(x));
    return std::fflush(stdout) == 0 ? 0 : 1;
}

struct Side {
    const char* Name;
    std::vector<std::string> Command;
    std::vector<double> Times;
};

int Compare(const std::string& batch, const std::string& explore, int rounds) {
    std::error_code ignored;
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("zorv-start-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    const std::string formulas = (dir / "logistic.frm").string();
    const std::string values = (dir / "logistic.val").string();
    const std::string log = (dir / "parse.log").string();
    std::ofstream(formulas) << "dX/dt= r*X*(1 - X);\n";
    std::ofstream(values) << "t = 0\nX = 0.3\nr = 3.9\n";
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    if (length <= 0)
        return 1;
    self[length] = '\0';

    std::vector<Side> sides = {
        {"zorv-batch --calls 1",
         {batch, "--quiet-diagnostics", "--log", log, "--values", values, "--calls", "1", "--csv",
          "-", formulas},
         {}},
        {"C++ program, 10 steps", {self, "--peer", formulas, log, values, "10"}, {}},
        {"zorv-explore orbit",
         {explore, "orbit", "--vary", "r=3.5:3.9:2", "--plot", "X", "--transient", "10", "--record",
          "10", "--quiet", "--csv", "-", "--values", values, "--log", log, formulas},
         {}},
        {"C++ program, 40 steps", {self, "--peer", formulas, log, values, "40"}, {}},
    };
    for (int round = 0; round < rounds; ++round) {
        for (Side& side : sides) {
            const double seconds = TimeProcess(side.Command);
            if (seconds < 0.0) {
                std::fprintf(stderr, "this command failed: %s ...\n", side.Command[0].c_str());
                std::filesystem::remove_all(dir, ignored);
                return 1;
            }
            side.Times.push_back(seconds);
        }
    }
    std::filesystem::remove_all(dir, ignored);
    std::printf("Start to exit on the logistic map, medians of %d rounds that alternate the "
                "processes (goal: a tool at most %.1f ms)\n",
                rounds, GoalMilliseconds);
    std::printf("%-24s %10s %10s %8s\n", "process", "ms", "best ms", "ratio");
    for (std::size_t k = 0; k < sides.size(); ++k) {
        const Side& side = sides[k];
        const double median = Median(side.Times) * 1e3;
        const double best = *std::min_element(side.Times.begin(), side.Times.end()) * 1e3;
        const Side& peer = sides[k % 2 == 0 ? k + 1 : k];
        const double ratio = Median(side.Times) / Median(peer.Times);
        std::printf("%-24s %10.3f %10.3f %8.2f%s\n", side.Name, median, best, ratio,
                    k % 2 == 0 ? (median <= GoalMilliseconds ? "   goal met" : "   goal missed")
                               : "");
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.size() == 5 && args[0] == "--peer")
        return Peer(args[1], args[2], args[3], std::strtol(args[4].c_str(), nullptr, 10));
    if (args.size() == 2 || args.size() == 3) {
        const int rounds = args.size() == 3 ? std::atoi(args[2].c_str()) : 200;
        if (rounds > 0 && !args[0].starts_with("--"))
            return Compare(args[0], args[1], rounds);
    }
    std::fputs("Usage: zorv_start_compare ZORV_BATCH ZORV_EXPLORE [ROUNDS]\n"
               "       zorv_start_compare --peer FORMULAS LOG VALUES STEPS\n",
               stderr);
    return 64;
}
