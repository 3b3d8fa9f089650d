#include "analysis/RunFamily.h"

#include <algorithm>

namespace zorv {

// Each worker makes its copy on its own thread, so that the memory its runs touch is first
// touched there (and the copies are made side by side); the model is only read meanwhile.
RunFamily::RunFamily(const FormulaSystem& model, unsigned threads) : Queue(std::max(threads, 1u)) {
    Copies = Queue.MakeOnEveryWorker([&](unsigned) { return model.Copy(); });
}

std::size_t ChunkSizeFor(std::size_t count, unsigned threads, std::size_t most) {
    const std::size_t pieces = static_cast<std::size_t>(std::max(threads, 1u)) * 16;
    return std::clamp<std::size_t>(count / pieces, 1, std::max<std::size_t>(most, 1));
}

} // namespace zorv
