/*
 * Turns the text of the environment setting into an engine kind, falling back to the fastest one
 * for null, empty or unknown text.
 */
#include "app/EngineSetting.h"

#include "model/EngineSelection.h"

#include <string_view>

namespace zorv {

EngineKind SimulatorEngine(const char* setting, std::ostream& warnings) {
    const EngineKind fastest = FastestEngine();
    if (setting == nullptr || *setting == '\0')
        return fastest;
    const std::optional<EngineKind> chosen = ParseEngineKind(setting);
    if (!chosen) {
        warnings << "zorv: " << EngineVariable << "=" << setting
                 << " names no engine (reference, compiled or jit); " << EngineKindName(fastest)
                 << " runs\n";
        return fastest;
    }
    // Only a warning comes of a kind that cannot run here: the chosen kind itself is still
    // returned.
    if (EngineThatRuns(*chosen) != *chosen)
        warnings << "zorv: native code cannot be made here; the compiled engine runs\n";
    return *chosen;
}

} // namespace zorv
