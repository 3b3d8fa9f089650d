// Test only, preloaded into zorv-batch with LD_PRELOAD: read(2) and write(2) on the file
// whose name (the last part of its path) matches the pattern $ZORV_FAULT_FILE (a name, or a
// shell pattern such as ".parse.log.*" for a temporary file beside parse.log) fail once
// $ZORV_FAULT_AFTER bytes of it have passed, a read with EIO as a failing disk does and a write
// with ENOSPC as a full one does. A read or a write that would cross the limit stops at it, as on a
// nearly full disk.

#include <dlfcn.h>
#include <fnmatch.h>
#include <limits.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

using ReadCall = ssize_t (*)(int, void*, size_t);
using WriteCall = ssize_t (*)(int, const void*, size_t);

constexpr int MaxDescriptor = 1024;
long long Passed[MaxDescriptor];

bool IsFaultyFile(int fd) {
    const char* file = std::getenv("ZORV_FAULT_FILE");
    if (file == nullptr || fd < 0 || fd >= MaxDescriptor)
        return false;
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = readlink(link, path, sizeof path - 1);
    if (length <= 0)
        return false;
    path[length] = '\0';
    const char* name = std::strrchr(path, '/');
    return name != nullptr && fnmatch(file, name + 1, 0) == 0;
}

// The bytes that may still pass on fd: -1 for any other file.
long long Room(int fd) {
    if (!IsFaultyFile(fd))
        return -1;
    const char* after = std::getenv("ZORV_FAULT_AFTER");
    const long long limit = after != nullptr ? std::atoll(after) : 0;
    return std::max(limit - Passed[fd], 0LL);
}

ssize_t Count(int fd, ssize_t done) {
    if (done > 0)
        Passed[fd] += done;
    return done;
}

} // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = reinterpret_cast<ReadCall>(dlsym(RTLD_NEXT, "read"));
    const long long room = Room(fd);
    if (room < 0 || count == 0)
        return real(fd, buffer, count);
    if (room == 0) {
        errno = EIO;
        return -1;
    }
    return Count(fd, real(fd, buffer, std::min<size_t>(count, static_cast<size_t>(room))));
}

extern "C" ssize_t write(int fd, const void* buffer, size_t count) {
    static const auto real = reinterpret_cast<WriteCall>(dlsym(RTLD_NEXT, "write"));
    const long long room = Room(fd);
    if (room < 0 || count == 0)
        return real(fd, buffer, count);
    if (room == 0) {
        errno = ENOSPC;
        return -1;
    }
    return Count(fd, real(fd, buffer, std::min<size_t>(count, static_cast<size_t>(room))));
}

// A gathered write goes through write() piece by piece, so the same limit holds.
extern "C" ssize_t writev(int fd, const struct iovec* pieces, int count) {
    static const auto real =
        reinterpret_cast<ssize_t (*)(int, const struct iovec*, int)>(dlsym(RTLD_NEXT, "writev"));
    if (Room(fd) < 0)
        return real(fd, pieces, count);
    ssize_t total = 0;
    for (int i = 0; i < count; ++i) {
        const ssize_t done = write(fd, pieces[i].iov_base, pieces[i].iov_len);
        if (done < 0)
            return total > 0 ? total : -1;
        total += done;
        if (static_cast<size_t>(done) < pieces[i].iov_len)
            break;
    }
    return total;
}
