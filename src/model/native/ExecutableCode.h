#pragma once
// Native code in memory that is never writable and executable at once: written while only
// readable and writable, then made readable and executable before it first runs. A system
// that refuses executable memory gets no code, and the caller falls back to another engine.

#include <asmjit/core.h>

#include <cstddef>

namespace zorv::native {

class ExecutableCode {
public:
    ExecutableCode() = default;
    ~ExecutableCode();
    ExecutableCode(const ExecutableCode&) = delete;
    ExecutableCode& operator=(const ExecutableCode&) = delete;

    // The environment that code for Load is assembled for: this process.
    static asmjit::Environment Environment();

    // Takes the finished code of `code` (flattened, its links resolved, relocated to where it
    // is placed). False when it cannot be placed or made executable: nothing is held then.
    bool Load(asmjit::CodeHolder& code);

    // Where the code begins; offsets from base in `code` count from here.
    const void* Base() const { return Memory; }

private:
    void Release();

    void* Memory = nullptr;
    std::size_t Size = 0;
};

} // namespace zorv::native
