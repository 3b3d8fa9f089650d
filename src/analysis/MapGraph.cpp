/*
 * Samples the formula of a model's first variable at evenly spaced points and returns the
 * coordinates with the results. The model's precision is looked at once, to pick one of two
 * function objects that share the sampling loop. Each keeps a reference to the model and its own
 * input slots, so sampling leaves the model's state alone.
 */
#include "analysis/MapGraph.h"

#include "model/DoubleEvaluator.h"
#include "model/Evaluator.h"

#include <cstddef>
#include <limits>

namespace zorv {

namespace {

// Stands for a point where the formula has no value, so X and Y stay equally long.
constexpr double NoValue = std::numeric_limits<double>::quiet_NaN();

// Each evaluates the formula at one point of the variable.
class SingleMap {
public:
    // Inputs refers to this object's own arrays, so a copy would still read the original's State.
    // GraphBy receives a temporary, built directly in its parameter.
    explicit SingleMap(const FormulaSystem& model) : Model(model) {
        Inputs.Values = State;
        Inputs.WasUndefined = Defined;
        Inputs.VarCount = 1;
        Inputs.ConstValues = model.ConstValues.data();
        Inputs.ConstCount = model.ConstCount;
        // Every point is evaluated at the step number of a run's first iteration.
        Inputs.Time = static_cast<float>(FormulaSystem::StepsAfter(model.StartStep, 1));
    }
    double operator()(double x) {
        // Variables count from 1, so slot 0 is unused. Points closer than float spacing give the
        // same result, though X keeps them apart.
        State[1] = static_cast<float>(x);
        const std::optional<float> y = EvaluateFormula(Model.Formulas[1], Inputs, Stack);
        return y ? *y : NoValue;
    }

private:
    const FormulaSystem& Model;
    float State[2] = {0.0f, 0.0f};
    const uint8_t Defined[2] = {0, 0};
    FormulaInputs Inputs;
    CodeList Stack;
};

class DoubleMap {
public:
    explicit DoubleMap(const FormulaSystem& model) : Model(model) {
        Inputs.Values = State;
        Inputs.WasUndefined = Defined;
        Inputs.VarCount = 1;
        Inputs.ConstValues = model.DoubleConstValues.data();
        Inputs.ConstCount = model.ConstCount;
        Inputs.Time = static_cast<double>(FormulaSystem::StepsAfter(model.StartStep, 1));
        if (model.Numerals.size() > 1)
            Numerals = {model.Numerals[1].data(), model.Numerals[1].size()};
    }
    double operator()(double x) {
        State[1] = x;
        const std::optional<double> y = EvaluateFormula(Model.Formulas[1], Numerals, Inputs, Stack);
        return y ? *y : NoValue;
    }

private:
    const FormulaSystem& Model;
    double State[2] = {0.0, 0.0};
    const uint8_t Defined[2] = {0, 0};
    DoubleFormulaInputs Inputs;
    FormulaNumerals Numerals;
    std::vector<double> Stack;
};

template <typename Map> MapGraph GraphBy(Map map, double low, double high, int columns) {
    MapGraph graph;
    const auto points = static_cast<std::size_t>(columns) + 1;
    graph.X.resize(points);
    graph.Y.resize(points);
    for (int c = 0; c <= columns; ++c) {
        const auto k = static_cast<std::size_t>(c);
        // Both ends are included: -1 to 1 in 4 columns gives -1, -0.5, 0, 0.5, 1. With columns 0
        // this would be 0/0, so at least 1 is needed.
        graph.X[k] = low + (high - low) * c / columns;
        graph.Y[k] = map(graph.X[k]);
    }
    return graph;
}

} // namespace

MapGraph GraphOfMap(const FormulaSystem& model, double low, double high, int columns) {
    if (model.IsDouble())
        return GraphBy(DoubleMap(model), low, high, columns);
    return GraphBy(SingleMap(model), low, high, columns);
}

} // namespace zorv
