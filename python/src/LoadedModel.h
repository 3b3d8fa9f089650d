#pragma once
// A model as the Python module holds it: the formula file's text, the model built from it by
// the formula reader, and the record of which values the initial values read so far gave.
// The text and the values are all a model is, so a copy for another thread or another
// machine is made from them alone.

#include "files/Diagnostics.h"
#include "files/InitialState.h"
#include "files/ValueTargets.h"
#include "model/EngineOptions.h"
#include "model/FormulaSystem.h"

#include <cstdint>
#include <istream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::python {

// The values a model carries besides its formulas, in a form that can travel: every field is
// a plain number or a plain array.
struct ModelValues {
    std::vector<float> InitialValues; // [1..VarCount] as the model numbers them, slot 0 unused
    std::vector<float> ConstValues;   // [1..ConstCount], slot 0 unused; empty when none
    // A double-precision model's values, numbered alike; empty in single precision.
    std::vector<double> DoubleInitialValues;
    std::vector<double> DoubleConstValues;
    std::vector<uint8_t> VarDefined; // as InitialState holds them
    std::vector<uint8_t> ConstDefined;
    int32_t StartStep = 0;
    std::vector<Restriction> Restrictions; // [1..RestrictionCount], slot 0 unused
    int32_t StepLimit = 0;
    bool StepLimitSet = false;
};

class LoadedModel {
public:
    // The model of a formula file's text (Windows-1251 bytes), read by the formula reader, its
    // run state prepared as before the first initial values file; nothing when the file has
    // errors. The parse log goes to log either way, and what the reader found (errors, and
    // warnings about legal formulas likely not meant) to findings. The model runs the engine
    // the options ask for.
    static std::unique_ptr<LoadedModel> Parse(std::string formulaText, std::string& log,
                                              std::vector<Finding>& findings,
                                              const EngineOptions& engine);
    // The same for a formula file, read through the readers' line source, so that a line of
    // any length costs no more than its first characters. The model keeps a record of the
    // text that reads as the file does (a long line kept to one character beyond the readers'
    // limit). A read that fails gives nothing and leaves file bad(), errno telling why.
    static std::unique_ptr<LoadedModel> ParseFile(std::istream& file, std::string& log,
                                                  std::vector<Finding>& findings,
                                                  const EngineOptions& engine);

    LoadedModel(const LoadedModel&) = delete;
    LoadedModel& operator=(const LoadedModel&) = delete;

    // An independent model with the same text and values.
    std::unique_ptr<LoadedModel> Copy() const;

    // Reads an initial values file's text with the values reader; gives a finding, with its
    // line, for every line it refused (accepted lines take effect).
    std::vector<Finding> ReadValues(std::string_view text);
    // The same for a values file. record gets the file's text with every line kept to its
    // first characters, for the text of a refused line. A read that fails changes nothing and
    // leaves file bad().
    std::vector<Finding> ReadValues(std::istream& file, std::string& record);
    // One initial values line, as one more values file holding just that line would.
    bool ReadValuesLine(std::string_view line);
    // The same, giving why the line was refused, or nothing when it was read.
    std::string RefusalOfValuesLine(std::string_view line);
    // Reads a bounds file's text; gives the number of restrictions beyond the limit, not kept,
    // and a warning for every line that fits no form into findings.
    int ReadBounds(std::string_view text, std::vector<Finding>& findings);
    // The same for a bounds file; a read that fails changes nothing and leaves file bad().
    int ReadBounds(std::istream& file, std::vector<Finding>& findings);

    // The names, in normal form, of every variable and constant still without a value.
    std::vector<std::string> MissingNames() const;
    bool AllDefined() const { return State.AllDefined(); }

    // The variable (positive) or constant (negative) index of a normal-form name, or 0.
    int16_t FindName(std::string_view name) const;
    // Whether index names a variable (1..VarCount) or a constant (-1..-ConstCount).
    bool HasIndex(int index) const { return TargetOfSignedIndex(*System, index).has_value(); }
    // Stores a value as it is, and marks it given; index as FindName gives it.
    // In a single-precision model the value is rounded to float.
    void SetValue(int16_t index, double value);
    // The value of a name as FindName gives it, or nothing while it has none.
    std::optional<double> Value(int16_t index) const;

    ModelValues Values() const;
    // Puts values taken from a model of the same text into this one; false, and nothing
    // changed, when their sizes do not fit this model.
    bool SetValues(const ModelValues& values);

    const std::string& FormulaText() const { return Text; }
    FormulaSystem& Model() { return *System; }
    const FormulaSystem& Model() const { return *System; }

private:
    LoadedModel(std::string text, std::unique_ptr<FormulaSystem> system);
    std::vector<Finding> ReadValuesFrom(std::istream& file);

    std::string Text;
    std::unique_ptr<FormulaSystem> System;
    InitialState State;
};

} // namespace zorv::python
