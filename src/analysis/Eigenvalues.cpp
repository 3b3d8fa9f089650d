/*
 * Finds the eigenvalues of a small real matrix by a route chosen from its order: a lone entry is
 * returned as it is, order two goes through a quadratic, and larger orders become polynomial
 * coefficients whose roots are iterated together. The routes meet in one sort, so the order of the
 * result does not depend on the route. An order below one gives an empty list.
 */
#include "analysis/Eigenvalues.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

using Complex = std::complex<double>;

std::vector<Complex> OfTwoByTwo(double a, double b, double c, double d) {
    const double half = 0.5 * (a + d);
    const double det = a * d - b * c;
    const double disc = half * half - det;
    if (disc >= 0.0) {
        // The larger root first, the smaller from the product, to keep both accurate.
        const double root = std::sqrt(disc);
        // Giving root the sign of half avoids cancellation. For the entries 2, 1, 1, 2, half is 2,
        // det 3 and disc 1, so big is 3 and small is 3 / 3 = 1.
        const double big = half >= 0.0 ? half + root : half - root;
        const double small = big != 0.0 ? det / big : 0.0;
        return {Complex(big, 0.0), Complex(small, 0.0)};
    }
    const double root = std::sqrt(-disc);
    return {Complex(half, root), Complex(half, -root)};
}

// The coefficients c[0..n] of det(x I - A) = x^n + c[1] x^(n-1) + ... + c[n].
std::vector<double> CharacteristicPolynomial(const std::vector<double>& a, int n) {
    const auto size = static_cast<std::size_t>(n);
    std::vector<double> c(size + 1, 0.0);
    c[0] = 1.0;
    std::vector<double> m(size * size, 0.0);
    std::vector<double> am(size * size, 0.0);
    for (std::size_t k = 1; k <= size; ++k) {
        // M_k = A M_(k-1) + c[k-1] I, with M_0 = 0.
        for (std::size_t i = 0; i < size; ++i) {
            for (std::size_t j = 0; j < size; ++j) {
                double sum = 0.0;
                for (std::size_t l = 0; l < size; ++l)
                    sum += a[i * size + l] * m[l * size + j];
                am[i * size + j] = sum + (i == j ? c[k - 1] : 0.0);
            }
        }
        // The product reads the whole previous m, so it is built in am and copied only now. For
        // the rows 2, 1 and 1, 2 the coefficients come out as 1, -4, 3.
        m = am;
        double trace = 0.0;
        for (std::size_t i = 0; i < size; ++i) {
            double sum = 0.0;
            for (std::size_t l = 0; l < size; ++l)
                sum += a[i * size + l] * m[l * size + i];
            trace += sum;
        }
        c[k] = -trace / static_cast<double>(k);
    }
    return c;
}

Complex Polynomial(const std::vector<double>& c, Complex x) {
    Complex value = 0.0;
    for (const double coefficient : c)
        value = value * x + coefficient;
    return value;
}

std::vector<Complex> Roots(const std::vector<double>& c) {
    const std::size_t n = c.size() - 1;
    double bound = 1.0;
    for (std::size_t k = 1; k <= n; ++k)
        bound = std::max(bound, 1.0 + std::fabs(c[k]));
    std::vector<Complex> roots(n);
    // No root's modulus exceeds bound, which scales the starts. Powers of a complex seed make them
    // distinct and not all real; real starts alone could never reach a conjugate pair, because the
    // coefficients are real.
    const Complex seed(0.4, 0.9);
    for (std::size_t k = 0; k < n; ++k)
        roots[k] = bound * std::pow(seed, static_cast<double>(k));
    for (int round = 0; round < 500; ++round) {
        double change = 0.0;
        for (std::size_t k = 0; k < n; ++k) {
            Complex denominator = 1.0;
            for (std::size_t j = 0; j < n; ++j) {
                if (j != k)
                    denominator *= roots[k] - roots[j];
            }
            if (denominator == Complex(0.0))
                denominator = 1e-300;
            const Complex step = Polynomial(c, roots[k]) / denominator;
            roots[k] -= step;
            // The change is relative above modulus one and absolute below it, so a root at zero
            // can settle too. After 500 rounds the estimates are returned as they stand.
            change = std::max(change, std::abs(step) / std::max(1.0, std::abs(roots[k])));
        }
        if (change < 1e-15)
            break;
    }
    // Roots of a real polynomial that are real to rounding are made real.
    for (Complex& root : roots) {
        // An imaginary part of 1e-13 on a root near 0.5 is dropped, since the limit there is
        // 1e-12.
        if (std::fabs(root.imag()) <= 1e-12 * std::max(1.0, std::abs(root)))
            root = Complex(root.real(), 0.0);
    }
    return roots;
}

} // namespace

std::vector<Complex> Eigenvalues(const std::vector<double>& matrix, int n) {
    std::vector<Complex> values;
    if (n == 1)
        values = {Complex(matrix[0], 0.0)};
    else if (n == 2)
        values = OfTwoByTwo(matrix[0], matrix[1], matrix[2], matrix[3]);
    else if (n > 2)
        values = Roots(CharacteristicPolynomial(matrix, n));
    std::sort(values.begin(), values.end(), [](const Complex& x, const Complex& y) {
        if (std::abs(x) != std::abs(y))
            return std::abs(x) > std::abs(y);
        if (x.real() != y.real())
            return x.real() > y.real();
        return x.imag() > y.imag();
    });
    return values;
}

} // namespace zorv
