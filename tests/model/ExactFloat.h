#pragma once
// Reals are compared bit for bit: -0 differs from 0, and NaN equals the same NaN.

#include <bit>
#include <cstdint>
#include <optional>

namespace zorv::test {

inline uint32_t Bits(float value) {
    return std::bit_cast<uint32_t>(value);
}

inline std::optional<uint32_t> Bits(std::optional<float> value) {
    if (!value)
        return std::nullopt;
    return Bits(*value);
}

} // namespace zorv::test
