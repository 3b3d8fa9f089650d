#pragma once
// The sum of the logarithms of many factors, as the logarithm of their product: the factors are
// multiplied into a double whose binary exponent is taken apart (frexp) whenever it leaves
// 2^-512..2^512, and the logarithm is taken when the sum is read, not for every factor. A factor
// outside 2^-256..2^256 (0, infinite, NaN, or merely far from 1) has its own logarithm added, so
// that the product never overflows. The figure is the sum's within rounding: the products and
// the one logarithm round differently from the logarithms added one by one.

#include <cmath>
#include <cstdint>

namespace zorv {

class LogarithmSum {
public:
    void Add(double factor) {
        if (factor >= 0x1p-256 && factor <= 0x1p256) {
            Product *= factor;
            if (Product > 0x1p512 || Product < 0x1p-512) {
                int exponent = 0;
                Product = std::frexp(Product, &exponent);
                Exponent += exponent;
            }
        } else {
            Apart += std::log(factor);
        }
    }

    double Value() const {
        constexpr double Ln2 = 0.693147180559945309417232121458176568;
        return Apart + (std::log(Product) + static_cast<double>(Exponent) * Ln2);
    }

private:
    double Product = 1.0;
    int64_t Exponent = 0;
    double Apart = 0.0;
};

} // namespace zorv
