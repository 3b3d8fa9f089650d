#pragma once
// The entry and exit that every piece of generated code shares, scalar or over lanes: the
// callee-saved registers it uses are saved, a frame for its stack entries is made below them,
// rbp points at the NativeFrame passed in rdi, rbx at its source values, r12 at its target and
// r15 at its constants (for code in double precision, wide: the frame's double arrays). r13 and
// r14 are the emitter's own.

#include "model/native/NativeFrame.h"

#include <asmjit/x86.h>

#include <array>
#include <cstdint>

namespace zorv::native {

inline constexpr std::array<asmjit::x86::Gp, 6> SavedRegisters = {
    asmjit::x86::rbp, asmjit::x86::rbx, asmjit::x86::r12,
    asmjit::x86::r13, asmjit::x86::r14, asmjit::x86::r15};

// The frame that holds `bytes` of stack entries: the six saved registers and the return
// address leave rsp 8 bytes off a 16-byte boundary, which the frame restores for calls.
constexpr int32_t FrameBytesFor(int32_t bytes) {
    return (bytes + 15) / 16 * 16 + 8;
}

inline void EmitCodeEntry(asmjit::x86::Assembler& a, int32_t frameBytes, bool wide = false) {
    namespace x = asmjit::x86;
    for (const x::Gp& reg : SavedRegisters)
        a.push(reg);
    a.sub(x::rsp, frameBytes);
    a.mov(x::rbp, x::rdi);
    a.mov(x::rbx, x::ptr(x::rbp, wide ? FrameWideSource : FrameSource));
    a.mov(x::r12, x::ptr(x::rbp, wide ? FrameWideTarget : FrameTarget));
    a.mov(x::r15, x::ptr(x::rbp, wide ? FrameWideConsts : FrameConsts));
}

inline void EmitCodeExit(asmjit::x86::Assembler& a, int32_t frameBytes) {
    namespace x = asmjit::x86;
    a.add(x::rsp, frameBytes);
    for (auto reg = SavedRegisters.rbegin(); reg != SavedRegisters.rend(); ++reg)
        a.pop(*reg);
    a.ret();
}

} // namespace zorv::native
