// The native part of the Python module: the model as the core reads and runs it, with plain
// arguments (bytes, numbers, names). Argument checks and the Python exceptions live in the
// package's Python code, which calls this; the files are opened, read and written here (see
// FileAccess.h).

#include "AnalysisBindings.h"
#include "FileAccess.h"
#include "Interruption.h"
#include "LoadedModel.h"
#include "NumpyArrays.h"
#include "OutOfMemory.h"
#include "RecordedRun.h"
#include "files/FileIdentity.h"
#include "files/Identifier.h"
#include "files/WholeFile.h"
#include "model/EngineOptions.h"
#include "model/ModelPrinter.h"
#include "model/RunController.h"

#include <pybind11/numpy.h>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>

namespace py = pybind11;

namespace zorv::python {

namespace {

// How the module's models make native code: as the environment asked when it was imported.
NativeOptions ModuleNative;

// The native calls are reached from Python only with indexes FindName gave, but a wrong one
// must not read or write past the model's arrays.
void CheckIndex(const LoadedModel& model, int16_t index) {
    // 0 is let through, as it is FindName's answer for an unknown name: SetValue then does nothing
    // and Value gives nothing.
    if (index != 0 && !model.HasIndex(index))
        throw py::index_error("no variable or constant has the index " + std::to_string(index));
}

py::bytes AsBytes(const void* data, std::size_t size) {
    return py::bytes(static_cast<const char*>(data), size);
}

// The elements go out as they lie in memory, the unused slot 0 included, so the receiver must
// share this machine's byte order and element sizes.
template <typename T> py::bytes ArrayBytes(const std::vector<T>& array) {
    return AsBytes(array.data(), array.size() * sizeof(T));
}

// The reverse of ArrayBytes. Bytes that do not fill an element are dropped: with 4-byte floats, 10
// bytes give 2 elements. No size is judged here; SetValues compares the element counts with the
// model's.
template <typename T> std::vector<T> BytesArray(const std::string& bytes) {
    std::vector<T> array(bytes.size() / sizeof(T));
    // An empty vector may have a null data(), which memcpy must not be given even for zero bytes.
    if (!array.empty())
        std::memcpy(array.data(), bytes.data(), array.size() * sizeof(T));
    return array;
}

// Slot 0 is skipped, so the list counts from 0 where the model counts from 1: the name at position
// 2 belongs to index 3. The loop stops at the shorter of count and the array itself.
std::vector<std::string> Names(const std::vector<std::string>& names, int16_t count) {
    std::vector<std::string> listed;
    for (int16_t i = 1; i <= count && static_cast<std::size_t>(i) < names.size(); ++i)
        listed.push_back(names[static_cast<std::size_t>(i)]);
    return listed;
}

const char* KindName(FindingKind kind) {
    switch (kind) {
    case FindingKind::Error:
        return "error";
    case FindingKind::Warning:
        return "warning";
    default:
        return "note";
    }
}

// (kind, line, column, English text, the parse log's text), 0 for a line or column that does
// not apply. The texts go as bytes: an English text quotes the file's own bytes, which are
// Windows-1251, not UTF-8.
py::list FindingTuples(const std::vector<Finding>& findings) {
    // Makes Python objects, so call it with the interpreter lock held; the parse functions do so
    // after their unlocked block has ended.
    py::list tuples;
    for (const Finding& finding : findings)
        tuples.append(py::make_tuple(KindName(finding.Kind), finding.Where.Line,
                                     finding.Where.Column, py::bytes(finding.Text),
                                     py::bytes(finding.LogText)));
    return tuples;
}

// What a model read by the module runs: the fastest engine, native code as the environment set
// it at import, in the precision named.
EngineOptions ModuleEngine(const std::string& precisionName) {
    // The parse functions call this first, so a wrong precision name raises ValueError before a
    // file is opened or any text is read.
    const std::optional<Precision> precision = ParsePrecision(precisionName);
    if (!precision)
        throw py::value_error("precision must be 'single' or 'double'");
    return EngineOptions{std::nullopt, ModuleNative, *precision};
}

py::tuple Parse(py::bytes text, const std::string& precisionName) {
    const EngineOptions engine = ModuleEngine(precisionName);
    std::string log;
    std::vector<Finding> findings;
    std::unique_ptr<LoadedModel> model;
    {
        // The bytes are copied out while the lock is still held, since a Python object must not be
        // touched without it. The parser then works on plain C++ data, and the results are turned
        // into Python objects once the block has ended.
        std::string formulas = text;
        py::gil_scoped_release unlocked;
        model = LoadedModel::Parse(std::move(formulas), log, findings, engine);
    }
    // A null model, from a text with errors, becomes None; otherwise Python takes over the
    // ownership. The log and the findings are returned in both cases.
    return py::make_tuple(py::cast(std::move(model)), py::bytes(log), FindingTuples(findings));
}

py::tuple ParseFormulaFile(const py::str& name, const std::string& precisionName) {
    const EngineOptions engine = ModuleEngine(precisionName);
    std::ifstream file = OpenForReading(name);
    std::string log;
    std::vector<Finding> findings;
    std::unique_ptr<LoadedModel> model;
    bool failed = false;
    int error = 0;
    {
        py::gil_scoped_release unlocked;
        // OpenForReading may have left errno set, so it is cleared to keep an old error from being
        // taken for one of this read.
        errno = 0;
        model = LoadedModel::ParseFile(file, log, findings, engine);
        failed = file.bad();
        // Saved inside the block, because taking the lock back at its end may itself change errno.
        error = errno;
    }
    // Raised outside the unlocked block, as setting a Python exception needs the lock. If the read
    // left no error number, RaiseFileError falls back on the current errno and then on EIO.
    if (failed)
        RaiseFileError(name, error);
    return py::make_tuple(py::cast(std::move(model)), py::bytes(log), FindingTuples(findings));
}

py::tuple ReadValuesFile(LoadedModel& model, const py::str& name) {
    std::ifstream file = OpenForReading(name);
    std::string record;
    // Unlike the formula file, the values are read with the lock held throughout: they go into a
    // model that other Python threads may be using, not into a new one. With no lock to take back,
    // errno can be left for RaiseFileError to pick up.
    errno = 0;
    const std::vector<Finding> findings = model.ReadValues(file, record);
    if (file.bad())
        RaiseFileError(name, 0);
    return py::make_tuple(FindingTuples(findings), py::bytes(record));
}

py::tuple ReadBoundsFile(LoadedModel& model, const py::str& name) {
    std::ifstream file = OpenForReading(name);
    std::vector<Finding> findings;
    errno = 0;
    const int dropped = model.ReadBounds(file, findings);
    // Tested before the results are built, so that a failed read raises OSError and its partial
    // findings are not returned.
    if (file.bad())
        RaiseFileError(name, 0);
    return py::make_tuple(dropped, FindingTuples(findings));
}

void WriteWhole(const py::str& name, const py::bytes& bytes) {
    // The path and the data are both copied out of their Python objects here, before the lock is
    // released for the writing.
    const std::string path = SystemName(name);
    const std::string data = bytes;
    bool written = false;
    int error = 0;
    {
        py::gil_scoped_release unlocked;
        written = WriteFileWhole(path, data);
        // Taken straight after the write, before the lock is regained; it is looked at only if the
        // write failed.
        error = errno;
    }
    if (!written)
        RaiseFileError(name, error);
}

std::vector<NamedFile> NamedFiles(const std::vector<std::pair<std::string, py::str>>& files) {
    std::vector<NamedFile> named;
    // The first of each pair says what the file is to the caller; only the second, the name, is
    // converted to the system's encoding.
    for (const auto& [what, name] : files)
        named.push_back({what, SystemName(name)});
    return named;
}

// The message as bytes: a file's name need not be UTF-8.
std::optional<py::bytes>
OverwritesInput(const std::vector<std::pair<std::string, py::str>>& inputs,
                const std::vector<std::pair<std::string, py::str>>& outputs) {
    if (auto clash = OutputOverwritesInput(NamedFiles(inputs), NamedFiles(outputs)))
        return py::bytes(*clash);
    return std::nullopt;
}

std::optional<std::string> Normalized(const std::string& name) {
    // NormalizeIdentifier rewrites the string it is given, so it works on a copy.
    std::string text = name;
    if (!NormalizeIdentifier(text))
        return std::nullopt;
    return text;
}

std::string Listing(const LoadedModel& model) {
    std::ostringstream text;
    PrintModel(model.Model(), text);
    return std::move(text).str();
}

std::vector<std::string> RestrictionTexts(const LoadedModel& model) {
    std::vector<std::string> texts;
    const FormulaSystem& system = model.Model();
    for (int16_t i = 1; i <= system.RestrictionCount; ++i)
        texts.push_back(system.RestrictionText(i));
    return texts;
}

std::optional<int32_t> StepLimit(const LoadedModel& model) {
    // None keeps a model without a limit apart from one whose limit is some number, 0 included.
    if (!model.Model().StepLimitSet)
        return std::nullopt;
    return model.Model().StepLimit;
}

// Restrictions travel as one record of five numbers each.
py::tuple ValuesState(const LoadedModel& model) {
    // The order of the fields is a contract with SetValuesState, which reads them by position, and
    // saved states depend on it. The double arrays therefore stand last, at 8 and 9, where they
    // leave the first eight positions unchanged.
    const ModelValues values = model.Values();
    py::list restrictions;
    for (std::size_t i = 1; i < values.Restrictions.size(); ++i) {
        const Restriction& r = values.Restrictions[i];
        // The two limits travel as raw bytes, so they come back bit for bit.
        restrictions.append(py::make_tuple(r.VarIndex, AsBytes(&r.Low, sizeof r.Low),
                                           AsBytes(&r.High, sizeof r.High), r.HasLow, r.HasHigh));
    }
    return py::make_tuple(ArrayBytes(values.InitialValues), ArrayBytes(values.ConstValues),
                          ArrayBytes(values.VarDefined), ArrayBytes(values.ConstDefined),
                          values.StartStep, restrictions, values.StepLimit, values.StepLimitSet,
                          ArrayBytes(values.DoubleInitialValues),
                          ArrayBytes(values.DoubleConstValues));
}

bool SetValuesState(LoadedModel& model, const py::tuple& state) {
    // A state of eight fields comes from a single-precision model of an older module.
    if (state.size() != 8 && state.size() != 10)
        return false;
    // Everything is gathered in this local first. A malformed record returns false and a field of
    // the wrong type throws, both before the model has been touched.
    ModelValues values;
    values.InitialValues = BytesArray<float>(state[0].cast<std::string>());
    values.ConstValues = BytesArray<float>(state[1].cast<std::string>());
    values.VarDefined = BytesArray<uint8_t>(state[2].cast<std::string>());
    values.ConstDefined = BytesArray<uint8_t>(state[3].cast<std::string>());
    values.StartStep = state[4].cast<int32_t>();
    // Makes the unused slot 0, so that the first record lands at index 1, as the model numbers its
    // restrictions.
    values.Restrictions.resize(1);
    for (const py::handle record : state[5].cast<py::list>()) {
        const auto fields = record.cast<py::tuple>();
        if (fields.size() != 5)
            return false;
        Restriction r;
        r.VarIndex = fields[0].cast<int16_t>();
        const auto low = fields[1].cast<std::string>();
        const auto high = fields[2].cast<std::string>();
        // The exact lengths are required because the copies below take a fixed number of bytes
        // from each string.
        if (low.size() != sizeof r.Low || high.size() != sizeof r.High)
            return false;
        std::memcpy(&r.Low, low.data(), sizeof r.Low);
        std::memcpy(&r.High, high.data(), sizeof r.High);
        r.HasLow = fields[3].cast<bool>();
        r.HasHigh = fields[4].cast<bool>();
        values.Restrictions.push_back(r);
    }
    values.StepLimit = state[6].cast<int32_t>();
    values.StepLimitSet = state[7].cast<bool>();
    // With eight fields the double arrays stay empty, so SetValues accepts such a state for a
    // single-precision model and refuses it for a double-precision one.
    if (state.size() == 10) {
        values.DoubleInitialValues = BytesArray<double>(state[8].cast<std::string>());
        values.DoubleConstValues = BytesArray<double>(state[9].cast<std::string>());
    }
    return model.SetValues(values);
}

const char* StatusName(int16_t status) {
    switch (status) {
    case RunStatusValue::AllUndefined:
        return "undefined";
    case RunStatusValue::ExitCondition:
        return "exit condition";
    default:
        return "pause";
    }
}

// The run is made on a copy, without the interpreter lock, so that other threads run on and
// nothing they do to the model can reach the run.
py::object Run(const LoadedModel& model, int32_t calls, std::optional<int32_t> steps,
               bool continueOnUndefined) {
    const RunRequest request{calls, steps, continueOnUndefined};
    // Made while the lock is still held, so no other Python thread can change the model halfway
    // through the copying.
    std::unique_ptr<LoadedModel> copy = model.Copy();
    Interruption interruption;
    RecordedRun run;
    WithoutLock("the run's states", [&] {
        // The recording runs on the queue's thread while this one asks for signals. A Ctrl-C
        // reaches the recording only through the stop flag, so RecordRun has to be given it. The
        // lambdas capture by reference, which is why copy, run and interruption are declared
        // outside them.
        interruption.RunAsking([&] {
            run = RecordRun(copy->Model(), copy->AllDefined(), request, interruption.StopFlag());
        });
    });
    // Comes before the results are used, since a stopped run is incomplete, and before other
    // Python calls, which must not be made with an exception pending.
    interruption.RaiseIfStopped();
    // A refused run gives a plain string instead of the dictionary, so the caller tells the two
    // apart by type.
    if (run.Refusal)
        return py::str(*run.Refusal);
    // The states are the first dimension and the variables the second: 101 states of a model with
    // 3 variables give arrays of shape (101, 3), and "t" has 101 entries.
    const auto states = static_cast<py::ssize_t>(run.States);
    const auto n = static_cast<py::ssize_t>(copy->Model().VarCount);
    py::dict result;
    result["t"] = HandOver(run.Steps, {states});
    // Only the array of the model's own precision is handed over, so the element type of "values"
    // follows the model.
    if (copy->Model().IsDouble())
        result["values"] = HandOver(run.DoubleValues, {states, n});
    else
        result["values"] = HandOver(run.Values, {states, n});
    result["undefined"] = HandOver(run.Undefined, {states, n}, py::dtype("bool"));
    result["status"] = StatusName(run.Status);
    result["message"] = run.Message;
    result["questions"] = run.Questions;
    return result;
}

} // namespace

} // namespace zorv::python

