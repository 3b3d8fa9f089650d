#pragma once
// Native code for the blocks of one lane class, in SSE2 (4 lanes), AVX2 (8 lanes) or AVX-512
// (16 lanes) registers; in double precision (wide) 2, 4 or 8 lanes.

#include "model/native/LaneClasses.h"

#include <asmjit/x86.h>

#include <cstdint>

namespace zorv::native {

// A distance class's blocks for each alignment of the source values' address (its 16-byte
// units modulo the vector's bytes: one, two or four of them), each from AlignedBlocks: the
// blocks whose own values are one aligned vector there.
struct AlignedTables {
    const uint32_t* Blocks[4] = {};
    uint32_t Count[4] = {};
};

// The end of a call that runs over all blocks of the aligned table for its source.
inline constexpr uint32_t AllBlocks = 0xffffffffu;

// Emits a LaneCode function over the blocks of `laneClass`, whose table (read at every call,
// so it must live as long as the code) is at blockTable; returns its entry. With `aligned`
// (which must live as long as the code too), a call with end AllBlocks runs over the aligned
// table for the call's source instead.
asmjit::Label EmitLaneCode(asmjit::x86::Assembler& a, const LaneClass& laneClass,
                           const uint32_t* blockTable, int width, bool wide = false,
                           const AlignedTables* aligned = nullptr);

} // namespace zorv::native
