#pragma once
// A request to stop long work: a flag that another thread or a signal handler sets. It is read
// with a relaxed load, which costs next to nothing, so that work can look at it often enough
// to stop within a moment.

#include <atomic>

namespace zorv {

// stop is set; false when there is no flag.
inline bool StopAsked(const std::atomic<bool>* stop) {
    return stop != nullptr && stop->load(std::memory_order_relaxed);
}

} // namespace zorv
