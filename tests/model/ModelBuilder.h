#pragma once
// Models built by hand for the engine tests: formulas are written in postfix, one token per
// word. A number is a real, "t" the step, a variable's or constant's name its item, + - * / ^
// binary operators, "neg" and "pos" unary minus and plus, a function's name its call.

#include "model/FormulaSystem.h"
#include "model/Functions.h"

#include <charconv>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace zorv::test {

inline int16_t IndexOf(const std::vector<std::string>& names, const std::string& name) {
    for (std::size_t i = 1; i < names.size(); ++i) {
        if (names[i] == name)
            return static_cast<int16_t>(i);
    }
    return 0;
}

inline CodeItem ItemOf(const std::string& word, const FormulaSystem& model) {
    if (word == "t")
        return CodeItem::MakeTime();
    if (word == "neg")
        return CodeItem::MakeOperator('-', 1);
    if (word == "pos")
        return CodeItem::MakeOperator('+', 1);
    if (word.size() == 1 && std::string("+-*/^").find(word[0]) != std::string::npos)
        return CodeItem::MakeOperator(word[0], 2);
    if (const int16_t v = IndexOf(model.VarNames, word))
        return CodeItem::MakeIndexed('v', v);
    if (const int16_t c = IndexOf(model.ConstNames, word))
        return CodeItem::MakeIndexed('c', c);
    if (const int16_t f = FunctionNumber(word))
        return CodeItem::MakeIndexed('f', f, 1);
    float value = 0.0f;
    const auto [end, error] = std::from_chars(word.data(), word.data() + word.size(), value);
    if (error != std::errc{} || end != word.data() + word.size())
        throw std::invalid_argument("not a postfix word: " + word);
    return CodeItem::MakeReal(value);
}

inline CodeList CompilePostfix(const std::string& postfix, const FormulaSystem& model) {
    CodeList list;
    std::istringstream words(postfix);
    for (std::string word; words >> word;)
        list.Push(ItemOf(word, model));
    list.ShrinkToFit();
    return list;
}

// A model as the formula file parser leaves it: names and formulas, no value arrays.
inline std::unique_ptr<FormulaSystem> MakeModel(const std::vector<std::string>& varNames,
                                                const std::vector<std::string>& formulas,
                                                const std::vector<std::string>& constNames = {}) {
    auto model = std::make_unique<FormulaSystem>();
    model->VarCount = static_cast<int16_t>(varNames.size());
    model->ConstCount = static_cast<int16_t>(constNames.size());
    model->VarNames.push_back("T");
    model->VarNames.insert(model->VarNames.end(), varNames.begin(), varNames.end());
    if (!constNames.empty()) {
        model->ConstNames.push_back("");
        model->ConstNames.insert(model->ConstNames.end(), constNames.begin(), constNames.end());
    }
    model->Formulas.emplace_back(0);
    for (const std::string& formula : formulas)
        model->Formulas.push_back(CompilePostfix(formula, *model));
    return model;
}

// The model with its run state prepared, the given initial values and constants, and reset.
inline std::unique_ptr<FormulaSystem> MakeRunningModel(
    const std::vector<std::string>& varNames, const std::vector<std::string>& formulas,
    const std::vector<float>& initialValues, const std::vector<std::string>& constNames = {},
    const std::vector<float>& constValues = {}, Precision precision = Precision::Single) {
    auto model = MakeModel(varNames, formulas, constNames);
    model->Real = precision;
    model->PrepareRunState();
    for (std::size_t i = 0; i < initialValues.size(); ++i)
        model->SetStartValue(static_cast<int16_t>(i + 1), initialValues[i]);
    for (std::size_t i = 0; i < constValues.size(); ++i)
        model->SetConstValue(static_cast<int16_t>(i + 1), constValues[i]);
    model->ResetToInitialState();
    return model;
}

} // namespace zorv::test
