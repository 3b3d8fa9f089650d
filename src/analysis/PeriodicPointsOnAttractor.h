#pragma once
// Which periodic points of a search lie on the attractor of the model's start orbit (fixed
// --attractor): the attractor as a basins grid finds one start's, its state grid over the
// search box.

#include "analysis/Basins.h"
#include "analysis/FixedPoints.h"
#include "model/FormulaSystem.h"

#include <atomic>
#include <optional>
#include <vector>

namespace zorv {

// The settings the attractor is found with: LoneAttractorSettings, its grid settings.Cells
// across each variable's range of the search box. Nothing when stop ended the run.
std::optional<AttractorPoints> PeriodicPointsOnAttractor(FormulaSystem& model,
                                                         const FixedPointSettings& search,
                                                         const BasinSettings& settings,
                                                         const std::vector<PeriodicPoint>& points,
                                                         const std::atomic<bool>* stop = nullptr);

} // namespace zorv
