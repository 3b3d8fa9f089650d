/*
 * Builds a model from formula text and moves values in and out of it. Text and file parsing share
 * ReadFormulas and end in the private constructor, which ties State to System; the values and
 * bounds readers are then handed State alone. After a values file, a values line or a restored set
 * of values, the run state is reset, but only when no value is missing. File reads go through a
 * recording buffer on a second stream, so a read failure has to be carried back to the caller's
 * stream.
 */
#include "LoadedModel.h"

#include "RecordingBuffer.h"

#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/InitialValuesReader.h"
#include "files/LineSource.h"
#include "files/MissingValues.h"

#include <sstream>

namespace zorv::python {

namespace {

template <typename Array> bool SameSize(const Array& given, const Array& own) {
    return given.size() == own.size();
}

} // namespace

LoadedModel::LoadedModel(std::string text, std::unique_ptr<FormulaSystem> system)
    : Text(std::move(text)), System(std::move(system)) {
    // As before the first initial values file: the value arrays made and zeroed, the record
    // attached with nothing given.
    System->PrepareRunState();
    // Comes after PrepareRunState, which makes the arrays the record is attached to.
    State.AttachModel(*System);
}

namespace {

std::unique_ptr<FormulaSystem> ReadFormulas(std::istream& formulas, std::string& log,
                                            std::vector<Finding>& findings,
                                            const EngineOptions& engine) {
    std::ostringstream logStream;
    Diagnostics sink;
    auto system = ReadFormulaFile(formulas, logStream, &sink, engine);
    findings = sink.Take();
    // Calling str() on the moved stream takes its buffer instead of copying a log that may be
    // long.
    log = std::move(logStream).str();
    return system;
}

// What a values file's record keeps of a line: room for a byte order mark and a CR besides
// one character beyond the readers' limit.
constexpr std::size_t RecordedValuesLine = MaxLineLength + 5;

} // namespace

std::unique_ptr<LoadedModel> LoadedModel::Parse(std::string formulaText, std::string& log,
                                                std::vector<Finding>& findings,
                                                const EngineOptions& engine) {
    // The stream works on its own copy, so formulaText is still whole when it is moved into the
    // model below.
    std::istringstream formulas(formulaText);
    auto system = ReadFormulas(formulas, log, findings, engine);
    if (!system)
        return nullptr;
    return std::unique_ptr<LoadedModel>(new LoadedModel(std::move(formulaText), std::move(system)));
}

std::unique_ptr<LoadedModel> LoadedModel::ParseFile(std::istream& file, std::string& log,
                                                    std::vector<Finding>& findings,
                                                    const EngineOptions& engine) {
    // The parser reads through the recorder, which takes its bytes from the file's buffer; the
    // record then serves as the model's text, in place of a second read.
    RecordingBuffer record(*file.rdbuf(), RecordedFormulaLine);
    std::istream formulas(&record);
    auto system = ReadFormulas(formulas, log, findings, engine);
    // Tested before system, because input cut short by a failed read could still parse as a model.
    // The failure shows on the inner stream only, so it is passed on to file, where the caller
    // looks.
    if (formulas.bad()) {
        file.setstate(std::ios::badbit);
        return nullptr;
    }
    if (!system)
        return nullptr;
    return std::unique_ptr<LoadedModel>(new LoadedModel(record.TakeRecord(), std::move(system)));
}

std::unique_ptr<LoadedModel> LoadedModel::Copy() const {
    auto copy = std::unique_ptr<LoadedModel>(new LoadedModel(Text, System->Copy()));
    // The constructor has just attached a record with nothing given, so the flags can only be
    // carried over after it.
    copy->State.VarDefined = State.VarDefined;
    copy->State.ConstDefined = State.ConstDefined;
    return copy;
}

std::vector<Finding> LoadedModel::ReadValues(std::string_view text) {
    std::istringstream file{std::string(text)};
    return ReadValuesFrom(file);
}

std::vector<Finding> LoadedModel::ReadValues(std::istream& file, std::string& record) {
    RecordingBuffer recording(*file.rdbuf(), RecordedValuesLine);
    std::istream values(&recording);
    std::vector<Finding> findings = ReadValuesFrom(values);
    // As in ParseFile, the caller tests file, while the failure was noted on the inner stream.
    if (values.bad())
        file.setstate(std::ios::badbit);
    record = recording.TakeRecord();
    return findings;
}

std::vector<Finding> LoadedModel::ReadValuesFrom(std::istream& file) {
    Diagnostics sink;
    ReadInitialValues(State, file, &sink);
    // With values still missing, the run state is left alone until a later read completes the set.
    if (State.AllDefined())
        System->ResetToInitialState();
    return sink.Take();
}

bool LoadedModel::ReadValuesLine(std::string_view line) {
    // The line takes effect inside this call; an empty reason is the sign that it was accepted.
    return RefusalOfValuesLine(line).empty();
}

// A long line is cut as a values file's line is.
std::string LoadedModel::RefusalOfValuesLine(std::string_view given) {
    const std::string_view line = LineAsRead(given);
    const ValuesLine verdict = ReadInitialValuesLineFor(State, line);
    // The verdict plays no part here: with all values present, a refused line resets the run state
    // too, just as a values file of refused lines does.
    if (State.AllDefined())
        System->ResetToInitialState();
    return verdict == ValuesLine::Accepted ? std::string() : ValuesLineText(verdict, line);
}

int LoadedModel::ReadBounds(std::string_view text, std::vector<Finding>& findings) {
    std::istringstream file{std::string(text)};
    return ReadBounds(file, findings);
}

int LoadedModel::ReadBounds(std::istream& file, std::vector<Finding>& findings) {
    Diagnostics sink;
    // The namespace is spelled out because the member functions of the same name hide the free
    // one.
    const BoundsReadResult result = zorv::ReadBounds(State, file, &sink);
    findings = sink.Take();
    return result.Dropped;
}

std::vector<std::string> LoadedModel::MissingNames() const {
    std::vector<std::string> names;
    for (const MissingValue& missing : MissingValues(State))
        names.push_back(missing.Name);
    return names;
}

// The names index of the initial values reader, which finds a variable before a constant.
int16_t LoadedModel::FindName(std::string_view name) const {
    if (const int16_t i = State.Names().FindVariable(name); i > 0)
        return i;
    // Constants are negated to keep them apart from variables: constant 3 gives -3, and the 0 of
    // an unknown name stays 0. The cast is needed because negation widens the result to int.
    return static_cast<int16_t>(-State.Names().FindConstant(name));
}

void LoadedModel::SetValue(int16_t index, double value) {
    // An index that names nothing, such as the 0 of an unknown name, is passed over without an
    // error.
    if (const auto target = TargetOfSignedIndex(*System, index))
        GiveValue(State, *target, value);
}

std::optional<double> LoadedModel::Value(int16_t index) const {
    const auto target = TargetOfSignedIndex(*System, index);
    // An index that names nothing and a name without a value both give nothing; HasIndex tells
    // them apart.
    if (!target || !GivenValue(State, *target))
        return std::nullopt;
    return ValueInPrecision(*System, *target);
}

ModelValues LoadedModel::Values() const {
    ModelValues values;
    values.InitialValues = System->InitialValues;
    values.ConstValues = System->ConstValues;
    values.DoubleInitialValues = System->DoubleInitialValues;
    values.DoubleConstValues = System->DoubleConstValues;
    values.VarDefined = State.VarDefined;
    values.ConstDefined = State.ConstDefined;
    values.StartStep = System->StartStep;
    values.Restrictions = System->Restrictions;
    values.StepLimit = System->StepLimit;
    values.StepLimitSet = System->StepLimitSet;
    return values;
}

// Every check comes before the first assignment, so a refusal leaves the model as it was. The
// double arrays are compared too, which keeps a single-precision set, where they are empty, out of
// a double-precision model.
bool LoadedModel::SetValues(const ModelValues& values) {
    if (!SameSize(values.InitialValues, System->InitialValues) ||
        !SameSize(values.ConstValues, System->ConstValues) ||
        !SameSize(values.DoubleInitialValues, System->DoubleInitialValues) ||
        !SameSize(values.DoubleConstValues, System->DoubleConstValues) ||
        !SameSize(values.VarDefined, State.VarDefined) ||
        !SameSize(values.ConstDefined, State.ConstDefined) ||
        values.Restrictions.size() > static_cast<std::size_t>(MaxRestrictions) + 1)
        return false;
    // Slot 0 holds no restriction, so it is not checked.
    for (std::size_t i = 1; i < values.Restrictions.size(); ++i) {
        const int16_t v = values.Restrictions[i].VarIndex;
        if (v < 1 || v > System->VarCount)
            return false;
    }
    System->InitialValues = values.InitialValues;
    System->ConstValues = values.ConstValues;
    System->DoubleInitialValues = values.DoubleInitialValues;
    System->DoubleConstValues = values.DoubleConstValues;
    State.VarDefined = values.VarDefined;
    State.ConstDefined = values.ConstDefined;
    System->StartStep = values.StartStep;
    System->Restrictions = values.Restrictions;
    // The count is not carried in ModelValues but follows from the array: 4 entries are 3
    // restrictions and the unused slot 0. The empty case is split off because size() - 1 would
    // wrap around there.
    System->RestrictionCount =
        static_cast<int16_t>(values.Restrictions.empty() ? 0 : values.Restrictions.size() - 1);
    System->StepLimit = values.StepLimit;
    System->StepLimitSet = values.StepLimitSet;
    if (State.AllDefined())
        System->ResetToInitialState();
    return true;
}

} // namespace zorv::python
