#include "cli/CsvFile.h"

#include "cli/ToolFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <iostream>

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

namespace {

// Every byte straight to a descriptor; a write that fails gives the count that landed, with
// errno telling why.
class DescriptorBuffer : public std::streambuf {
public:
    explicit DescriptorBuffer(int descriptor) : Descriptor(descriptor) {}

protected:
    std::streamsize xsputn(const char* bytes, std::streamsize count) override {
        std::streamsize done = 0;
        while (done < count) {
            const ssize_t written =
                write(Descriptor, bytes + done, static_cast<std::size_t>(count - done));
            if (written < 0 && errno == EINTR)
                continue;
            if (written <= 0)
                break;
            done += written;
        }
        return done;
    }
    int_type overflow(int_type c) override {
        if (traits_type::eq_int_type(c, traits_type::eof()))
            return traits_type::not_eof(c);
        const char byte = traits_type::to_char_type(c);
        return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
    }

private:
    int Descriptor;
};

} // namespace

StandardOutputCsv::StandardOutputCsv(std::ostream& out) : Out(out) {
    struct stat file = {};
    if (out.rdbuf() != std::cout.rdbuf() || fstat(STDOUT_FILENO, &file) != 0 ||
        !S_ISREG(file.st_mode))
        return;
    out.flush();
    // Appended rows begin at the end of the file; others where the descriptor stands.
    const int flags = fcntl(STDOUT_FILENO, F_GETFL);
    const off_t start = flags != -1 && (flags & O_APPEND) != 0 && fstat(STDOUT_FILENO, &file) == 0
                            ? file.st_size
                            : lseek(STDOUT_FILENO, 0, SEEK_CUR);
    if (start < 0)
        return;
    Start = static_cast<std::uintmax_t>(start);
    Buffer = std::make_unique<DescriptorBuffer>(STDOUT_FILENO);
    Direct = std::make_unique<std::ostream>(Buffer.get());
}

StandardOutputCsv::~StandardOutputCsv() = default;

// Never longer than it is: a cut only takes away.
void StandardOutputCsv::CutToWholeRows(std::uintmax_t size) {
    struct stat file = {};
    if (!Direct || fstat(STDOUT_FILENO, &file) != 0 ||
        static_cast<std::uintmax_t>(file.st_size) <= Start + size)
        return;
    const int kept = errno;
    if (ftruncate(STDOUT_FILENO, static_cast<off_t>(Start + size)) != 0)
        errno = kept;
}

void CutToWholeRows(const std::string& name, std::uintmax_t size) {
    std::error_code ignored;
    if (std::filesystem::is_regular_file(name, ignored))
        std::filesystem::resize_file(name, size, ignored);
}

} // namespace zorv
