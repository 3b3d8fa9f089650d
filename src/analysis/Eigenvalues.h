#pragma once
// The eigenvalues of a small real matrix, for the multipliers of fixed points and cycles.

#include <complex>
#include <vector>

namespace zorv {

// The n eigenvalues of the row-major n x n matrix, with their multiplicities, ordered by
// falling modulus, then by falling real part, then by falling imaginary part. One and two
// dimensions are solved in closed form; larger matrices through the characteristic
// polynomial (Faddeev-LeVerrier) and its roots (Durand-Kerner), which is ample for the
// few dimensions of a map's Jacobian.
std::vector<std::complex<double>> Eigenvalues(const std::vector<double>& matrix, int n);

} // namespace zorv
