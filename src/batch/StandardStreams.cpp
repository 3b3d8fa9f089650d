#include "batch/StandardStreams.h"

#include "batch/BatchFiles.h"
#include "batch/BatchRun.h"

#include <cerrno>

namespace zorv {

int StatusAfterOutput(int status, std::ostream& out, std::ostream& err) {
    // A write that has failed already left its reason in errno.
    if (out) {
        errno = 0;
        out.flush();
    }
    if (!out && status != ExitStatus::CannotOpen) {
        err << FileFailure("standard output", 0) << '\n';
        status = ExitStatus::CannotOpen;
    }
    err.flush();
    if (!err)
        status = ExitStatus::CannotOpen;
    return status;
}

} // namespace zorv
