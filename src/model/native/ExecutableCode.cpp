/*
 * Places assembled code in pages of this process: Load lays the code out, relocates it to fresh
 * read-write pages, copies it there and then switches them to read-execute. Memory and Size
 * describe the one mapping held, and Release, shared by Load and the destructor, gives it back.
 */
#include "model/native/ExecutableCode.h"

namespace zorv::native {

namespace {

using asmjit::VirtMem::MemoryFlags;

// Rounds up to whole pages: with 4096-byte pages, 5000 becomes 8192 and 4096 stays 4096.
std::size_t WholePages(std::size_t size) {
    const std::size_t page = asmjit::VirtMem::info().pageSize;
    return (size + page - 1) / page * page;
}

} // namespace

ExecutableCode::~ExecutableCode() {
    Release();
}

asmjit::Environment ExecutableCode::Environment() {
    asmjit::Environment environment = asmjit::Environment::host();
    environment.setObjectFormat(asmjit::ObjectFormat::kJIT);
    return environment;
}

bool ExecutableCode::Load(asmjit::CodeHolder& code) {
    // The code held so far goes first, so pointers from an earlier Base() are dead even if this
    // load fails.
    Release();
    if (code.flatten() != asmjit::kErrorOk || code.resolveUnresolvedLinks() != asmjit::kErrorOk)
        return false;
    const std::size_t estimated = code.codeSize();
    if (estimated == 0)
        return false;
    const std::size_t size = WholePages(estimated);
    void* memory = nullptr;
    if (asmjit::VirtMem::alloc(&memory, size, MemoryFlags::kAccessRW) != asmjit::kErrorOk)
        return false;
    // Recorded before the steps that can still fail, so that Release can free the pages.
    Memory = memory;
    Size = size;
    // Relocation may leave the code shorter than estimated (an address that needs no table
    // entry); the rest of the pages is filled with zeros.
    if (code.relocateToBase(reinterpret_cast<uintptr_t>(memory)) != asmjit::kErrorOk ||
        code.copyFlattenedData(memory, size, asmjit::CopySectionFlags::kPadTargetBuffer) !=
            asmjit::kErrorOk ||
        asmjit::VirtMem::protect(memory, size, MemoryFlags::kAccessRX) != asmjit::kErrorOk) {
        Release();
        return false;
    }
    asmjit::VirtMem::flushInstructionCache(memory, size);
    return true;
}

void ExecutableCode::Release() {
    if (Memory != nullptr)
        asmjit::VirtMem::release(Memory, Size);
    Memory = nullptr;
    Size = 0;
}

} // namespace zorv::native
