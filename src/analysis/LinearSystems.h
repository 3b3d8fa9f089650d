#pragma once
// Small dense linear algebra for Newton's method and the continuation of branches: row-major
// n x n matrices,
// Gaussian elimination with partial pivoting.

#include <atomic>
#include <cstddef>
#include <vector>

namespace zorv {

// The determinant of a; a is overwritten.
double Determinant(std::vector<double>& a, std::size_t n);

// Solves a x = b, x into b; a is overwritten. False when a is singular or not finite, or when
// stop, looked at before every column, is set.
bool SolveLinear(std::vector<double>& a, std::vector<double>& b, std::size_t n,
                 const std::atomic<bool>* stop = nullptr);

} // namespace zorv
