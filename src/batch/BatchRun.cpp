#include "batch/BatchRun.h"

#include "batch/BatchFiles.h"
#include "batch/BatchPlot.h"
#include "batch/CsvFile.h"
#include "batch/DiagnosticLines.h"
#include "batch/ModelPrinter.h"
#include "explore/core/RunFamily.h"
#include "batch/StopSignals.h"
#include "files/BoundsReader.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/InitialValuesReader.h"
#include "files/MissingValues.h"
#include "model/EngineChoice.h"
#include "model/RunController.h"
#include "model/ValueLines.h"

#include <cerrno>
#include <memory>
#include <string_view>

namespace zorv {

namespace {

constexpr std::string_view FormulaErrorsText =
    "Errors in file with formulas, see PARSE.LOG for details";
constexpr std::string_view ValuesErrorText = "Error while loading initial values";
constexpr std::string_view ValuesMissingText = "Not all initial values are defined";
constexpr std::string_view StandardOutputName = "standard output";

// The run as zorv-batch sees it: rows to the CSV and points to the plot after every engine
// call, the question printed and answered from the command line.
class BatchHooks : public RunHooks {
public:
    BatchHooks(const FormulaSystem& model, CsvWriter* csv, BatchPlot* plot, std::ostream& err,
               bool answer)
        : Model(model), Csv(csv), Plot(plot), Err(err), Answer(answer) {}

    void AfterStep() override {
        if (Csv != nullptr)
            Csv->WriteLastCall(Model);
        if (Plot != nullptr)
            Plot->Draw(Model);
    }
    bool AskContinue(const RunMessage& question) override {
        Err << question.Text << '\n';
        return Answer;
    }

private:
    const FormulaSystem& Model;
    CsvWriter* Csv;
    BatchPlot* Plot;
    std::ostream& Err;
    bool Answer;
};

bool LimitReached(const FormulaSystem& model, const RunLimits& limits, int32_t calls,
                  int32_t startStep) {
    if (calls >= limits.Calls)
        return true;
    return limits.Steps && FormulaSystem::StepsBetween(startStep, model.StepCounter) >=
                               static_cast<uint32_t>(*limits.Steps);
}

// One zorv-batch invocation. Each loading step gives nothing to go on, or the exit status
// to stop with.
class BatchSession {
public:
    BatchSession(const BatchOptions& options, std::ostream& out, std::ostream& err)
        : Options(options), Out(out), Err(err) {}

    int Run() {
        SelectEngine();
        if (auto stop = LoadFormulas())
            return *stop;
        if (Options.PrintModel)
            PrintModel(*Model, Out);
        if (auto stop = PreparePlot())
            return *stop;
        int status = ExitStatus::Done;
        if (!Options.ValuesFiles.empty() || !Options.Settings.empty()) {
            for (const std::string& name : Options.ValuesFiles) {
                const bool last = &name == &Options.ValuesFiles.back() && Options.Settings.empty();
                if (auto stop = LoadInitialValues(name, last))
                    return *stop;
            }
            for (std::size_t i = 0; i < Options.Settings.size(); ++i)
                ApplyValuesLine(Options.Settings[i], static_cast<int32_t>(i + 1),
                                i + 1 == Options.Settings.size());
            for (const std::string& name : Options.BoundsFiles) {
                if (auto stop = LoadBounds(name))
                    return *stop;
            }
            status = RestartRun();
        } else if (auto stop = SavePlot()) {
            return *stop;
        }
        if (status != ExitStatus::CannotOpen && Options.ValuesWindow) {
            for (const std::string& line : AllValueLines(*Model))
                Out << line << '\n';
        }
        return Finish(status);
    }

private:
    void Say(std::string_view text) { Err << text << '\n'; }
    // The readers' findings go before the messages of the load they belong to.
    Diagnostics* Sink() { return Options.QuietDiagnostics ? nullptr : &Findings; }
    void Report(std::string_view file) { PrintFindings(Err, file, Findings); }
    int CannotOpen(const std::string& failure) {
        Say(failure);
        return ExitStatus::CannotOpen;
    }

