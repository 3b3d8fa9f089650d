#include "files/WholeFile.h"

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <random>
#include <system_error>

namespace fs = std::filesystem;

namespace zorv {

namespace {

// errno as it was when the first failure set it, whatever the cleaning up does to it.
class KeptError {
public:
    KeptError() : Error(errno) {}
    ~KeptError() { errno = Error; }

private:
    int Error;
};

void SetError(const std::error_code& failed) {
    errno = failed.value() != 0 ? failed.value() : EIO;
}

// A name beside the file's that no other file has: created empty here, by this call alone
// (exclusive creation), with the mode of a plain new file. Empty, errno set, on failure.
std::string CreateTemporaryBeside(const fs::path& file) {
    std::random_device seed;
    std::mt19937 random(seed());
    static constexpr char Letters[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = "." + file.filename().string() + ".";
        for (int i = 0; i < 6; ++i)
            name += Letters[random() % (sizeof Letters - 1)];
        const fs::path temporary = file.parent_path() / name;
        errno = 0;
        if (std::FILE* made = std::fopen(temporary.c_str(), "wbx")) {
            std::fclose(made);
            return temporary.string();
        }
        if (errno != EEXIST)
            return {};
    }
    return {};
}

} // namespace

bool WholeFile::Open(const std::string& name) {
    Discard();
    std::error_code failed;
    const fs::file_status found = fs::status(name, failed);
    const bool exists = fs::exists(found);
    const bool dangling = !exists && fs::is_symlink(fs::symlink_status(name, failed));
    if ((exists && !fs::is_regular_file(found)) || dangling) {
        // A device or a pipe has no old contents to keep; a link that leads nowhere makes the
        // file it names.
        Target = name;
        errno = 0;
        File.open(name, std::ios::binary | std::ios::trunc);
        Done = false;
        return File.is_open();
    }
    if (exists) {
        // Refused as emptying the file would be (no permission to write it), without
        // changing it.
        errno = 0;
        if (!std::ofstream(name, std::ios::binary | std::ios::app))
            return false;
        const fs::path real = fs::canonical(name, failed);
        if (failed) {
            SetError(failed);
            return false;
        }
        Target = real.string();
    } else {
        Target = name;
    }
    Temporary = CreateTemporaryBeside(fs::path(Target));
    if (Temporary.empty())
        return false;
    Done = false;
    if (exists) {
        fs::permissions(Temporary, found.permissions(), fs::perm_options::replace, failed);
        if (failed) {
            SetError(failed);
            KeptError kept;
            Discard();
            return false;
        }
    }
    errno = 0;
    File.open(Temporary, std::ios::binary | std::ios::trunc);
    if (!File.is_open()) {
        KeptError kept;
        Discard();
        return false;
    }
    return true;
}

bool WholeFile::Commit() {
    if (Done)
        return false;
    // A write that failed already left its reason in errno.
    if (File.good())
        errno = 0;
    File.close();
    if (File.fail()) {
        KeptError kept;
        Discard();
        return false;
    }
    if (Temporary.empty()) {
        Done = true;
        return true;
    }
    std::error_code failed;
    fs::rename(Temporary, Target, failed);
    if (failed) {
        SetError(failed);
        KeptError kept;
        Discard();
        return false;
    }
    Temporary.clear();
    Done = true;
    return true;
}

void WholeFile::Discard() {
    if (Done)
        return;
    KeptError kept;
    if (File.is_open())
        File.close();
    File.clear();
    if (!Temporary.empty()) {
        std::error_code ignored;
        fs::remove(Temporary, ignored);
        Temporary.clear();
    }
    Done = true;
}

bool WriteFileWhole(const std::string& name, std::string_view bytes) {
    WholeFile file;
    if (!file.Open(name))
        return false;
    errno = 0;
    file.Stream().write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return file.Commit();
}

} // namespace zorv
