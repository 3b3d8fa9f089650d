// cobweb: the graph of a one-variable map, the diagonal, and the cobweb of a trajectory.

#include "analysis/Iterations.h"
#include "analysis/MapGraph.h"
#include "explore/Commands.h"
#include "explore/ExplorePictures.h"
#include "explore/Progress.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

namespace {

constexpr uint64_t DefaultSteps = 50;

// The range of the trajectory's values, with a tenth of it on each side.
std::pair<float, float> TrajectoryRange(const std::vector<float>& trajectory) {
    float low = trajectory.front();
    float high = trajectory.front();
    for (const float x : trajectory) {
        if (std::isfinite(x)) {
            low = std::min(low, x);
            high = std::max(high, x);
        }
    }
    const float margin = high > low ? 0.1f * (high - low) : 0.5f;
    return {low - margin, high + margin};
}

} // namespace

int RunCobweb(CommandContext& context) {
    const ExploreOptions& options = context.Options;
    FormulaSystem& model = context.Model;
    context.Holds =
        "a cobweb of " + std::to_string(options.Steps.value_or(DefaultSteps)) + " steps";

    // The trajectory as the engine makes it, until it becomes undefined.
    std::vector<float> trajectory{model.Values[1]};
    Iterate(
        model, options.Steps.value_or(DefaultSteps),
        [&](const Iteration& it) {
            if (it.Undefined[1])
                return false;
            trajectory.push_back(it.Values[1]);
            return true;
        },
        &InterruptRequested);
    if (InterruptRequested.load())
        return ExitStatus::Interrupted;

    auto [low, high] = options.XRange ? std::pair{static_cast<float>(options.XRange->Low),
                                                  static_cast<float>(options.XRange->High)}
                                      : TrajectoryRange(trajectory);
    if (!(low < high))
        high = low + 1.0f;

    // The map's graph at every pixel column, by the model's own evaluation in its precision.
    const int columns = std::max(options.Width - 20, 2);
    const MapGraph graph = GraphOfMap(model, low, high, columns);
    const std::vector<float> graphX(graph.X.begin(), graph.X.end());
    // A double value beyond the float range lies far outside the picture: drawn as no value.
    std::vector<float> graphY;
    for (const double y : graph.Y) {
        const auto shown = static_cast<float>(y);
        graphY.push_back(std::isfinite(shown) ? shown : std::numeric_limits<float>::quiet_NaN());
    }
    // The picture's ranges outside the drawing: clang 14 takes no structured binding into a
    // lambda.
    const PictureRanges ranges{low, high, low, high};
    const std::string& name = context.Model.VarNames[1];
    return context.SavePictures(name + "(t)", name + "(t+1)", [&](const PictureStyle& style) {
        return CobwebPicture(options.Width, options.Height, ranges, graphX, graphY, trajectory,
                             style);
    });
}

} // namespace zorv
