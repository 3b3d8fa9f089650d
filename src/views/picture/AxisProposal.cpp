/*
 * Fills in an axis's name and range texts from the model, leaving a text empty wherever the model
 * gives nothing for it, and all three empty for an index that names no variable.
 */
#include "views/picture/AxisProposal.h"

#include "model/FormulaSystem.h"
#include "model/NumberText.h"

namespace zorv {

AxisProposal ProposeAxis(const FormulaSystem& model, int16_t var) {
    AxisProposal proposal;
    if (var == 0) {
        proposal.Name = std::string(StepAxisName);
        proposal.From = FormatWhole(model.StartStep);
        if (model.StepLimitSet)
            proposal.To = FormatWhole(model.StepLimit);
        return proposal;
    }
    // Variables count from 1, so VarCount itself is a valid index.
    if (var < 0 || var > model.VarCount || static_cast<size_t>(var) >= model.VarNames.size())
        return proposal;
    proposal.Name = model.VarNames[var];
    const int16_t r = model.RestrictionOfVariable(var);
    // Restrictions are used from index 1; zero or less counts as none.
    if (r > 0 && static_cast<size_t>(r) < model.Restrictions.size()) {
        const Restriction& restriction = model.Restrictions[r];
        if (restriction.HasLow)
            proposal.From = FormatFixed(restriction.Low, ValueDecimals, ValueWidth);
        if (restriction.HasHigh)
            proposal.To = FormatFixed(restriction.High, ValueDecimals, ValueWidth);
    }
    return proposal;
}

} // namespace zorv
