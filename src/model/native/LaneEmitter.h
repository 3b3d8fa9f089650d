#pragma once
// Native code for the blocks of one lane class, in SSE2 (4 lanes), AVX2 (8 lanes) or AVX-512
// (16 lanes) registers; in double precision (wide) 2, 4 or 8 lanes.

#include "model/native/LaneClasses.h"

#include <asmjit/x86.h>

#include <cstdint>

namespace zorv::native {

// Emits a LaneCode function over the blocks of `laneClass`, whose table (read at every call,
// so it must live as long as the code) is at blockTable; returns its entry.
asmjit::Label EmitLaneCode(asmjit::x86::Assembler& a, const LaneClass& laneClass,
                           const uint32_t* blockTable, int width, bool wide = false);

} // namespace zorv::native
