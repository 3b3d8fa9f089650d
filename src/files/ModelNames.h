#pragma once
// A hash index over the names of a model's variables and constants, so that the initial
// values and bounds readers find a name in constant time and load in time linear in the file.

#include "model/FormulaSystem.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zorv {

class ModelNames {
public:
    ModelNames() = default;
    explicit ModelNames(const FormulaSystem& model);

    // The index 1..VarCount of the variable with this normal-form name, or 0.
    int16_t FindVariable(std::string_view name) const { return Find(Variables, name); }
    // The index 1..ConstCount of the constant with this normal-form name, or 0.
    int16_t FindConstant(std::string_view name) const { return Find(Constants, name); }

private:
    using Index = std::unordered_map<std::string, int16_t>;
    static int16_t Find(const Index& index, std::string_view name);

    Index Variables;
    Index Constants;
};

} // namespace zorv
