#pragma once
// What continue and continue2 share: the continuation's settings from the options, and the
// --start checked and refined, with its refusal.

#include "analysis/Continuation.h"
#include "explore/ExploreSession.h"

#include <string>

namespace zorv {

// The settings of a continuation along vary from the options (--period, --step,
// --max-points, --switch-at-pd, --box or --bounds, --starts) and, with --start, the start
// refined; the refusal, or empty.
std::string MakeBranchSettings(const CommandContext& context, const VaryPlan& vary,
                               ContinuationSettings& settings);

// The line that tells that the continuation works in double whatever the model's precision.
inline constexpr const char* DoublePrecisionNote =
    "note: the continuation is computed in double precision\n";

} // namespace zorv
