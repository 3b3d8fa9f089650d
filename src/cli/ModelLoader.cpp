/*
 * Reads a formula file into a model, then gathers values and bounds in one record attached to that
 * model. LoadFormulas must have given nothing before the other loads run, because they dereference
 * the model it makes. The loads share one sink: the readers fill it, and Report prints and empties
 * it ahead of the simulator's own lines. A file that cannot be opened or read gives a status to
 * stop with, while refused or missing values only print a message and let the caller go on.
 */
#include "cli/ModelLoader.h"

#include "analysis/RunFamily.h"
#include "cli/DiagnosticLines.h"
#include "cli/ToolFiles.h"
#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/InitialValuesReader.h"
#include "files/LineSource.h"
#include "files/MissingValues.h"
#include "files/WholeFile.h"
#include "model/EngineSelection.h"

#include "files/TextEncoding.h"

#include <algorithm>
#include <cerrno>

namespace zorv {

namespace {

constexpr std::string_view FormulaErrorsText =
    "Errors in file with formulas, see PARSE.LOG for details";
constexpr std::string_view ValuesErrorText = "Error while loading initial values";
constexpr std::string_view ValuesMissingText = "Not all initial values are defined";

} // namespace

int ModelLoader::CannotOpen(const std::string& failure) {
    Say(failure);
    return ExitStatus::CannotOpen;
}

void ModelLoader::SelectEngine(const EngineOptions& engine) {
    const EngineKind chosen = EngineAskedFor(engine);
    // The kind asked for is kept even where another will run; the fallback is worked out only for
    // the note.
    Engine = {chosen, engine.Native, engine.Real};
    if (Diagnosing && EngineThatRuns(chosen) != chosen)
        Say("note: native code cannot be made here; the compiled engine runs");
}

// Needs no test of Diagnosing: with diagnostics off the readers get a null sink, so there is
// nothing here to print.
void ModelLoader::Report(std::string_view file) {
    PrintFindings(Err, file, Findings);
}

std::optional<int> ModelLoader::LoadFormulas(const std::string& formulaFile,
                                             const std::string& logFile) {
    std::string failure;
    auto formulas = OpenForReading(formulaFile, failure);
    if (!formulas)
        return CannotOpen(failure);
    WholeFile log;
    errno = 0;
    if (!log.Open(logFile))
        return CannotOpen(FileFailure(logFile, 0));
    // Cleared so that the code copied after a failed read is not left over from an earlier call.
    // The copy is taken before Discard and reset, which could change errno.
    errno = 0;
    Formulas = ReadFormulaFile(*formulas, log.Stream(), Sink(), Engine);
    if (formulas->bad()) {
        // The log of part of a file would not be this file's: the old one stays.
        const int error = errno;
        log.Discard();
        Formulas.reset();
        return CannotOpen(FileFailure(formulaFile, error));
    }
    const bool logWritten = log.Commit();
    // Copied at once, since printing the findings could change errno.
    const int logError = errno;
    Report(formulaFile);
    if (!Formulas && Sink())
        Say(ParseLogNote(logFile));
    // Tested before the formula errors, so a log that could not be written gives status 66 even
    // where the formulas would give 1.
    if (!logWritten)
        return CannotOpen(FileFailure(logFile, logError));
    if (!Formulas) {
        Say(FormulaErrorsText);
        return ExitStatus::FormulaErrors;
    }
    return std::nullopt;
}

void ModelLoader::MakeRecord() {
    // A second call keeps the record, so that bounds loaded after values join them instead of
    // starting from an empty one.
    if (Record)
        return;
    Formulas->PrepareRunState();
    Record = std::make_unique<InitialState>();
    Record->AttachModel(*Formulas);
}

std::optional<int> ModelLoader::LoadValues(const std::vector<std::string>& files,
                                           const std::vector<std::string>& settings) {
    MakeRecord();
    for (const std::string& name : files) {
        // Compares addresses, not names: with "a.val a.val" only the second is last. Where
        // settings follow, no file is last, as they may still supply what is missing.
        const bool last = &name == &files.back() && settings.empty();
        if (auto stop = LoadInitialValues(name, last))
            return stop;
    }
    for (std::size_t i = 0; i < settings.size(); ++i)
        ApplyValuesLine(settings[i], static_cast<int32_t>(i + 1), i + 1 == settings.size());
    return std::nullopt;
}

// One record gathers the values of every file.
std::optional<int> ModelLoader::LoadInitialValues(const std::string& name, bool last) {
    std::string failure;
    auto file = OpenForReading(name, failure);
    if (!file)
        return CannotOpen(failure);
    Formulas->PrepareRunState();
    errno = 0;
    int32_t lineCount = 0;
    const bool ok = ReadInitialValues(*Record, *file, Sink(), lineCount);
    if (file->bad())
        return CannotOpen(FileFailure(name, 0));
    if (last && Sink() && !Record->AllDefined())
        AddMissingValuesAt(std::max(lineCount, int32_t{1}));
    Report(name);
    if (!ok)
        Say(ValuesErrorText);
    if (Record->AllDefined())
        Formulas->ResetToInitialState();
    else
        Say(ValuesMissingText);
    return std::nullopt;
}

// The findings of the N-th --set line stand at "--set:N", as the line of a file would, and
// after the last of them, the names still without a value. A long line is cut as a file's.
void ModelLoader::ApplyValuesLine(const std::string& given, int32_t number, bool last) {
    const std::string_view line = LineAsRead(given);
    const ValuesLine verdict = ApplySettingFor(*Record, line);
    const bool ok = verdict == ValuesLine::Accepted;
    if (Sink()) {
        // The cut is judged from the text as given, because the shortened line no longer shows it.
        ReportLineText(line, number, LineIsCut(given), Findings);
        // Column 0 leaves the column out of the printed place: the second setting's error starts
        // "--set:2: error: ".
        if (!ok)
            Findings.Add(FindingKind::Error, {number, 0}, ValuesLineText(verdict, line));
        if (last && !Record->AllDefined())
            AddMissingValuesAt(number);
        Report("--set");
    }
    if (!ok)
        Say(ValuesErrorText);
    if (!Record->AllDefined())
        Say(ValuesMissingText);
}

// At the last line of the file, where the missing lines would go.
void ModelLoader::AddMissingValuesAt(int32_t line) {
    // Callers test Sink() first, because Report prints whatever Findings holds, even with
    // diagnostics off.
    for (const MissingValue& missing : MissingValues(*Record))
        Findings.Add(FindingKind::Error, {line, 0}, MissingValueText(missing));
}

std::optional<int> ModelLoader::LoadBounds(const std::string& name) {
    std::string failure;
    auto file = OpenForReading(name, failure);
    if (!file)
        return CannotOpen(failure);
    // Bounds may be loaded without any values before them, so the record may not exist yet.
    MakeRecord();
    Formulas->PrepareRunState();
    errno = 0;
    const BoundsReadResult result = ReadBounds(*Record, *file, Sink());
    if (result.ReadFailed)
        return CannotOpen(FileFailure(name, 0));
    Report(name);
    if (result.Dropped > 0)
        Say(TooManyRestrictionsText);
    return std::nullopt;
}

} // namespace zorv
