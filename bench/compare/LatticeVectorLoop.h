#pragma once
// The comparison's lattice as the fastest bit-exact C++ loop: the hand loop's arithmetic in
// plain float operations (each the double operation rounded to float, the same bits), the two
// cells that wrap round the ring apart from the others, so that the compiler makes vector code
// of the rest. Its file is compiled -O3 -march=native -ffp-contract=off: the widest vectors of
// this processor, no contraction into fused operations that would change the bits.

#include <cstdint>
#include <vector>

namespace zorv::bench {

// `steps` iterations of the ring from `start`, each cell
// own*x*(1 - x) + mix*(l*(1 - l) + r*(1 - r)); the state afterwards.
std::vector<float> LatticeVectorLoop(const std::vector<float>& start, float own, float mix,
                                     int64_t steps);

} // namespace zorv::bench
