#pragma once
// Native code for the blocks of one lane class, in SSE2 (4 lanes) or AVX2 (8 lanes) registers.

#include "model/native/LaneClasses.h"

#include <asmjit/x86.h>

#include <cstdint>

namespace zorv::native {

// Emits a LaneCode function over the blocks in `blockTable` (which the code reads at every
// call, so it must live as long as the code); returns its entry.
asmjit::Label EmitLaneCode(asmjit::x86::Assembler& a, const FormulaPlan& shape,
                           const uint32_t* blockTable, int width);

} // namespace zorv::native
