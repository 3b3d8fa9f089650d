/*
 * Turns failed opens and refused allocations into one-line messages of the form NAME: reason, the
 * reason taken from an error number or from errno.
 */
#include "cli/ToolFiles.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace zorv {

std::string FileFailure(const std::string& name, int error) {
    if (error == 0)
        error = errno;
    return name + ": " + (error != 0 ? std::strerror(error) : "input/output error");
}

std::string MemoryFailure(const std::string& what) {
    return FileFailure(what.empty() ? "not enough memory" : "not enough memory for " + what,
                       ENOMEM);
}

std::optional<std::ifstream> OpenForReading(const std::string& name, std::string& failure) {
    std::error_code ignored;
    if (std::filesystem::is_directory(name, ignored)) {
        failure = FileFailure(name, EISDIR);
        return std::nullopt;
    }
    // Cleared so that a failed open tells its own error and not a stale one; if none is set,
    // FileFailure says "input/output error".
    errno = 0;
    std::ifstream file(name, std::ios::binary);
    if (!file) {
        failure = FileFailure(name, 0);
        return std::nullopt;
    }
    return file;
}

} // namespace zorv
