#pragma once
// Formulas of one shape, grouped so that one piece of native code computes `width` of them at
// once, a lane each.
//
// Two formulas are of one class when they are the same operations on the same constants and
// numbers, and read the variables at the same distances from their own variable (a lattice
// cell reads its left neighbour, itself and its right neighbour). A block is `width` formulas
// of one class for consecutive variables: lane l of a block computes variable base + l and
// reads every variable of its formula at base + l + distance, so that one vector load reads
// an operand for all lanes and one vector store writes the results. A run of consecutive
// variables whose length is not a multiple of the width ends with a block that overlaps the
// one before it: its first lanes compute again what that block computed (the same bits), and
// only the block before it makes their failures known.
//
// Formulas of one shape that read their variables at other distances (a network) form gather
// classes: the same operations on the same constants and numbers, each block's variables read
// lane by lane at indices from a table, the results still stored as one vector.

#include "model/native/FormulaPlan.h"

#include <cstdint>
#include <utility>
#include <vector>

namespace zorv::native {

struct LaneClass {
    // The shape: the plan of the first member with every variable index replaced by its
    // distance from the formula's own variable (for a gather class, the distances of its
    // first member, unused).
    FormulaPlan Shape;
    // A row per block: the variable of lane 0 (blocks ascending; a block overlaps the one
    // before it by that one's variable + width - its own, where that is positive); for a
    // gather class then, for
    // every variable item of the shape in order, the index each lane reads.
    std::vector<uint32_t> Blocks;
    int RowWords = 1;
    bool Gather = false;
    // The runs of consecutive variables the blocks are cut from: first variable, count.
    std::vector<std::pair<uint32_t, uint32_t>> Runs;
};

// The blocks of the class's runs (not a gather class's) that begin, wherever a run allows,
// at variables v with (v + offset) a multiple of the width: a run's first block at its start,
// then such blocks, its last block ending with it; ascending, so that each block's lanes
// before the end of the block before it were made known by the blocks before it. Where
// the source values' address makes those blocks' own values one aligned vector, the code
// reads them so.
std::vector<uint32_t> AlignedBlocks(const LaneClass& laneClass, int width, int offset);

// The deepest stack a gather class may need: every entry in a register.

// The classes of plans[1..n] with at least one block of `width` lanes; a formula that is in a
// block has its inLanes entry set. Formulas that always fail are left to the scalar code.
inline constexpr int GatherDepthLimit = 10;

std::vector<LaneClass> FindLaneClasses(const std::vector<FormulaPlan>& plans, int width,
                                       std::vector<bool>& inLanes);

} // namespace zorv::native
