#include "model/EngineOptions.h"

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <optional>

namespace zorv {

namespace {

std::optional<int> NumberFromEnvironment(const char* name) {
    const char* text = std::getenv(name);
    if (text == nullptr)
        return std::nullopt;
    int value = 0;
    const char* end = text + std::strlen(text);
    const auto [last, error] = std::from_chars(text, end, value);
    if (error != std::errc{} || last != end || value < 0)
        return std::nullopt;
    return value;
}

} // namespace

NativeOptions NativeOptionsFromEnvironment() {
    NativeOptions options;
    if (const std::optional<int> lanes = NumberFromEnvironment("ZORV_JIT_LANES"))
        options.LaneWidth = *lanes;
    // A thread count given is used whatever the model's size, so that tests and measurements
    // can force it.
    if (const std::optional<int> threads = NumberFromEnvironment("ZORV_JIT_THREADS")) {
        options.Threads = *threads;
        options.ThreadedWorkFloor = 0;
    }
    return options;
}

} // namespace zorv
