// The graph of a one-variable map in the model's precision.

#include "analysis/MapGraph.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

namespace zorv::test {
namespace {

std::unique_ptr<FormulaSystem> Read(const std::string& formulas, const std::string& setting,
                                    Precision precision, std::unique_ptr<InitialState>& state) {
    std::istringstream file(formulas);
    std::ostringstream log;
    EngineOptions options;
    options.Real = precision;
    auto model = ReadFormulaFile(file, log, nullptr, options);
    EXPECT_TRUE(model) << log.str();
    if (!model)
        return model;
    state = std::make_unique<InitialState>();
    state->AttachModel(*model);
    EXPECT_TRUE(ApplySetting(*state, setting));
    return model;
}

// r*X*(1 - X) at 0.1, 0.55 and 1: each product and difference rounded in the model's precision,
// the numeral and the constant read once to the nearest value of it.
TEST(MapGraph, IsTheFormulaInTheModelsPrecision) {
    std::unique_ptr<InitialState> state;
    const auto single = Read("dX/dt= r*X*(1.1 - X);\n", "r = 3.7", Precision::Single, state);
    ASSERT_TRUE(single);
    const MapGraph inSingle = GraphOfMap(*single, 0.1, 1.0, 2);
    EXPECT_EQ(inSingle.X, (std::vector<double>{0.1, 0.55, 1.0}));
    const auto f = [](float x) { return 3.7f * x * (1.1f - x); };
    EXPECT_EQ(inSingle.Y, (std::vector<double>{f(0.1f), f(0.55f), f(1.0f)}));

    const auto wide = Read("dX/dt= r*X*(1.1 - X);\n", "r = 3.7", Precision::Double, state);
    ASSERT_TRUE(wide);
    const MapGraph inDouble = GraphOfMap(*wide, 0.1, 1.0, 2);
    EXPECT_EQ(inDouble.X, (std::vector<double>{0.1, 0.55, 1.0}));
    const auto g = [](double x) { return 3.7 * x * (1.1 - x); };
    EXPECT_EQ(inDouble.Y, (std::vector<double>{g(0.1), g(0.55), g(1.0)}));
    EXPECT_NE(inDouble.Y[0], inSingle.Y[0]);
}

// A point where the formula fails has no value, in either precision; t is the step after the
// start.
TEST(MapGraph, HasNoValueWhereTheFormulaFails) {
    for (const Precision precision : {Precision::Single, Precision::Double}) {
        std::unique_ptr<InitialState> state;
        const auto model = Read("dX/dt= Ln(X) + t + c;\n", "c = 0.5", precision, state);
        ASSERT_TRUE(model);
        const MapGraph graph = GraphOfMap(*model, -1.0, 1.0, 2);
        ASSERT_EQ(graph.Y.size(), 3u);
        EXPECT_TRUE(std::isnan(graph.Y[0]));
        EXPECT_TRUE(std::isnan(graph.Y[1])); // Ln(0)
        EXPECT_EQ(graph.Y[2], 1.5);
    }
}

} // namespace
} // namespace zorv::test
