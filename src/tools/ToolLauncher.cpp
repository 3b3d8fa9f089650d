// zorv-batch and zorv-explore as the user runs them: the stop signals blocked, then the tool
// itself in this process: ../libexec/zorv/NAME where the tools are installed, libexec/NAME
// beside this program in a build. The tool's libraries take the
// system some milliseconds to load, in which a signal would end it by its default action
// without a word; blocked, the signal waits, and the tool takes it as a stop request once its
// first line has caught the signals and let them through (CatchEarlySignals). This program
// loads no library but the C library, so that its own start takes a fraction of that time.

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    (void)argc;
    sigset_t stops;
    sigemptyset(&stops);
    sigaddset(&stops, SIGINT);
    sigaddset(&stops, SIGTERM);
    sigaddset(&stops, SIGHUP);
    sigset_t before;
    sigprocmask(SIG_BLOCK, &stops, &before);

    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path);
    const char* name = "zorv";
    int failure = ENOENT;
    if (length > 0 && static_cast<std::size_t>(length) < sizeof path) {
        path[length] = '\0';
        char* slash = std::strrchr(path, '/');
        char tool[PATH_MAX];
        if (slash != nullptr) {
            name = slash + 1;
            *slash = '\0';
            const char* const places[] = {"%s/../libexec/zorv/%s", "%s/libexec/%s"};
            for (const char* place : places) {
                const int written = std::snprintf(tool, sizeof tool, place, path, name);
                if (written > 0 && static_cast<std::size_t>(written) < sizeof tool &&
                    access(tool, X_OK) == 0) {
                    execv(tool, argv);
                    failure = errno;
                }
            }
        }
    }
    sigprocmask(SIG_SETMASK, &before, nullptr);
    std::fprintf(stderr, "%s: the tool cannot be started: %s\n", name, std::strerror(failure));
    return 66;
}
