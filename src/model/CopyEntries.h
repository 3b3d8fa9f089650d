#pragma once
// Copies of the value and flag arrays made at every engine call.

#include <algorithm>
#include <cstddef>

namespace zorv {

// Copies of a few entries stay plain loops: a library call costs more than they do.
template <typename T>
[[gnu::always_inline]] inline void CopyEntries(const T* from, std::size_t count, T* to) {
    if (count > 16) {
        std::copy(from, from + count, to);
        return;
    }
    for (std::size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

} // namespace zorv
