/*
 * Steps a ring of floats, computing each new state wholly from the old one into a second buffer,
 * then swapping the two.
 */
#include "LatticeVectorLoop.h"

#include <cstddef>

namespace zorv::bench {

namespace {

inline float Cell(float own, float mix, float l, float c, float r) {
    return own * c * (1.0f - c) + mix * (l * (1.0f - l) + r * (1.0f - r));
}

void Iteration(const float* x, float* y, int n, float own, float mix) {
    y[0] = Cell(own, mix, x[n - 1], x[0], x[1]);
    // With n = 2 this runs zero times, and each cell has the other on both sides.
    for (int i = 1; i < n - 1; ++i)
        y[i] = Cell(own, mix, x[i - 1], x[i], x[i + 1]);
    y[n - 1] = Cell(own, mix, x[n - 2], x[n - 1], x[0]);
}

} // namespace

std::vector<float> LatticeVectorLoop(const std::vector<float>& start, float own, float mix,
                                     int64_t steps) {
    std::vector<float> x = start;
    std::vector<float> next(x.size());
    const int n = static_cast<int>(x.size());
    for (int64_t s = 0; s < steps; ++s) {
        Iteration(x.data(), next.data(), n, own, mix);
        // No elements are copied; x now holds the newest state, and with zero steps it is still
        // start.
        x.swap(next);
    }
    return x;
}

} // namespace zorv::bench
