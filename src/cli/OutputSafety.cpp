#include "cli/OutputSafety.h"

#include "cli/ModelLoader.h"

#include <sys/stat.h>
#include <unistd.h>

namespace zorv {

NamedFile ParseLogOutput(const std::string& logFile) {
    return {logFile == DefaultLogFile ? "the parse log" : "--log", logFile};
}

// Only a regular file: a terminal is standard output and /dev/stdin at once, and is read and
// written without harm.
std::optional<std::string> StandardOutputOverwritesInput(const std::vector<NamedFile>& inputs) {
    struct stat output = {};
    if (fstat(STDOUT_FILENO, &output) != 0 || !S_ISREG(output.st_mode))
        return std::nullopt;
    for (const NamedFile& input : inputs) {
        struct stat file = {};
        if (stat(input.Name.c_str(), &file) == 0 && file.st_dev == output.st_dev &&
            file.st_ino == output.st_ino)
            return "standard output is " + input.What + " '" + input.Name +
                   "', which it would overwrite";
    }
    return std::nullopt;
}

} // namespace zorv
