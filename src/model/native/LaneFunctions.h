#pragma once
// Built-in functions over the lanes of a block: one call computes a function for every lane,
// each lane giving the bits of the function's Value (see Functions.h) at its float.

namespace zorv::native {

// Replaces values[0..count) by the function's values; count is a multiple of 4.
using LaneFunction = void (*)(float* values, int count);

// The lane form of the function whose Value is `value`, or null where it has none (the
// emitters then call Value lane by lane).
LaneFunction LaneFormOf(const void* value);

} // namespace zorv::native
