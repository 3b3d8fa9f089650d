#pragma once
// The lines the variable values window paints, in order: "t=" and the step; one line per
// variable with its value (in double precision its shortest text, DoubleRealText) or
// "=undefined"; "Restrictions on variables:"; the step limit and
// the restriction records, each by its restriction text. The first VarCount + 1 lines (the
// value part) are the ones a run refreshes. Lines are made one at a time, so that a window
// builds only those it shows.

#include "model/FormulaSystem.h"

#include <string>
#include <vector>

namespace zorv {

inline constexpr const char* RestrictionsHeading = "Restrictions on variables:";

// The step line and one line per variable.
int ValuePartLineCount(const FormulaSystem& model);
// Every line: the value part, the heading and the restriction lines.
int ValueLineCount(const FormulaSystem& model);
// Line i, 0 <= i < ValueLineCount; empty outside that range.
std::string ValueLine(const FormulaSystem& model, int index);
// Line i appended to text, which keeps its capacity from line to line.
void AppendValueLine(const FormulaSystem& model, int index, std::string& text);
// Every line in order.
std::vector<std::string> AllValueLines(const FormulaSystem& model);

} // namespace zorv
