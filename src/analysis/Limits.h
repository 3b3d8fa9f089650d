#pragma once
// The limits of what the tools over the families of runs take and keep, wherever they are asked
// for: zorv-explore's options and results, the Python module's sweeps and results.

#include <cstddef>
#include <cstdint>

namespace zorv {

// The most results zorv-explore keeps in memory: orbit values, exponents, plane points (a
// gigabyte of floats); also the most values of one --vary and of --record.
inline constexpr uint64_t MostValues = 268435456;

// The most iterations of a --transient or --steps: far below the range of the counters that
// add them up.
inline constexpr uint64_t MostIterations = 1000000000000000;

// The most starts a search of fixed points takes, wherever it is asked for.
inline constexpr std::size_t MostStarts = 100000000;

// The most values of one sweep of the Python module: a window of it is computed at a time, so
// the sweep itself may be longer than anything kept.
inline constexpr uint64_t MostSweepValues = uint64_t{1} << 62;

// The most results one call of the Python module makes (where a result of more would not fit
// memory's counting): bigger results are refused before anything is made; smaller ones that
// the memory cannot hold raise MemoryError.
inline constexpr uint64_t MostCountable = uint64_t{1} << 48;

} // namespace zorv
