#pragma once
// Faster forms of the built-in functions that give the library's bits for every float: each
// approximates the exact value in double with a known error bound and calls the library
// where the approximation cannot decide the rounding (or the argument lies outside its
// range). "None" is the quiet NaN, as LibraryFunctionValue gives it.

namespace zorv::kernels {

float FastAbs(float x);
float FastSign(float x);
float FastSin(float x);
float FastCos(float x);
float FastTan(float x);
float FastArcsin(float x);
float FastArccos(float x);
float FastArctan(float x);
float FastLn(float x);
float FastExp(float x);
float FastSqrt(float x);

} // namespace zorv::kernels
