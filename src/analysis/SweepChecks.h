#pragma once
// The rules of a sweep, asked by every tool that takes one: the values of a varied constant or
// start value, and the size of the results a sweep keeps.

#include <cstdint>
#include <string>

namespace zorv {

// What is wrong with a sweep's FROM, TO and COUNT.
enum class VaryFault : uint8_t {
    None,
    CountBelowOne,
    FromNotBelowTo, // FROM must be below TO, unless FROM = TO with COUNT 1
    CountAboveMost,
};

// COUNT from 1 to most, FROM below TO unless FROM = TO with COUNT 1 (checked in that order).
VaryFault CheckVaryValues(double from, double to, int64_t count, uint64_t most);

// zorv-explore's refusal of --vary TEXT for the fault (most as in CheckVaryValues); empty for
// none: "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'a=2:1:5'".
std::string VaryRefusal(VaryFault fault, const std::string& text, int64_t count, uint64_t most);

// count results of each values each fit within most values.
bool ResultFits(uint64_t count, uint64_t each, uint64_t most);

// The sweeps whose results zorv-explore keeps.
enum class SweepResult : uint8_t { Orbit, Lyapunov, Plane, Basins };

// zorv-explore's refusal of a sweep of count points of each values each (the record of an
// orbit, the exponents of a point, the second count of a plane) beyond most values; empty when
// they fit: "plane: COUNT1 x COUNT2 is more than 268435456 points".
std::string ResultRefusal(SweepResult sweep, uint64_t count, uint64_t each, uint64_t most);

} // namespace zorv
