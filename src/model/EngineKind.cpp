/*
 * Translates between engine kinds and their names through one table, searched in either direction,
 * so a new kind needs its entry there.
 */
#include "model/EngineKind.h"

#include <array>

namespace zorv {

namespace {

struct EngineName {
    EngineKind Kind;
    std::string_view Name;
};

constexpr std::array<EngineName, 3> EngineNames = {{
    {EngineKind::Reference, "reference"},
    {EngineKind::Compiled, "compiled"},
    {EngineKind::Jit, "jit"},
}};

} // namespace

std::string_view EngineKindName(EngineKind kind) {
    for (const EngineName& entry : EngineNames) {
        if (entry.Kind == kind)
            return entry.Name;
    }
    // Reached only by a kind that has no entry in the table.
    return "reference";
}

std::optional<EngineKind> ParseEngineKind(std::string_view name) {
    for (const EngineName& entry : EngineNames) {
        // The match is exact: "JIT" or "jit " finds nothing.
        if (entry.Name == name)
            return entry.Kind;
    }
    return std::nullopt;
}

} // namespace zorv
