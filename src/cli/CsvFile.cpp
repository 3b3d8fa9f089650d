#include "cli/CsvFile.h"

#include "cli/ToolFiles.h"

#include <cerrno>
#include <filesystem>
#include <fstream>

namespace zorv {

// The buffer goes before the file is opened: a file buffer takes no other buffer once open.
std::unique_ptr<std::ostream> CreateCsvFile(const std::string& name, std::string& failure) {
    auto file = std::make_unique<std::ofstream>();
    file->rdbuf()->pubsetbuf(nullptr, 0);
    errno = 0;
    file->open(name, std::ios::binary | std::ios::trunc);
    if (!*file) {
        failure = FileFailure(name, 0);
        return nullptr;
    }
    return file;
}

void CutToWholeRows(const std::string& name, std::uintmax_t size) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(name, ignored))
        std::filesystem::resize_file(name, size, ignored);
}

} // namespace zorv
