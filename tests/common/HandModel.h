#pragma once
// Models built by hand for the tests of the readers, the run and the values lines, without
// the formula file reader: names, formulas and (optionally) value arrays filled directly.

#include "model/CodeList.h"
#include "model/FormulaSystem.h"

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace zorv::test {

// A model with the given variables and constants (normal-form names); every formula is
// empty until the test sets it.
inline std::unique_ptr<FormulaSystem> HandModel(std::initializer_list<const char*> variables,
                                                std::initializer_list<const char*> constants) {
    auto model = std::make_unique<FormulaSystem>();
    model->VarCount = static_cast<int16_t>(variables.size());
    model->ConstCount = static_cast<int16_t>(constants.size());
    model->VarNames.push_back("T");
    for (const char* name : variables)
        model->VarNames.push_back(name);
    if (model->ConstCount > 0) {
        model->ConstNames.push_back("");
        for (const char* name : constants)
            model->ConstNames.push_back(name);
    }
    model->Formulas.emplace_back(0);
    for (std::size_t i = 0; i < variables.size(); ++i)
        model->Formulas.emplace_back();
    return model;
}

// The value arrays and step buffers, all zero and nothing undefined.
inline void GiveValueArrays(FormulaSystem& model) {
    model.PrepareRunState();
}

// A formula from its code items in postfix order.
inline void SetFormula(FormulaSystem& model, int16_t var, std::initializer_list<CodeItem> items) {
    CodeList code;
    for (const CodeItem& item : items)
        code.Push(item);
    code.ShrinkToFit();
    model.Formulas[static_cast<std::size_t>(var)] = std::move(code);
}

} // namespace zorv::test
