#pragma once
// What a parameter plane shows at each of its points.

#include <cstdint>

namespace zorv {

enum class PlaneMeasure : uint8_t { Lyapunov, Period, Escape };

} // namespace zorv
