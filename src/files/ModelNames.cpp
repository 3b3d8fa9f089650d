#include "files/ModelNames.h"

namespace zorv {

namespace {

// The first of equal names wins, as a search from index 1 upwards would find it.
void IndexNames(std::unordered_map<std::string, int16_t>& index,
                const std::vector<std::string>& names, int16_t count) {
    index.reserve(static_cast<std::size_t>(count));
    for (int16_t i = 1; i <= count && static_cast<std::size_t>(i) < names.size(); ++i)
        index.emplace(names[static_cast<std::size_t>(i)], i);
}

} // namespace

ModelNames::ModelNames(const FormulaSystem& model) {
    IndexNames(Variables, model.VarNames, model.VarCount);
    IndexNames(Constants, model.ConstNames, model.ConstCount);
}

int16_t ModelNames::Find(const Index& index, std::string_view name) {
    const auto found = index.find(std::string(name));
    return found == index.end() ? 0 : found->second;
}

} // namespace zorv
