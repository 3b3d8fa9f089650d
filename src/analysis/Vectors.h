#pragma once
// The few operations on vectors of doubles that Newton's method and the continuation share.

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <vector>

namespace zorv {

inline double Dot(const std::vector<double>& a, const std::vector<double>& b) {
    double sum = 0.0;
    for (std::size_t i = 0; i < a.size(); ++i)
        sum += a[i] * b[i];
    return sum;
}

inline double Norm(const std::vector<double>& v) {
    return std::sqrt(Dot(v, v));
}

// The largest magnitude of an entry.
inline double Largest(const std::vector<double>& v) {
    double m = 0.0;
    for (const double x : v)
        m = std::max(m, std::fabs(x));
    return m;
}

// Every entry of a within tolerance of b's, relative to the larger of them and 1.
inline bool SamePoint(const std::vector<double>& a, const std::vector<double>& b,
                      double tolerance) {
    for (std::size_t i = 0; i < a.size(); ++i) {
        const double scale = std::max({1.0, std::fabs(a[i]), std::fabs(b[i])});
        if (!(std::fabs(a[i] - b[i]) <= tolerance * scale))
            return false;
    }
    return true;
}

} // namespace zorv
