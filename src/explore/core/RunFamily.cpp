/*
 * Finds a model's start value or constant by name, reads and writes it, applies initial value
 * lines and sets up the copies and chunk sizes of a threaded sweep. FindValueTarget searches the
 * names once; SetValue and ValueOf then go straight to the slot it found.
 */
#include "explore/core/RunFamily.h"

#include "files/Identifier.h"
#include "files/InitialValuesReader.h"

#include <algorithm>
#include <string>

namespace zorv {

std::optional<ValueTarget> FindValueTarget(const FormulaSystem& model, std::string_view name) {
    std::string normal(name);
    if (!NormalizeIdentifier(normal))
        return std::nullopt;
    // Slot 0 is skipped. Start values are searched before constants, so a name found in both
    // tables means the start value.
    for (int16_t i = 1; i <= model.VarCount && static_cast<std::size_t>(i) < model.VarNames.size();
         ++i) {
        if (model.VarNames[static_cast<std::size_t>(i)] == normal)
            return ValueTarget{ValueTarget::Kind::StartValue, i};
    }
    for (int16_t i = 1;
         i <= model.ConstCount && static_cast<std::size_t>(i) < model.ConstNames.size(); ++i) {
        if (model.ConstNames[static_cast<std::size_t>(i)] == normal)
            return ValueTarget{ValueTarget::Kind::Constant, i};
    }
    return std::nullopt;
}

void SetValue(FormulaSystem& model, ValueTarget target, float value) {
    std::vector<float>& values =
        target.Is == ValueTarget::Kind::Constant ? model.ConstValues : model.InitialValues;
    const auto slot = static_cast<std::size_t>(target.Index);
    // An index past the end of the table changes nothing; ValueOf gives 0 for it.
    if (slot < values.size())
        values[slot] = value;
}

float ValueOf(const FormulaSystem& model, ValueTarget target) {
    const std::vector<float>& values =
        target.Is == ValueTarget::Kind::Constant ? model.ConstValues : model.InitialValues;
    const auto slot = static_cast<std::size_t>(target.Index);
    return slot < values.size() ? values[slot] : 0.0f;
}

bool ApplySetting(InitialState& state, std::string_view line) {
    return ApplySettingFor(state, line) == ValuesLine::Accepted;
}

ValuesLine ApplySettingFor(InitialState& state, std::string_view line) {
    if (state.Model == nullptr)
        return ValuesLine::NoModel;
    state.Model->PrepareRunState();
    const ValuesLine verdict = ReadInitialValuesLineFor(state, line);
    // The reset depends on all values being defined, not on the verdict, so a refused line can
    // lead to it too.
    if (state.AllDefined())
        state.Model->ResetToInitialState();
    return verdict;
}

// Each worker makes its copy on its own thread, so that the memory its runs touch is first
// touched there (and the copies are made side by side); the model is only read meanwhile.
RunFamily::RunFamily(const FormulaSystem& model, unsigned threads) : Queue(std::max(threads, 1u)) {
    Copies = Queue.MakeOnEveryWorker([&](unsigned) { return model.Copy(); });
}

std::size_t ChunkSizeFor(std::size_t count, unsigned threads) {
    // Aims at 16 chunks per thread: 10000 items on 4 threads give 10000 / 64 = 156 items a chunk,
    // while 50 items give 1 and a million give 256.
    const std::size_t pieces = static_cast<std::size_t>(std::max(threads, 1u)) * 16;
    return std::clamp<std::size_t>(count / pieces, 1, 256);
}

} // namespace zorv
