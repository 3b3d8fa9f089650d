#pragma once
// What every model a reader builds must satisfy, checked by the fuzz targets: counts and
// arrays agree, names are distinct identifiers in normal form, and every formula is sound
// postfix code whose indices stay in range. A broken invariant aborts, which the fuzzer
// reports as a crash with the input that caused it.

#include "files/Identifier.h"
#include "model/FormulaSystem.h"
#include "model/Functions.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <unordered_set>

namespace zorv::fuzz {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "invariant broken: %s\n", what);
    std::abort();
}

inline void Require(bool holds, const char* what) {
    if (!holds)
        Broken(what);
}

inline bool IsNormalIdentifier(const std::string& name) {
    std::string copy = name;
    return NormalizeIdentifier(copy) && copy == name;
}

// Two-operand operators take two items off the evaluation stack and give one; a sign and a
// function take one and give one; the rest give one.
inline void CheckFormula(const FormulaSystem& model, const CodeList& code) {
    int depth = 0;
    for (const CodeItem& item : code) {
        switch (item.Kind) {
        case 'r':
        case 't':
            break;
        case 'v':
            Require(item.Index() >= 1 && item.Index() <= model.VarCount, "variable in range");
            break;
        case 'c':
            Require(item.Index() >= 1 && item.Index() <= model.ConstCount, "constant in range");
            break;
        case 'f':
            Require(item.Index() >= 1 && item.Index() <= FunctionCount, "function in range");
            Require(depth >= 1, "function has an argument");
            --depth;
            break;
        case 'o':
            Require(std::string_view("+-*/^").find(item.Operator()) != std::string_view::npos,
                    "operator is known");
            Require(item.Arity == 1 || item.Arity == 2, "operator arity");
            Require(item.Arity == 2 || item.Operator() == '+' || item.Operator() == '-',
                    "only a sign has one operand");
            Require(depth >= item.Arity, "operator has its operands");
            depth -= item.Arity;
            break;
        default:
            Broken("item kind is known");
        }
        ++depth;
    }
    Require(depth == 1, "a formula leaves one value");
}

inline void CheckModel(const FormulaSystem& model) {
    Require(model.VarCount >= 1 && model.VarCount <= MaxModelElements, "variable count");
    Require(model.ConstCount >= 0 && model.ConstCount <= MaxModelElements, "constant count");
    Require(model.VarNames.size() == static_cast<std::size_t>(model.VarCount) + 1,
            "one name per variable");
    Require(model.VarNames[0] == "T", "the time variable is T");
    Require(model.Formulas.size() == static_cast<std::size_t>(model.VarCount) + 1,
            "one formula per variable");
    Require(model.ConstCount == 0
                ? model.ConstNames.empty()
                : model.ConstNames.size() == static_cast<std::size_t>(model.ConstCount) + 1,
            "one name per constant");
    std::unordered_set<std::string> names;
    for (std::size_t i = 1; i < model.VarNames.size(); ++i) {
        Require(IsNormalIdentifier(model.VarNames[i]), "variable names are normal");
        Require(names.insert(model.VarNames[i]).second, "names are distinct");
    }
    for (std::size_t i = 1; i < model.ConstNames.size(); ++i) {
        Require(IsNormalIdentifier(model.ConstNames[i]), "constant names are normal");
        Require(names.insert(model.ConstNames[i]).second, "names are distinct");
    }
    for (std::size_t i = 1; i < model.Formulas.size(); ++i)
        CheckFormula(model, model.Formulas[i]);
}

inline void CheckRestrictions(const FormulaSystem& model) {
    Require(model.RestrictionCount >= 0 && model.RestrictionCount <= MaxModelElements,
            "restriction count");
    if (model.RestrictionCount == 0)
        return;
    Require(model.Restrictions.size() == static_cast<std::size_t>(model.RestrictionCount) + 1,
            "one record per restriction");
    for (std::size_t i = 1; i < model.Restrictions.size(); ++i) {
        const Restriction& r = model.Restrictions[i];
        Require(r.VarIndex >= 1 && r.VarIndex <= model.VarCount, "restricted variable in range");
        Require(r.HasLow || r.HasHigh, "a restriction bounds its variable");
    }
}

} // namespace zorv::fuzz