    // Every model read from now on runs the chosen engine; where native code cannot be made
    // the compiled program runs, and a note says so.
    void SelectEngine() {
        const EngineKind chosen = Options.Engine.value_or(FastestEngine());
        FormulaSystem::SetEngineForNewModels(chosen);
        if (EngineThatRuns(chosen) != chosen)
            Say("note: native code cannot be made here; the compiled engine runs");
    }

    // The formula file is opened before the parse log is created, so a missing formula
    // file leaves no log behind.
    std::optional<int> LoadFormulas() {
        std::string failure;
        auto formulas = OpenForReading(Options.FormulaFile, failure);
        if (!formulas)
            return CannotOpen(failure);
        auto log = CreateForWriting(Options.LogFile, failure);
        if (!log)
            return CannotOpen(failure);
        errno = 0;
        Model = ReadFormulaFile(*formulas, *log, Sink());
        if (formulas->bad())
            return CannotOpen(FileFailure(Options.FormulaFile, 0));
        log->flush();
        Report(Options.FormulaFile);
        if (!Model && Sink())
            Say(ParseLogNote(Options.LogFile));
        if (!*log)
            return CannotOpen(FileFailure(Options.LogFile, 0));
        if (!Model) {
            Say(FormulaErrorsText);
            return ExitStatus::FormulaErrors;
        }
        return std::nullopt;
    }

    // As "&2. Load Initial State": one record gathers the values of every file.
    // After the last file, every value still missing is named.
    std::optional<int> LoadInitialValues(const std::string& name, bool last) {
        std::string failure;
        auto file = OpenForReading(name, failure);
        if (!file)
            return CannotOpen(failure);
        Model->PrepareRunState();
        if (!State) {
            State = std::make_unique<InitialState>();
            State->AttachModel(*Model);
        }
        errno = 0;
        const bool ok = ReadInitialValues(*State, *file, Sink());
        if (file->bad())
            return CannotOpen(FileFailure(name, 0));
        if (last && Sink() && !State->AllDefined())
            ReportMissingValues(*file);
        Report(name);
        if (!ok)
            Say(ValuesErrorText);
        if (State->AllDefined())
            Model->ResetToInitialState();
        else
            Say(ValuesMissingText);
        return std::nullopt;
    }

    // A --set line is one more values file holding just that line. After the last one, the
    // names still without a value are told against the settings, "--set:N" for the N-th.
    void ApplyValuesLine(const std::string& line, int32_t number, bool last) {
        if (!State) {
            Model->PrepareRunState();
            State = std::make_unique<InitialState>();
            State->AttachModel(*Model);
        }
        const bool ok = ApplySetting(*State, line);
        if (last && Sink() && !State->AllDefined()) {
            for (const MissingValue& missing : MissingValues(*State))
                Findings.Add(FindingKind::Error, {number, 0}, MissingValueText(missing));
            Report("--set");
        }
        if (!ok)
            Say(ValuesErrorText);
        if (!State->AllDefined())
            Say(ValuesMissingText);
    }

    // At the last line of the file, where the missing lines would go.
    void ReportMissingValues(std::istream& file) {
        file.clear();
        file.seekg(0);
        int32_t lines = 0;
        std::string line;
        while (std::getline(file, line))
            ++lines;
        for (const MissingValue& missing : MissingValues(*State))
            Findings.Add(FindingKind::Error, {lines > 0 ? lines : 1, 0}, MissingValueText(missing));
    }

    // As the graph parameters and colours dialogs: the plot window exists before the run.
    std::optional<int> PreparePlot() {
        if (!Options.Plot.PngFile)
            return std::nullopt;
        std::string refusal;
        Plot = BatchPlot::Make(Options.Plot, *Model, refusal);
        if (!Plot) {
            Say(refusal);
            return ExitStatus::PlotRefused;
        }
        return std::nullopt;
    }

    // The PNG file is created before the first engine call, as the CSV file is, and written
    // with the picture when the run is over.
    std::optional<int> CreatePlotFile() {
        if (!Plot || PngFile)
            return std::nullopt;
        std::string failure;
        PngFile = CreateForWriting(*Options.Plot.PngFile, failure);
        if (!PngFile)
            return CannotOpen(failure);
        return std::nullopt;
    }

    std::optional<int> SavePlot() {
        if (!Plot)
            return std::nullopt;
        if (auto stop = CreatePlotFile())
            return stop;
        errno = 0;
        if (!Plot->WritePng(*PngFile))
            return CannotOpen(FileFailure(*Options.Plot.PngFile, 0));
        return std::nullopt;
    }

