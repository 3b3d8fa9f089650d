#pragma once
// One command spawned and waited for, timed from the spawn to the end of the wait, its output
// to /dev/null: the measure of the benchmarks that compare processes.

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <vector>

extern char** environ;

namespace zorv::bench {

struct ProcessTime {
    double Seconds = 0.0;
    int SpawnError = 0; // errno of the spawn, 0 when it ran
    int Status = 0;     // as waitpid gives it
    bool Succeeded() const {
        return SpawnError == 0 && WIFEXITED(Status) && WEXITSTATUS(Status) == 0;
    }
};

inline ProcessTime TimeCommand(const std::vector<std::string>& command) {
    std::vector<char*> argv;
    for (const std::string& word : command)
        argv.push_back(const_cast<char*>(word.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    ProcessTime result;
    pid_t pid = 0;
    const auto start = std::chrono::steady_clock::now();
    result.SpawnError = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    while (result.SpawnError == 0 && waitpid(pid, &result.Status, 0) < 0 && errno == EINTR) {
    }
    result.Seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    posix_spawn_file_actions_destroy(&actions);
    return result;
}

} // namespace zorv::bench
