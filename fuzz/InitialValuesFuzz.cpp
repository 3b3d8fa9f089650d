// The initial values reader on any bytes, held against the same lines handed one by one to
// the line reader: the same result and bit for bit the same values, flags and start step.

#include "FuzzInput.h"
#include "ModelInvariants.h"
#include "files/InitialValuesReader.h"

#include <cstring>
#include <sstream>

namespace {

// Compares raw bytes instead of using ==, so a NaN equals the same NaN and 0.0 differs from -0.0.
// The sizes are compared first because memcmp reads a.size() elements from both arrays.
template <typename T> bool SameBits(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace zorv;
    const std::string_view text = fuzz::AsText(data, size);

    fuzz::SmallModelState read;
    auto& [model, state] = read;
    std::istringstream file{std::string(text)};
    const bool ok = ReadInitialValues(state, file);

    // A second state of the same make, so that what one reader writes cannot show up in the
    // other's result.
    fuzz::SmallModelState plain;
    auto& [plainModel, plainState] = plain;
    bool plainOk = true;
    for (const std::string& line : fuzz::PlainLines(text)) {
        // The call stands left of &&, so a line is still read after an earlier one has failed.
        // With the operands swapped, the first failure would skip the remaining lines, and the
        // values could differ from those of the file reader.
        if (!line.empty())
            plainOk = ReadInitialValuesLine(plainState, line) && plainOk;
    }

    fuzz::Require(ok == plainOk, "the file's result is that of its lines");
    fuzz::Require(SameBits(model->InitialValues, plainModel->InitialValues), "same values");
    fuzz::Require(SameBits(model->ConstValues, plainModel->ConstValues), "same constants");
    fuzz::Require(model->StartStep == plainModel->StartStep, "same start step");
    fuzz::Require(state.VarDefined == plainState.VarDefined, "same variable flags");
    fuzz::Require(state.ConstDefined == plainState.ConstDefined, "same constant flags");
    // Both readers could resize the arrays in the same way and still pass the comparisons above,
    // so the sizes are also held against fixed numbers.
    fuzz::Require(model->InitialValues.size() == 4 && model->ConstValues.size() == 3,
                  "the value arrays keep their size");
    for (const uint8_t flag : state.VarDefined)
        fuzz::Require(flag <= 1, "a flag is 0 or 1");
    for (const uint8_t flag : state.ConstDefined)
        fuzz::Require(flag <= 1, "a flag is 0 or 1");
    fuzz::CheckModel(*model);
    return 0;
}
