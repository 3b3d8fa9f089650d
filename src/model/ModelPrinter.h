#pragma once
// The model as text, for checking a formula file from a shell: the counts, the names by
// index and every formula's code items in order.

#include "model/FormulaSystem.h"

#include <ostream>
#include <string>

namespace zorv {

// One item: r<value>, c<i>, v<i>, t, o<arity><operator>, f<k>.
std::string CodeItemText(const CodeItem& item);

void PrintModel(const FormulaSystem& model, std::ostream& out);

} // namespace zorv
