#pragma once
// Counts of the undefined flags (each 0 or 1) that engine calls make: a model's flags are
// mostly all clear, which eight at a time shows at a fraction of the cost of a count.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zorv {

inline bool AnyFlagSet(const uint8_t* flags, std::size_t count) {
    std::size_t i = 0;
    uint64_t any = 0;
    for (; i + 8 <= count; i += 8) {
        uint64_t word;
        std::memcpy(&word, flags + i, sizeof word);
        any |= word;
    }
    for (; i < count; ++i)
        any |= flags[i];
    return any != 0;
}

inline int32_t FlagsSet(const uint8_t* flags, std::size_t count) {
    if (!AnyFlagSet(flags, count))
        return 0;
    return static_cast<int32_t>(
        std::count_if(flags, flags + count, [](uint8_t flag) { return flag != 0; }));
}

} // namespace zorv
