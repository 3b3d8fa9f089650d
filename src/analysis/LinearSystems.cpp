/*
 * Both functions reduce the matrix to upper triangular form in place, column by column, swapping
 * up the row with the largest remaining entry first. One multiplies the pivots into a determinant;
 * the other carries a right-hand side through the same row operations and then substitutes
 * backwards. A false return leaves the matrix and right-hand side partly reduced.
 */
#include "analysis/LinearSystems.h"

#include "model/StopAsked.h"

#include <cmath>
#include <utility>

namespace zorv {

double Determinant(std::vector<double>& a, std::size_t n) {
    double det = 1.0;
    for (std::size_t col = 0; col < n; ++col) {
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        }
        if (a[pivot * n + col] == 0.0)
            return 0.0;
        if (pivot != col) {
            for (std::size_t c = 0; c < n; ++c)
                std::swap(a[col * n + c], a[pivot * n + c]);
            det = -det;
        }
        // Each swap flips the sign and the pivots multiply up: for rows (0, 2) and (3, 4) the swap
        // gives -1, the pivots 3 and 2 then -3 and -6.
        det *= a[col * n + col];
        for (std::size_t r = col + 1; r < n; ++r) {
            const double factor = a[r * n + col] / a[col * n + col];
            for (std::size_t c = col; c < n; ++c)
                a[r * n + c] -= factor * a[col * n + c];
        }
    }
    return det;
}

bool SolveLinear(std::vector<double>& a, std::vector<double>& b, std::size_t n,
                 const std::atomic<bool>* stop) {
    for (std::size_t col = 0; col < n; ++col) {
        if (StopAsked(stop))
            return false;
        std::size_t pivot = col;
        for (std::size_t r = col + 1; r < n; ++r) {
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        }
        // A NaN on the diagonal wins the search, since comparisons with it are false, so
        // finiteness is tested too.
        if (a[pivot * n + col] == 0.0 || !std::isfinite(a[pivot * n + col]))
            return false;
        if (pivot != col) {
            for (std::size_t c = 0; c < n; ++c)
                std::swap(a[col * n + c], a[pivot * n + c]);
            std::swap(b[col], b[pivot]);
        }
        for (std::size_t r = col + 1; r < n; ++r) {
            const double factor = a[r * n + col] / a[col * n + col];
            for (std::size_t c = col; c < n; ++c)
                a[r * n + c] -= factor * a[col * n + c];
            b[r] -= factor * b[col];
        }
    }
    // Entries of b past r already hold the solution; the unsigned countdown ends after row 0.
    for (std::size_t r = n; r-- > 0;) {
        double sum = b[r];
        for (std::size_t c = r + 1; c < n; ++c)
            sum -= a[r * n + c] * b[c];
        b[r] = sum / a[r * n + r];
        if (!std::isfinite(b[r]))
            return false;
    }
    return true;
}

} // namespace zorv
