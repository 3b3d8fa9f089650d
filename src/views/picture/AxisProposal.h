#pragma once
// What the graph parameters dialog shows when a variable is chosen for an axis: its name and
// the From and To it proposes from the model's start step, step limit and bounds.

#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class FormulaSystem;

inline constexpr std::string_view StepAxisName = "t (Step)";

struct AxisProposal {
    std::string Name; // Windows-1251
    std::string From; // empty: nothing proposed
    std::string To;
};

// For the step (var 0): the start step and, when one is set, the step limit, as whole
// numbers. For variable var: the bounds of its first restriction, each in the 10-wide,
// 6-decimal form, or nothing when the variable has no restriction or no such bound.
AxisProposal ProposeAxis(const FormulaSystem& model, int16_t var);

} // namespace zorv
