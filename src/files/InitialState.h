#pragma once
// The record of which variables and constants of a model have been given a value by the
// initial values files read so far. Flags are only ever set while the record lives, so a
// second file adds to the first.

#include "files/ModelNames.h"
#include "model/FormulaSystem.h"

#include <cstdint>
#include <vector>

namespace zorv {

class InitialState {
public:
    InitialState() = default;
    ~InitialState(); // Done: the flags go, the model is not touched
    InitialState(const InitialState&) = delete;
    InitialState& operator=(const InitialState&) = delete;

    // Points the record at the model, with every flag false.
    void AttachModel(FormulaSystem& model);
    // Every variable and every constant has a value.
    bool AllDefined() const;

    // The names of the attached model, looked up by the readers.
    const ModelNames& Names() const { return Index; }

    FormulaSystem* Model = nullptr;    // not owned
    std::vector<uint8_t> VarDefined;   // [1..VarCount]; absent without a model or variables
    std::vector<uint8_t> ConstDefined; // [1..ConstCount]; absent without constants

private:
    ModelNames Index;
};

} // namespace zorv
