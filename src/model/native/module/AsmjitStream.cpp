// The stream the code generator's archive writes its debug output to inside the Python
// module, where it cannot refer to the C library's stderr itself (see src/CMakeLists.txt).

#include <cstdio>

extern "C" {
__attribute__((visibility("hidden"))) std::FILE* zorv_asmjit_stderr = stderr;
}
