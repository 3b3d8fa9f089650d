#include "batch/BatchRun.h"

#include "batch/BatchPlot.h"
#include "cli/CsvFile.h"
#include "cli/CycleLines.h"
#include "cli/ModelLoader.h"
#include "cli/StandardStreams.h"
#include "cli/StopSignals.h"
#include "cli/ToolFiles.h"
#include "files/WholeFile.h"
#include "model/ModelPrinter.h"
#include "model/RunController.h"
#include "model/ValueLines.h"

#include <algorithm>
#include <cerrno>
#include <memory>
#include <new>
#include <string_view>

namespace zorv {

namespace {

// The run as zorv-batch sees it: rows to the CSV and points to the plot after every engine
// call, the question printed and answered from the command line.
class BatchHooks : public RunHooks {
public:
    BatchHooks(const FormulaSystem& model, CsvWriter* csv, BatchPlot* plot, std::ostream& err,
               bool answer, CycleWatch* cycles)
        : Model(model), Csv(csv), Plot(plot), Err(err), Answer(answer), Cycles(cycles) {}

    void AfterStep() override {
        if (Cycles != nullptr)
            Cycles->ObserveCall(Model);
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
    CycleWatch* Cycles;
};

bool LimitReached(const FormulaSystem& model, const RunLimits& limits, int32_t calls,
                  int32_t startStep) {
    // The count starts at 1 and is tested after the call, so with Calls = 100 the 100th call is
    // the last.
    if (calls >= limits.Calls)
        return true;
    // An engine call can advance several steps, so the run may stop past the limit: from step 10
    // with Steps = 50, a call that ends on step 63 stops it. Steps must not be negative, since the
    // cast would turn -1 into 4294967295.
    return limits.Steps && FormulaSystem::StepsBetween(startStep, model.StepCounter) >=
                               static_cast<uint32_t>(*limits.Steps);
}

// The engine calls a run may make before LimitReached can hold, at least one: every call makes
// at most StepBufferCount steps.
int32_t CallsBeforeLimit(const FormulaSystem& model, const RunLimits& limits, int32_t calls,
                         int32_t startStep) {
    int64_t left = int64_t{limits.Calls} - calls;
    if (limits.Steps) {
        const int64_t steps =
            int64_t{*limits.Steps} - FormulaSystem::StepsBetween(startStep, model.StepCounter);
        left = std::min(left, (steps + StepBufferCount - 1) / StepBufferCount);
    }
    return static_cast<int32_t>(std::max<int64_t>(left, 1));
}

// One zorv-batch invocation. Each loading step gives nothing to go on, or the exit status
// to stop with.
class BatchSession {
public:
    BatchSession(const BatchOptions& options, std::ostream& out, std::ostream& err)
        : Options(options), Out(out), Err(err), Loader(err, !options.QuietDiagnostics) {}