    std::optional<int> LoadBounds(const std::string& name) {
        std::string failure;
        auto file = OpenForReading(name, failure);
        if (!file)
            return CannotOpen(failure);
        errno = 0;
        const BoundsReadResult result = ReadBounds(*State, *file, Sink());
        if (result.ReadFailed)
            return CannotOpen(FileFailure(name, 0));
        Report(name);
        if (result.Dropped > 0)
            Say(TooManyRestrictionsText);
        return std::nullopt;
    }

    // As "(Re)start &run": back to the initial state, the start checks, then the run.
    int RestartRun() {
        Model->ResetToInitialState();
        if (auto refusal = CheckRunStart(Model.get(), State->AllDefined())) {
            Say(refusal->Text);
            return ExitStatus::CannotStart;
        }
        std::unique_ptr<std::ostream> csvFile;
        std::optional<CsvWriter> csv;
        if (Options.CsvFile) {
            if (*Options.CsvFile == "-") {
                csv.emplace(Out);
            } else {
                std::string failure;
                csvFile = CreateCsvFile(*Options.CsvFile, failure);
                if (!csvFile)
                    return CannotOpen(failure);
                csv.emplace(*csvFile);
            }
            csv->WriteHeader(*Model);
            csv->WriteCurrentState(*Model);
        }
        if (auto stop = CreatePlotFile())
            return *stop;
        Signals.emplace();
        const RunLimits limits{Options.Calls, Options.Steps, Options.ContinueOnUndefined,
                               &StopSignals::StopRequested};
        RunModel(*Model, limits, csv ? &*csv : nullptr, Err, Plot.get());
        if (csv && !csv->Flush()) {
            const bool toOutput = *Options.CsvFile == "-";
            if (!toOutput)
                CutToWholeRows(*Options.CsvFile, csv->WholeRowBytes());
            return CannotOpen(FileFailure(
                toOutput ? std::string(StandardOutputName) : *Options.CsvFile, csv->WriteError()));
        }
        if (auto stop = SavePlot())
            return *stop;
        return ExitStatus::Done;
    }

    // What went to standard output must have arrived there.
    int Finish(int status) {
        if (status == ExitStatus::CannotOpen)
            return status;
        // Everything computed before the signal is written; the status tells of the signal.
        if (const int signal = StopSignals::Received(); Signals && signal != 0)
            status = ExitStatusOfSignal(signal);
        // A write that has failed already left its reason in errno.
        if (Out) {
            errno = 0;
            Out.flush();
        }
        if (!Out)
            return CannotOpen(FileFailure(std::string(StandardOutputName), 0));
        return status;
    }

    const BatchOptions& Options;
    std::ostream& Out;
    std::ostream& Err;
    std::unique_ptr<FormulaSystem> Model;
    std::unique_ptr<InitialState> State;
    Diagnostics Findings;
    std::unique_ptr<BatchPlot> Plot;
    std::optional<std::ofstream> PngFile;
    std::optional<StopSignals> Signals; // caught from the start of the run to the end
};

} // namespace

int16_t RunModel(FormulaSystem& model, const RunLimits& limits, CsvWriter* csv, std::ostream& err,
                 BatchPlot* plot) {
    int16_t status = RunStatusValue::None;
    RunController run(model, status);
    BatchHooks hooks(model, csv, plot, err, limits.ContinueOnUndefined);
    const int32_t startStep = model.StepCounter;
    for (int32_t calls = 1;; ++calls) {
        if (run.Tick(hooks))
            break;
        // A limit stands for pressing "Break", after the run's own tests; so do a failed write
        // and a signal.
        if (LimitReached(model, limits, calls, startStep) || (csv != nullptr && csv->Failed()) ||
            (limits.StopRequested != nullptr && limits.StopRequested())) {
            status = RunStatusValue::Paused;
            break;
        }
    }
    if (const auto message = run.ClosingMessage())
        err << message->Text << '\n';
    return status;
}

int RunBatch(const BatchOptions& options, std::ostream& out, std::ostream& err) {
    return BatchSession(options, out, err).Run();
}

} // namespace zorv
