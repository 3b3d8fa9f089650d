#pragma once
// The defining evaluation of the built-in functions: the C library's double functions at the
// float argument, rounded to float. The faster forms the engines call must give these bits.

#include <cstdint>

namespace zorv {

// The value of function `number` at x exactly as the functions are defined (see
// ApplyFunction), or the quiet NaN where there is none.
float LibraryFunctionValue(int16_t number, float x);

} // namespace zorv
