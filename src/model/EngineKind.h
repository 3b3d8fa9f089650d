#pragma once
// The engines that can make a model's steps. Every engine leaves the same state, bit for bit,
// after every call: the reference is the model's own item-by-item evaluation, the others are
// faster ways to the same result.

#include <cstdint>
#include <optional>
#include <string_view>

namespace zorv {

enum class EngineKind : uint8_t {
    Reference, // each formula's items substituted and reduced one by one
    Compiled,  // the formulas compiled once into a program of direct operations
    Jit,       // native code made from the formulas
};

// "reference", "compiled" or "jit".
std::string_view EngineKindName(EngineKind kind);

// The engine of that name; none for any other text.
std::optional<EngineKind> ParseEngineKind(std::string_view name);

} // namespace zorv
