#pragma once
// The built-in functions with their derivatives, in double, for the forward-mode derivatives
// of JacobianEvaluator: each gives the value and the slope at x, or false outside the domain
// or where the derivative does not exist (Sqrt at 0, Arcsin at 1).

#include "model/Functions.h"

namespace zorv::derivatives {

bool Abs(double x, FunctionPoint& p);
bool Sign(double x, FunctionPoint& p);
bool Sin(double x, FunctionPoint& p);
bool Cos(double x, FunctionPoint& p);
bool Tan(double x, FunctionPoint& p);
bool Arcsin(double x, FunctionPoint& p);
bool Arccos(double x, FunctionPoint& p);
bool Arctan(double x, FunctionPoint& p);
bool Ln(double x, FunctionPoint& p);
bool Exp(double x, FunctionPoint& p);
bool Sqrt(double x, FunctionPoint& p);

} // namespace zorv::derivatives
