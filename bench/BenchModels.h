#pragma once
// Models for the engine benchmarks, built by hand in postfix (one token per word: a number, a
// variable's or constant's name, + - * / ^), prepared and put at their initial state.

#include "ModelBuilder.h"
#include "model/FormulaSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace zorv::bench {

struct ModelText {
    std::vector<std::string> VarNames;
    std::vector<std::string> Formulas; // postfix, one per variable
    std::vector<float> InitialValues;
    std::vector<std::string> ConstNames;
    std::vector<float> ConstValues;
};

inline std::unique_ptr<FormulaSystem> BuildModel(const ModelText& text) {
    return test::MakeRunningModel(text.VarNames, text.Formulas, text.InitialValues, text.ConstNames,
                                  text.ConstValues);
}

// X = R*X*(1-X) with R = 3.9: chaotic, inside (0, 1).
inline std::unique_ptr<FormulaSystem> LogisticMap() {
    return BuildModel({{"X"}, {"R X * 1 X - *"}, {0.3f}, {"R"}, {3.9f}});
}

// X = 1 - A*X^2 + Y, Y = B*X with A = 1.4, B = 0.3: the Henon attractor.
inline std::unique_ptr<FormulaSystem> HenonMap() {
    return BuildModel(
        {{"X", "Y"}, {"1 A X 2 ^ * - Y +", "B X *"}, {0.1f, 0.1f}, {"A", "B"}, {1.4f, 0.3f}});
}

// Lotka-Volterra by Euler steps of h = 0.001, a = 1.1, b = 0.4, c = 0.4, d = 0.1:
// X = X + h*(a*X - b*X*Y), Y = Y + h*(d*X*Y - c*Y); a slow spiral that stays positive.
inline std::unique_ptr<FormulaSystem> PredatorPrey() {
    return BuildModel({{"X", "Y"},
                       {"X H A X * B X * Y * - * +", "Y H D X * Y * C Y * - * +"},
                       {10.0f, 5.0f},
                       {"A", "B", "C", "D", "H"},
                       {1.1f, 0.4f, 0.4f, 0.1f, 0.001f}});
}

// X = Sin(P*Y) + Cos(Q*X), Y = Sin(S*X) - Cos(U*Y): bounded, and most of its time is in the
// functions.
inline std::unique_ptr<FormulaSystem> Trigonometric() {
    return BuildModel({{"X", "Y"},
                       {"P Y * Sin Q X * Cos +", "S X * Sin U Y * Cos -"},
                       {0.5f, -0.25f},
                       {"P", "Q", "S", "U"},
                       {2.1f, 1.3f, 0.9f, 1.7f}});
}

// A ring of coupled logistic maps, f(x) = R*x*(1-x):
// X_i = (1-E)*f(X_i) + E/2*(f(X_i-1) + f(X_i+1)), periodic. Every term is a convex
// combination of values in [0, R/4], so the lattice stays inside (0, 1).
inline std::unique_ptr<FormulaSystem> LogisticLattice(int size) {
    ModelText text;
    text.ConstNames = {"R", "E"};
    text.ConstValues = {3.9f, 0.3f};
    for (int i = 1; i <= size; ++i) {
        text.VarNames.push_back("X" + std::to_string(i));
        // Spread starting values over (0.1, 0.9) without a pattern.
        text.InitialValues.push_back(0.1f + 0.8f * static_cast<float>((i * 7919) % size) /
                                                static_cast<float>(size));
    }
    auto f = [&](int i) {
        const std::string& x = text.VarNames[static_cast<std::size_t>((i + size) % size)];
        return "R " + x + " * 1 " + x + " - * ";
    };
    for (int i = 0; i < size; ++i) {
        text.Formulas.push_back("1 E - " + f(i) + "* E 2 / " + f(i - 1) + f(i + 1) + "+ * +");
    }
    return BuildModel(text);
}

// The model in double precision, its numerals, start values and constants the floats it has.
inline std::unique_ptr<FormulaSystem> InDouble(std::unique_ptr<FormulaSystem> model) {
    const std::vector<float> initial = model->InitialValues;
    const std::vector<float> constants = model->ConstValues;
    auto wide = model->Copy();
    wide->Real = Precision::Double;
    wide->PrepareRunState();
    for (std::size_t i = 1; i < initial.size(); ++i)
        wide->SetStartValue(static_cast<int16_t>(i), initial[i]);
    for (std::size_t i = 1; i < constants.size(); ++i)
        wide->SetConstValue(static_cast<int16_t>(i), constants[i]);
    wide->ResetToInitialState();
    return wide;
}

} // namespace zorv::bench
