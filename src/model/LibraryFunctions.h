#pragma once
// The defining evaluation of the built-in functions: the C library's double functions at the
// float argument, rounded to float, or the quiet NaN where there is none (see ApplyFunction).
// The faster forms the engines call must give these bits.

#include <cstdint>

namespace zorv {

namespace library {

float Abs(float x);
float Sign(float x);
float Sin(float x);
float Cos(float x);
float Tan(float x);
float Arcsin(float x);
float Arccos(float x);
float Arctan(float x);
float Ln(float x);
float Exp(float x);
float Sqrt(float x);

// The same functions in double precision: the same double computation without the rounding
// to float; NaN where there is none, and a result that is not finite where it overflows.
double DoubleAbs(double x);
double DoubleSign(double x);
double DoubleSin(double x);
double DoubleCos(double x);
double DoubleTan(double x);
double DoubleArcsin(double x);
double DoubleArccos(double x);
double DoubleArctan(double x);
double DoubleLn(double x);
double DoubleExp(double x);
double DoubleSqrt(double x);

} // namespace library

// The defining value of function `number` at x; the quiet NaN also when no function has that
// number.
float LibraryFunctionValue(int16_t number, float x);

} // namespace zorv
