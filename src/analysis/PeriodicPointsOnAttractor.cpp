/*
 * Prepares a search's periodic points for PointsOnAttractor: it collects their states in the order
 * of points and derives the grid's cell sizes from the widths of the search box and
 * settings.Cells.
 */
#include "analysis/PeriodicPointsOnAttractor.h"

namespace zorv {

std::optional<AttractorPoints> PeriodicPointsOnAttractor(FormulaSystem& model,
                                                         const FixedPointSettings& search,
                                                         const BasinSettings& settings,
                                                         const std::vector<PeriodicPoint>& points,
                                                         const std::atomic<bool>* stop) {
    std::vector<int16_t> variables;
    std::vector<double> spans;
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        // Variables are numbered from 1, the bounds of the box from 0.
        const auto k = static_cast<std::size_t>(i - 1);
        variables.push_back(i);
        // Bounds of -2 and 3 give a span of 5; a variable lacking either bound gets 0 instead of a
        // read past the end.
        spans.push_back(
            k < search.High.size() && k < search.Low.size() ? search.High[k] - search.Low[k] : 0.0);
    }
    std::vector<std::vector<double>> states;
    states.reserve(points.size());
    for (const PeriodicPoint& point : points)
        states.push_back(point.State);
    return PointsOnAttractor(model, settings,
                             BasinCellSizes(model.VarCount, variables, spans, settings.Cells),
                             states, stop);
}

} // namespace zorv
