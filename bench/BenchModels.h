#pragma once
// Models for the engine benchmarks, built by hand in postfix (one token per word: a number, a
// variable's or constant's name, + - * / ^), prepared and put at their initial state.

#include "model/FormulaSystem.h"

#include <charconv>
#include <cstdlib>
#include <memory>
#include <sstream>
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

inline int16_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int16_t>(i);
    }
    return 0;
}

inline CodeItem ItemOf(const std::string& word, const FormulaSystem& model) {
    if (word.size() == 1 && std::string("+-*/^").find(word[0]) != std::string::npos)
        return CodeItem::MakeOperator(word[0], 2);
    if (const int16_t v = IndexOf(model.VarNames, word))
        return CodeItem::MakeIndexed('v', v);
    if (const int16_t c = IndexOf(model.ConstNames, word))
        return CodeItem::MakeIndexed('c', c);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size())
        std::abort(); // a mistake in a benchmark's own model
    return CodeItem::MakeReal(value);
}

inline std::unique_ptr<FormulaSystem> BuildModel(const ModelText& text) {
    auto model = std::make_unique<FormulaSystem>();
    model->VarCount = static_cast<int16_t>(text.VarNames.size());
    model->ConstCount = static_cast<int16_t>(text.ConstNames.size());
    model->VarNames.push_back("T");
    model->VarNames.insert(model->VarNames.end(), text.VarNames.begin(), text.VarNames.end());
    if (!text.ConstNames.empty()) {
        model->ConstNames.push_back("");
        model->ConstNames.insert(model->ConstNames.end(), text.ConstNames.begin(),
                                 text.ConstNames.end());
    }
    model->Formulas.emplace_back(0);
    for (const std::string& formula : text.Formulas) {
        CodeList list;
        std::istringstream words(formula);
        for (std::string word; words >> word;)
            list.Push(ItemOf(word, *model));
        list.ShrinkToFit();
        model->Formulas.push_back(std::move(list));
    }
    model->PrepareRunState();
    for (std::size_t i = 0; i < text.InitialValues.size(); ++i)
        model->InitialValues[i + 1] = text.InitialValues[i];
    for (std::size_t i = 0; i < text.ConstValues.size(); ++i)
        model->ConstValues[i + 1] = text.ConstValues[i];
    model->ResetToInitialState();
    return model;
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

} // namespace zorv::bench
