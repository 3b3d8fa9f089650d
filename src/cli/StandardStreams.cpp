#include "cli/StandardStreams.h"

#include "cli/ExitStatus.h"
#include "cli/StopSignals.h"
#include "cli/ToolFiles.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <new>

namespace zorv {

void TakeClosedStandardDescriptors() {
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open gives the lowest free descriptor: fd itself.
        const int taken = open("/dev/null", O_RDONLY);
        if (taken != fd && taken != -1)
            close(taken);
    }
}

int RunTool(int argc, char** argv, int (*run)(const std::vector<std::string_view>& words)) {
    CatchEarlySignals();
    TakeClosedStandardDescriptors();
    std::ios::sync_with_stdio(false);
    const std::vector<std::string_view> words(argv + 1, argv + argc);
    // Where a command has not told what the memory refused, this says it, instead of an abort.
    int status = ExitStatus::CannotOpen;
    try {
        status = run(words);
    } catch (const std::bad_alloc&) {
        std::cerr << MemoryFailure("") << '\n';
    }
    return StatusAfterOutput(status, std::cout, std::cerr);
}

int StatusAfterOutput(int status, std::ostream& out, std::ostream& err) {
    // A write that has failed already left its reason in errno.
    if (out) {
        errno = 0;
        out.flush();
    }
    if (!out && status != ExitStatus::CannotOpen) {
        err << FileFailure(std::string(StandardOutputName), 0) << '\n';
        status = ExitStatus::CannotOpen;
    }
    err.flush();
    if (!err)
        status = ExitStatus::CannotOpen;
    return status;
}

} // namespace zorv
