/*
 * Writes a model as plain lines: counts, names, then one line per formula. PrintModel walks each
 * formula's items in order and leaves their text to CodeItemText, except for the numerals of a
 * double-precision model, which it takes from a separate list.
 */
#include "model/ModelPrinter.h"

#include "model/RealText.h"

namespace zorv {

std::string CodeItemText(const CodeItem& item) {
    switch (item.Kind) {
    case 'r':
        return "r" + RealText(item.Real());
    case 'c':
    case 'v':
    case 'f':
        return item.Kind + std::to_string(item.Index());
    case 't':
        return "t";
    case 'o':
        // An item of arity 2 with the operator + reads "o2+".
        return "o" + std::to_string(item.Arity) + item.Operator();
    default:
        return std::string(1, item.Kind);
    }
}

void PrintModel(const FormulaSystem& model, std::ostream& out) {
    out << "VarCount " << model.VarCount << '\n';
    out << "ConstCount " << model.ConstCount << '\n';
    // Variables, constants and formulas count from 1; slot 0 of the arrays is not printed.
    for (int16_t i = 1; i <= model.VarCount; ++i)
        out << "Var " << i << ' ' << model.VarNames[static_cast<std::size_t>(i)] << '\n';
    for (int16_t i = 1; i <= model.ConstCount; ++i)
        out << "Const " << i << ' ' << model.ConstNames[static_cast<std::size_t>(i)] << '\n';
    for (int16_t i = 1; i <= model.VarCount; ++i) {
        const std::size_t slot = static_cast<std::size_t>(i);
        out << "Formula " << i;
        // A double-precision model's numerals are shown as it reads them.
        const std::vector<double>* numerals =
            model.IsDouble() && slot < model.Numerals.size() ? &model.Numerals[slot] : nullptr;
        std::size_t numeral = 0;
        for (const CodeItem& item : model.Formulas[slot]) {
            // Where the list has no entry for a numeral, the item's own single-precision value is
            // shown instead.
            if (item.Kind == 'r' && numerals != nullptr && numeral < numerals->size())
                out << " r" << DoubleRealText((*numerals)[numeral]);
            else
                out << ' ' << CodeItemText(item);
            // Counts only the numerals passed, since the list holds no entry for other items: in r
            // v r, the second r takes entry 1.
            numeral += item.Kind == 'r';
        }
        out << '\n';
    }
}

} // namespace zorv
