// A whole run on any bytes, as zorv-batch makes it: the input is cut at its first two NUL
// characters into a formula file, an initial values file and a bounds file; when the model
// can run, at most a few engine calls are made with the CSV writer. The model satisfies every
// invariant, and the CSV is whole rows of one field per variable whose last row reads back to
// the model's values, bit for bit.

#include "FuzzInput.h"
#include "ModelInvariants.h"
#include "batch/BatchRun.h"
#include "batch/CsvWriter.h"
#include "files/BoundsReader.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "model/RunController.h"

#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>

namespace {

constexpr int32_t MaxCalls = 20;

std::vector<std::string_view> Split(std::string_view text, char separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const std::size_t end = text.find(separator);
        parts.push_back(text.substr(0, end));
        if (end == std::string_view::npos)
            return parts;
        text.remove_prefix(end + 1);
    }
}

bool ReadsBackAs(std::string_view field, float value) {
    if (std::isnan(value))
        return field == "nan";
    float back = 0.0f;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), back);
    return error == std::errc() && end == field.data() + field.size() &&
           std::memcmp(&back, &value, sizeof value) == 0;
}

void CheckCsv(const zorv::FormulaSystem& model, const std::string& csv) {
    using zorv::fuzz::Require;
    Require(!csv.empty() && csv.back() == '\n', "the CSV ends on a whole row");
    const std::vector<std::string_view> rows =
        Split(std::string_view(csv).substr(0, csv.size() - 1), '\n');
    Require(rows.size() >= 2, "a header and the starting row");
    const std::size_t fields = static_cast<std::size_t>(model.VarCount) + 1;
    for (const std::string_view row : rows)
        Require(Split(row, ',').size() == fields, "one field per variable");
    const std::vector<std::string_view> last = Split(rows.back(), ',');
    int32_t step = 0;
    const auto [end, error] =
        std::from_chars(last[0].data(), last[0].data() + last[0].size(), step);
    Require(error == std::errc() && end == last[0].data() + last[0].size() &&
                step == model.StepCounter,
            "the last row is of the current step");
    for (std::size_t v = 1; v < fields; ++v) {
        if (model.Undefined[v] != 0)
            Require(last[v].empty(), "an undefined variable is an empty field");
        else
            Require(ReadsBackAs(last[v], model.Values[v]), "a value reads back to itself");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace zorv;
    const std::vector<std::string> files = fuzz::Sections(fuzz::AsText(data, size), 3);

    std::istringstream formulas(files[0]);
    std::ostringstream log;
    const auto model = ReadFormulaFile(formulas, log);
    if (!model)
        return 0;
    fuzz::CheckModel(*model);

    model->PrepareRunState();
    InitialState state;
    state.AttachModel(*model);
    std::istringstream values(files[1]);
    ReadInitialValues(state, values);
    if (state.AllDefined())
        model->ResetToInitialState();
    std::istringstream bounds(files[2]);
    ReadBounds(state, bounds);
    fuzz::CheckRestrictions(*model);

    model->ResetToInitialState();
    if (CheckRunStart(model.get(), state.AllDefined()))
        return 0;
    std::ostringstream csvText;
    std::ostringstream messages;
    {
        CsvWriter csv(csvText);
        csv.WriteHeader(*model);
        csv.WriteCurrentState(*model);
        RunLimits limits;
        limits.Calls = MaxCalls;
        limits.ContinueOnUndefined = size % 2 == 0;
        const int32_t start = model->StepCounter;
        RunModel(*model, limits, &csv, messages);
        fuzz::Require(FormulaSystem::StepsBetween(start, model->StepCounter) <=
                          static_cast<uint32_t>(MaxCalls) * 10u,
                      "at most ten steps a call");
        fuzz::Require(csv.Flush(), "a string stream takes every row");
    }
    CheckCsv(*model, csvText.str());
    fuzz::CheckModel(*model);
    return 0;
}
