#include "cli/PictureTool.h"

#include "cli/ExitStatus.h"
#include "cli/StopSignals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <iostream>
#include <string>

namespace zorv {

#ifdef ZORV_PICTURE_TOOL

namespace {

// The folder of this program, or nothing.
std::optional<std::string> ProgramFolder() {
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    if (length <= 0 || static_cast<std::size_t>(length) >= sizeof path)
        return std::nullopt;
    const std::string program(path, static_cast<std::size_t>(length));
    const std::size_t slash = program.rfind('/');
    if (slash == std::string::npos)
        return std::nullopt;
    return program.substr(0, slash);
}

} // namespace

bool HandsPicturesOver() {
    return true;
}

std::optional<int> HandOverToPictureTool(std::string_view name,
                                         const std::vector<std::string_view>& words) {
    // Blocked, a signal waits through the exec for the picture tool's handler; one this tool
    // has caught is raised again to wait with them.
    sigset_t stops;
    sigemptyset(&stops);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&stops, signal);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stops, &before);
    const int early = TakeEarlySignal();
    if (early != 0)
        raise(early);

    int failure = ENOENT;
    if (const std::optional<std::string> folder = ProgramFolder()) {
        const std::string tool(name);
        for (const std::string& place :
             {*folder + "/../libexec/zorv/" + tool, *folder + "/libexec/" + tool}) {
            if (access(place.c_str(), X_OK) != 0)
                continue;
            // The words are the program's own arguments, each ended by its NUL.
            std::vector<char*> argv{const_cast<char*>(place.c_str())};
            for (std::string_view word : words)
                argv.push_back(const_cast<char*>(word.data()));
            argv.push_back(nullptr);
            execv(place.c_str(), argv.data());
            failure = errno;
        }
    }
    std::cerr << name << ": the picture tool cannot be started: " << std::strerror(failure) << '\n';
    // The signal raised again is this tool's stop once more.
    sigprocmask(SIG_SETMASK, &before, nullptr);
    return ExitStatus::CannotOpen;
}

#else // this tool draws its pictures itself, or the build draws none

bool HandsPicturesOver() {
    return false;
}

std::optional<int> HandOverToPictureTool(std::string_view, const std::vector<std::string_view>&) {
    return std::nullopt;
}

#endif

} // namespace zorv
