/*
 * Tracks which names of the attached model have a value: attaching zeroes the flags, and
 * AllDefined tells whether none is left unset.
 */
#include "files/InitialState.h"

#include <algorithm>

namespace zorv {

namespace {

bool AllSet(const std::vector<uint8_t>& flags) {
    // Slot 0 stays 0, as numbering starts at 1; the vector must not be empty.
    return std::all_of(flags.begin() + 1, flags.end(), [](uint8_t flag) { return flag != 0; });
}

} // namespace

InitialState::~InitialState() {
    VarDefined.clear();
    ConstDefined.clear();
}

void InitialState::AttachModel(FormulaSystem& model) {
    Model = &model;
    VarDefined.clear();
    ConstDefined.clear();
    if (model.VarCount > 0)
        VarDefined.assign(static_cast<std::size_t>(model.VarCount) + 1, 0);
    if (model.ConstCount > 0)
        ConstDefined.assign(static_cast<std::size_t>(model.ConstCount) + 1, 0);
    Index = ModelNames(model);
}

bool InitialState::AllDefined() const {
    // A model without variables never counts as defined; one without constants can.
    if (VarDefined.empty() || !AllSet(VarDefined))
        return false;
    return ConstDefined.empty() || AllSet(ConstDefined);
}

} // namespace zorv