PYBIND11_MODULE(_core, m) {
    using namespace zorv::python;
    m.doc() = "The native core of zorv: formula reader, values and bounds readers, engine.";
    // Set before the functions are registered, as both parsing and the choice of an engine read
    // it.
    ModuleNative = zorv::NativeOptionsFromEnvironment();

    m.def("normalize", &Normalized, py::arg("name"),
          "The normal form of an identifier, or None when the text is no identifier.");
    m.def("parse", &Parse, py::arg("text"), py::arg("precision") = "single",
          "Reads a formula file's bytes in that precision: (model or None, parse log bytes).");
    m.def("parse_file", &ParseFormulaFile, py::arg("name"), py::arg("precision") = "single",
          "Reads a formula file in that precision: (model or None, parse log bytes, findings).");
    m.def("write_whole", &WriteWhole, py::arg("name"), py::arg("data"),
          "Replaces the file with the bytes, whole or not at all.");
    m.def("output_overwrites_input", &OverwritesInput, py::arg("inputs"), py::arg("outputs"),
          "What is wrong, as bytes, when an output (what, name) is another or an input; None.");

    // No constructor is bound, so Python gets a CoreModel from parse, parse_file or copy and
    // cannot make an empty one.
    py::class_<LoadedModel>(m, "CoreModel")
        .def("copy", &LoadedModel::Copy)
        .def("read_values",
             [](LoadedModel& model, py::bytes text) {
                 // ReadValues takes a view, and the temporary string behind it lives until the
                 // whole expression is done, which covers the building of the tuples.
                 return FindingTuples(model.ReadValues(static_cast<std::string>(text)));
             })
        .def("read_values_file", &ReadValuesFile, py::arg("name"))
        .def("read_bounds_file", &ReadBoundsFile, py::arg("name"))
        .def("read_values_line",
             [](LoadedModel& model, py::bytes line) {
                 return model.ReadValuesLine(static_cast<std::string>(line));
             })
        .def("refusal_of_values_line",
             [](LoadedModel& model, py::bytes line) {
                 // Empty bytes mean that the line was read. The reason goes as bytes because it
                 // may quote the line, which need not be UTF-8.
                 return py::bytes(model.RefusalOfValuesLine(static_cast<std::string>(line)));
             })
        .def("read_bounds",
             [](LoadedModel& model, py::bytes text) {
                 std::vector<zorv::Finding> findings;
                 // The first number counts the restrictions beyond the limit, which were not kept;
                 // lines that fit no form are among the findings instead.
                 const int dropped = model.ReadBounds(static_cast<std::string>(text), findings);
                 return py::make_tuple(dropped, FindingTuples(findings));
             })
        .def("missing", &LoadedModel::MissingNames)
        .def("all_defined", &LoadedModel::AllDefined)
        .def("find", &LoadedModel::FindName, py::arg("name"))
        .def(
            "set_value",
            [](LoadedModel& model, int16_t index, double value) {
                // An integer that does not fit int16_t never gets this far, as pybind11 refuses
                // the argument with a TypeError; this check catches those that fit but name
                // nothing, with an IndexError.
                CheckIndex(model, index);
                model.SetValue(index, value);
            },
            py::arg("index"), py::arg("value"))
        .def(
            "value",
            [](const LoadedModel& model, int16_t index) {
                CheckIndex(model, index);
                // None stands for a name without a value, and also for index 0.
                return model.Value(index);
            },
            py::arg("index"))
        .def_property_readonly("start_step",
                               [](const LoadedModel& model) { return model.Model().StartStep; })
        .def_property_readonly("variables",
                               [](const LoadedModel& model) {
                                   return Names(model.Model().VarNames, model.Model().VarCount);
                               })
        .def_property_readonly("constants",
                               [](const LoadedModel& model) {
                                   // The constant at position 0 has the index -1 in find, value
                                   // and set_value, the next one -2, and so on.
                                   return Names(model.Model().ConstNames, model.Model().ConstCount);
                               })
        .def_property_readonly(
            "formula_text", [](const LoadedModel& model) { return py::bytes(model.FormulaText()); })
        .def_property(
            "engine",
            [](const LoadedModel& model) {
                return std::string(zorv::EngineKindName(model.Model().ActiveEngine()));
            },
            [](LoadedModel& model, const std::string& name) {
                // An unknown name raises before SelectEngine is called, so the model keeps the
                // engine it had.
                const auto kind = zorv::ParseEngineKind(name);
                if (!kind)
                    throw py::value_error("engine must be 'reference', 'compiled' or 'jit'");
                model.Model().SelectEngine(*kind, ModuleNative);
            })
        .def_property_readonly(
            "precision",
            [](const LoadedModel& model) { return std::string(PrecisionName(model.Model().Real)); })
        .def("listing", &Listing)
        .def("restrictions", &RestrictionTexts)
        .def("step_limit", &StepLimit)
        .def("values_state", &ValuesState)
        .def("set_values_state", &SetValuesState)
        .def("run", &Run, py::arg("calls"), py::arg("steps"), py::arg("continue_on_undefined"));

    // Follows the registration of CoreModel, so that the class is already known to pybind11 when
    // the analysis functions are added.
    BindAnalysis(m);
}
