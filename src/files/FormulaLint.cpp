#include "files/FormulaLint.h"

#include <string>
#include <unordered_map>

namespace zorv {

namespace {

bool IsLetter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

std::string Lower(std::string_view name) {
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

// The name with the letter at i dropped; digits are not dropped, since "X0" beside "X" is
// the usual name of a starting value, not a typo.
std::string WithoutLetter(const std::string& name, std::size_t i) {
    return name.substr(0, i) + name.substr(i + 1);
}

// The name with the letter at i replaced by a mark no name holds.
std::string WithLetterMarked(const std::string& name, std::size_t i) {
    std::string marked = name;
    marked[i] = '*';
    return marked;
}

// A letter changed only counts in names of three characters or more: "a" beside "X" is no
// typo.
constexpr std::size_t ShortestChangedName = 3;

// The variables under every key that a name one edit away shares with them.
class VariableKeys {
public:
    // Room for this many variables of a few letters each, so that the indexes are not rebuilt
    // as a model of thousands of variables is added.
    explicit VariableKeys(std::size_t variables) {
        Whole.reserve(variables);
        Dropped.reserve(2 * variables);
        Changed.reserve(2 * variables);
    }

    // The first variable under a key keeps it.
    void Add(const std::string& lower, int16_t variable) {
        Whole.try_emplace(lower, variable);
        for (std::size_t i = 0; i < lower.size(); ++i) {
            if (!IsLetter(lower[i]))
                continue;
            Dropped.try_emplace(WithoutLetter(lower, i), variable);
            if (lower.size() >= ShortestChangedName)
                Changed.try_emplace(WithLetterMarked(lower, i), variable);
        }
    }

    // The variable one letter away from the constant, or 0.
    int16_t Near(const std::string& lower) const {
        if (const int16_t v = Find(Dropped, lower))
            return v; // the constant lacks a letter of the variable
        for (std::size_t i = 0; i < lower.size(); ++i) {
            if (!IsLetter(lower[i]))
                continue;
            if (const int16_t v = Find(Whole, WithoutLetter(lower, i)))
                return v; // the constant has a letter more
            if (lower.size() >= ShortestChangedName)
                if (const int16_t v = Find(Changed, WithLetterMarked(lower, i)))
                    return v;
        }
        return 0;
    }

private:
    using Index = std::unordered_map<std::string, int16_t>;
    static int16_t Find(const Index& index, const std::string& key) {
        const auto found = index.find(key);
        return found == index.end() ? 0 : found->second;
    }

    Index Whole, Dropped, Changed;
};

} // namespace

void WarnOfLikelyTypos(const SymbolTable& symbols, const std::vector<SourcePoint>& firstUse,
                       Diagnostics& sink) {
    std::size_t variableCount = 0;
    for (int16_t i = 1; i <= symbols.Count(); ++i)
        variableCount += symbols[i].HasFormula ? 1 : 0;
    VariableKeys variables(variableCount);
    for (int16_t i = 1; i <= symbols.Count(); ++i)
        if (symbols[i].HasFormula)
            variables.Add(Lower(symbols[i].Name), i);
    for (int16_t i = 1; i <= symbols.Count(); ++i) {
        if (symbols[i].HasFormula)
            continue;
        const int16_t near = variables.Near(Lower(symbols[i].Name));
        if (near == 0)
            continue;
        const std::size_t at = static_cast<std::size_t>(i) - 1;
        const SourcePoint where = at < firstUse.size() ? firstUse[at] : SourcePoint{};
        sink.Add(FindingKind::Warning, where,
                 "the constant " + symbols[i].Name + " is one letter away from the variable " +
                     symbols[near].Name + ": a likely typo (a constant needs a value of its own)");
    }
}

} // namespace zorv
