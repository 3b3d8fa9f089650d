// Test only, preloaded into zorv-batch with LD_PRELOAD: memory is never made executable, as on
// a system that refuses executable memory to programs. mmap(2) and mprotect(2) asking for it
// fail with EACCES; the libraries the loader maps before the program starts are not touched.

#include <dlfcn.h>
#include <sys/mman.h>

#include <cerrno>

extern "C" void* mmap(void* address, size_t length, int protection, int flags, int fd,
                      off_t offset) {
    static const auto real =
        reinterpret_cast<void* (*)(void*, size_t, int, int, int, off_t)>(dlsym(RTLD_NEXT, "mmap"));
    if ((protection & PROT_EXEC) != 0) {
        errno = EACCES;
        return MAP_FAILED;
    }
    return real(address, length, protection, flags, fd, offset);
}

extern "C" int mprotect(void* address, size_t length, int protection) {
    static const auto real =
        reinterpret_cast<int (*)(void*, size_t, int)>(dlsym(RTLD_NEXT, "mprotect"));
    if ((protection & PROT_EXEC) != 0) {
        errno = EACCES;
        return -1;
    }
    return real(address, length, protection);
}