    int Run() {
        Loader.SelectEngine(Options.Engine);
        if (auto stop = Loader.LoadFormulas(Options.FormulaFile, Options.LogFile))
            return *stop;
        Model = &Loader.Model();
        if (Options.PrintModel)
            PrintModel(*Model, Out);
        if (auto stop = PreparePlot())
            return *stop;
        int status = ExitStatus::Done;
        if (!Options.ValuesFiles.empty() || !Options.Settings.empty()) {
            if (auto stop = Loader.LoadValues(Options.ValuesFiles, Options.Settings))
                return *stop;
            for (const std::string& name : Options.BoundsFiles) {
                if (auto stop = Loader.LoadBounds(name))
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
    void Say(std::string_view text) { Loader.Say(text); }
    int CannotOpen(const std::string& failure) { return Loader.CannotOpen(failure); }

    // As the graph parameters and colours dialogs: the plot window exists before the run.
    std::optional<int> PreparePlot() {
        if (!Options.Plot.PngFile)
            return std::nullopt;
        std::string refusal;
        Plot = BatchPlot::Make(Options.Plot, *Model, refusal);
        if (!Plot) {
            Say(refusal);
            return ExitStatus::SettingRefused;
        }
        return std::nullopt;
    }

    // The PNG file is opened before the first engine call, as the CSV file is, so that a
    // folder that refuses it stops the tool before the run; it is written whole with the
    // picture when the run is over.
    std::optional<int> CreatePlotFile() {
        if (!Plot || PngFile)
            return std::nullopt;
        PngFile = std::make_unique<WholeFile>();
        errno = 0;
        if (!PngFile->Open(*Options.Plot.PngFile)) {
            PngFile.reset();
            return CannotOpen(FileFailure(*Options.Plot.PngFile, 0));
        }
        return std::nullopt;
    }

    std::optional<int> SavePlot() {
        if (!Plot)
            return std::nullopt;
        if (auto stop = CreatePlotFile())
            return stop;
        errno = 0;
        try {
            const bool written = Plot->WritePng(PngFile->Stream()) && PngFile->Commit();
            PngFile->Discard();
            if (!written)
                return CannotOpen(FileFailure(*Options.Plot.PngFile, 0));
        } catch (const std::bad_alloc&) {
            PngFile->Discard();
            return CannotOpen(MemoryFailure("a picture of " + std::to_string(Options.Plot.Width) +
                                            "x" + std::to_string(Options.Plot.Height) + " pixels"));
        }
        return std::nullopt;
    }

    // As "(Re)start &run": back to the initial state, the start checks, then the run.
    int RestartRun() {
        Model->ResetToInitialState();
        if (auto refusal = CheckRunStart(Model, Loader.State().AllDefined())) {
            Say(refusal->Text);
            return ExitStatus::CannotRun;
        }
        std::unique_ptr<std::ostream> csvFile;
        std::optional<StandardOutputCsv> csvOutput;
        std::optional<CsvWriter> csv;
        if (Options.CsvFile) {
            if (*Options.CsvFile == "-") {
                csvOutput.emplace(Out);
                csv.emplace(csvOutput->Stream());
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
                               &StopSignals::StopRequested, StopSignals::Flag()};
        // The orbit a CSV records is watched for a rounding cycle.
        std::unique_ptr<FormulaSystem> start;
        std::optional<CycleWatch> cycles;
        if (csv) {
            start = Model->Copy();
            cycles.emplace(*Model);
        }
        const int32_t startStep = Model->StepCounter;
        const int16_t runStatus = RunModel(*Model, limits, csv ? &*csv : nullptr, Err, Plot.get(),
                                           cycles ? &*cycles : nullptr);
        if (cycles && cycles->Period()) {
            CycleLocator locator(*start);
            const uint64_t made = FormulaSystem::StepsBetween(startStep, Model->StepCounter);
            if (const auto cycle = CycleOfRun(*cycles, locator, *start, made))
                Err << CycleWarningLine(*cycle, Model->Real) << '\n';
        }
        // A signal that comes once the run has ended by itself stops nothing.
        PausedBySignal = runStatus == RunStatusValue::Paused && StopSignals::Received() != 0;
        if (csv && !csv->Flush()) {
            const bool toOutput = *Options.CsvFile == "-";
            if (toOutput)
                csvOutput->CutToWholeRows(csv->WholeRowBytes());
            else
                CutToWholeRows(*Options.CsvFile, csv->WholeRowBytes());
            const int status = CannotOpen(FileFailure(
                toOutput ? std::string(StandardOutputName) : *Options.CsvFile, csv->WriteError()));
            // The picture file made before the run gets what was drawn, not nothing.
            SavePlot();
            return status;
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
        if (PausedBySignal)
            status = ExitStatusOfSignal(StopSignals::Received());
        return StatusAfterOutput(status, Out, Err);
    }

    const BatchOptions& Options;
    std::ostream& Out;
    std::ostream& Err;
    ModelLoader Loader;
    FormulaSystem* Model = nullptr; // once the formulas are loaded
    std::unique_ptr<BatchPlot> Plot;
    std::unique_ptr<WholeFile> PngFile; // written whole when the run is over
    std::optional<StopSignals> Signals; // caught from the start of the run to the end
    bool PausedBySignal = false;
};

} // namespace

int16_t RunModel(FormulaSystem& model, const RunLimits& limits, CsvWriter* csv, std::ostream& err,
                 BatchPlot* plot, CycleWatch* cycles) {
    int16_t status = RunStatusValue::None;
    RunController run(model, status);
    BatchHooks hooks(model, csv, plot, err, limits.ContinueOnUndefined, cycles);
    const int32_t startStep = model.StepCounter;
    // Where nothing is written or drawn after each call and a stop request can be seen
    // between calls, the calls go back to back up to the next limit.
    const bool backToBack = csv == nullptr && plot == nullptr && cycles == nullptr &&
                            (limits.StopRequested == nullptr || limits.StopFlag != nullptr);
    for (int32_t calls = 0;;) {
        const int32_t ticks = backToBack ? CallsBeforeLimit(model, limits, calls, startStep) : 1;
        int32_t made = 0;
        if (run.Ticks(hooks, ticks, made, limits.StopFlag))
            break;
        calls += made;
        // A limit stands for pressing "Break", after the run's own tests; so do a failed write
        // and a signal.
        if (LimitReached(model, limits, calls, startStep) || (csv != nullptr && csv->Failed()) ||
            (limits.StopRequested != nullptr && limits.StopRequested()) ||
            StopAsked(limits.StopFlag)) {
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
