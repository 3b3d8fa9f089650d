/*
 * Takes one command line from loading the model to the exit status, and gives the commands their
 * shared ways of writing results. The formulas are loaded first because the settings are checked
 * against the names in them; values and bounds follow, then the reset to the initial state, and
 * only then does a command run. A command receives a CommandContext that refers to the loaded
 * model, writes its rows through CsvOutput and hands pictures over as drawing functions. Failures
 * travel as exit statuses with a line on the error stream, while a refused allocation arrives as
 * an exception and is turned into a status here.
 */
#include "explore/ExploreSession.h"

#include "analysis/SweepChecks.h"
#include "analysis/WorkQueue.h"
#include "cli/CsvFile.h"
#include "cli/ModelLoader.h"
#include "cli/StandardStreams.h"
#include "cli/ToolFiles.h"
#include "explore/Commands.h"
#include "explore/Progress.h"
#include "files/WholeFile.h"

#include <algorithm>
#include <cerrno>
#include <new>
#include <string_view>

namespace zorv {

namespace {

constexpr std::string_view InitialStateUndefinedText = "Initial state is undefined";

// A --vary option's values against each other and the model; the refusal, or empty.
std::string CheckVary(const FormulaSystem& model, const VaryOption& vary, VaryPlan& plan,
                      ExploreCommand command) {
    // Looked up once for both branches: a continuation accepts only a constant, the other commands
    // accept whatever the lookup finds.
    const std::optional<ValueTarget> target = FindValueTarget(model, vary.Name);
    if (command == ExploreCommand::Continue || command == ExploreCommand::Continue2) {
        // A continuation varies a constant of the map, in double, and has no COUNT.
        if (!target || target->Is != ValueTarget::Kind::Constant)
            return "--vary: the model has no constant " + vary.Name;
        // Negated rather than written as FROM >= TO, so that a NaN on either side is refused as
        // well as equal values.
        if (!(vary.From < vary.To))
            return "--vary: FROM must be below TO in '" + vary.Text + "'";
        // Only the target and the two ends are filled in; Count keeps its default, so nothing on
        // the path of a continuation may rely on it.
        plan.Name = vary.Name;
        plan.Target = *target;
        plan.From = vary.From;
        plan.To = vary.To;
        return {};
    }
    if (!target)
        return "--vary: the model has no constant or variable " + vary.Name;
    // Must pass before the range is built below: COUNT is narrowed to size_t there, and this check
    // has then already held it against MostValues.
    const VaryFault fault = CheckVaryValues(vary.From, vary.To, vary.Count, MostValues);
    if (fault != VaryFault::None)
        return VaryRefusal(fault, vary.Text, vary.Count, MostValues);
    // Assigns only the VaryRange part of the plan, which leaves Name untouched; it is set on its
    // own afterwards.
    static_cast<VaryRange&>(plan) =
        VaryRange::Whole(*target, vary.From, vary.To, static_cast<std::size_t>(vary.Count));
    plan.Name = vary.Name;
    return {};
}

// An option that was not given passes. Equal bounds are refused, and so would a NaN be, since the
// comparison is negated.
std::string CheckRange(std::string_view option, const std::optional<RangeOption>& range) {
    if (range && !(range->Low < range->High))
        return std::string(option) + ": LOW must be below HIGH, not '" + range->Text + "'";
    return {};
}

// Holds one invocation from start to end. The options and streams are kept by reference, so they
// must outlive the object; RunExplore uses it as a temporary that lives until Run returns.
class ExploreRun {
public:
    ExploreRun(const ExploreOptions& options, std::ostream& out, std::ostream& err)
        : Options(options), Out(out), Err(err), Loader(err, !options.QuietDiagnostics) {}

    // Each loading or checking step gives an empty optional to go on, or the exit status that ends
    // the run at once. The order matters: CheckSettings needs the names from the formulas, and the
    // initial state can be judged only after the last values and bounds file.
    int Run() {
        Loader.SelectEngine(Options.Engine);
        if (auto stop = Loader.LoadFormulas(Options.FormulaFile, Options.LogFile))
            return *stop;
        Model = &Loader.Model();
        std::vector<VaryPlan> plans;
        if (auto stop = CheckSettings(plans))
            return *stop;
        if (auto stop = Loader.LoadValues(Options.ValuesFiles, Options.Settings))
            return *stop;
        for (const std::string& name : Options.BoundsFiles) {
            if (auto stop = Loader.LoadBounds(name))
                return *stop;
        }
        // Done after everything that was read, so the state tested below is the one the command
        // starts from. Refusing an undefined state here means that no output file has been created
        // yet.
        Model->PrepareRunState();
        Model->ResetToInitialState();
        if (!Loader.State().AllDefined()) {
            Say(InitialStateUndefinedText);
            return ExitStatus::CannotRun;
        }
        const unsigned threads = Options.Threads > 0 ? Options.Threads : WorkQueue::EveryCore();
        // Declared outside the try block because the handler still needs it: Holds, filled in by
        // the command before it allocates, names what did not fit. A thread count of 0 stands for
        // every core.
        CommandContext context{Options, *Model, Out, Err, threads, std::move(plans), {}};
        // What a command holds is made before its outputs are created; an allocation refused
        // later leaves the outputs as a failed write does.
        int status = ExitStatus::CannotOpen;
        try {
            status = RunCommand(context);
        } catch (const std::bad_alloc&) {
            status = context.NotEnoughMemory();
        }
        // What went to standard output must have arrived there.
        return StatusAfterOutput(status, Out, Err);
    }

private:
    void Say(std::string_view text) { Loader.Say(text); }
    int CannotOpen(const std::string& failure) { return Loader.CannotOpen(failure); }

    // The settings that need the model, before any value is read (as zorv-batch checks its
    // plot settings): the first refusal stops the tool.
    std::optional<int> CheckSettings(std::vector<VaryPlan>& plans) {
        // Keeps the outcome of the checks so far. The later ones run only while it is empty, so a
        // single line is reported and they can rely on the earlier ones having passed.
        std::string refusal;
        for (const VaryOption& vary : Options.Vary) {
            VaryPlan plan;
            refusal = CheckVary(*Model, vary, plan, Options.Command);
            if (!refusal.empty())
                break;
            // Compares what is varied, not the typed name. Both parts are needed, because a
            // constant and a start value can share the same index and still be different targets.
            for (const VaryPlan& earlier : plans) {
                if (earlier.Target.Is == plan.Target.Is &&
                    earlier.Target.Index == plan.Target.Index)
                    refusal = "--vary: " + plan.Name + " is varied twice";
            }
            if (!refusal.empty())
                break;
            // The order of the options is kept: commands take plans[0] as their first axis and
            // plans[1], where there is one, as the second.
            plans.push_back(plan);
        }
        if (refusal.empty() && Options.Command == ExploreCommand::Basins) {
            for (const VaryPlan& plan : plans) {
                if (plan.Target.Is != ValueTarget::Kind::StartValue)
                    refusal =
                        "basins: --vary " + plan.Name + " is no variable: basins vary start values";
            }
        }
        // RunOrbit looks these names up again and uses the result without testing it, so a name
        // that is no variable has to be stopped here.
        if (refusal.empty() && Options.PlotVar) {
            for (const std::string& name : PlottedNames(*Options.PlotVar)) {
                const std::optional<ValueTarget> target = FindValueTarget(*Model, name);
                if (refusal.empty() && (!target || target->Is != ValueTarget::Kind::StartValue))
                    refusal = "--plot: the model has no variable " + name;
            }
        }
        if (refusal.empty() && Options.PngPlot && Options.PlotVar) {
            const std::vector<std::string> names = PlottedNames(*Options.PlotVar);
            if (std::find(names.begin(), names.end(), *Options.PngPlot) == names.end())
                refusal = "--png-plot: " + *Options.PngPlot + " is not one of --plot";
        }
        if (refusal.empty() && Options.Carry && !plans.empty() &&
            plans[0].Target.Is == ValueTarget::Kind::StartValue)
            refusal = "--carry: " + plans[0].Name +
                      " is a start value, which the carried state replaces: vary a constant";
        // Pointers to the optional ranges, so that one loop can serve all five options; CheckRange
        // lets the absent ones through.
        for (const auto& [name, range] :
             {std::pair{"--y-range", &Options.YRange}, std::pair{"--x-range", &Options.XRange},
              std::pair{"--box", &Options.Box}, std::pair{"--start-box", &Options.StartBox},
              std::pair{"--color-range", &Options.ColorRange}}) {
            if (refusal.empty())
                refusal = CheckRange(name, *range);
        }
        // Comes after the --vary checks since it multiplies their counts, and before any values
        // are read, so an oversized request fails early.
        if (refusal.empty())
            refusal = CheckResultCount(plans);
        if (refusal.empty() && Options.Command == ExploreCommand::Cobweb && Model->VarCount != 1)
            refusal = "cobweb: the model has " + std::to_string(Model->VarCount) +
                      " variables, a cobweb needs one";
        if (refusal.empty())
            return std::nullopt;
        Say(refusal);
        return ExitStatus::SettingRefused;
    }

    // What a command keeps in memory stays within MostValues.
    std::string CheckResultCount(const std::vector<VaryPlan>& plans) const {
        // For example, 1000 values with 3 starts and both directions make 6000 runs; recording 100
        // steps of 2 variables makes 200 values for each of them.
        if (Options.Command == ExploreCommand::Orbit && !plans.empty()) {
            // Every run of every start, up and down, of every recorded variable.
            const uint64_t runs =
                Options.Starts.value_or(1) * (Options.Carry == OrbitCarry::Both ? 2 : 1);
            // Falls back to the same OrbitSettings default as RunOrbit does, so the size checked
            // is the size that is later kept.
            const uint64_t each = Options.Record.value_or(OrbitSettings{}.Record) *
                                  (Options.PlotVar ? PlottedNames(*Options.PlotVar).size() : 1);
            return ResultRefusal(SweepResult::Orbit, plans[0].Count * runs, each, MostValues);
        }
        // With a single --vary the grid is one point wide in the other direction, so COUNT by 1 is
        // checked.
        if (Options.Command == ExploreCommand::Basins && !plans.empty())
            return ResultRefusal(SweepResult::Basins, plans[0].Count,
                                 plans.size() > 1 ? plans[1].Count : 1, MostValues);
        if (Options.Command == ExploreCommand::Plane && plans.size() == 2)
            return ResultRefusal(SweepResult::Plane, plans[0].Count, plans[1].Count, MostValues);
        // Every exponent of the model, with --spectrum or not.
        if (Options.Command == ExploreCommand::Lyapunov && !plans.empty())
            return ResultRefusal(SweepResult::Lyapunov, plans[0].Count,
                                 static_cast<uint64_t>(Model->VarCount), MostValues);
        // Commands without a --vary, and those not named above, have no limit applied here.
        return {};
    }

    int RunCommand(CommandContext& context) {
        switch (Options.Command) {
        case ExploreCommand::Orbit:
            return RunOrbit(context);
        case ExploreCommand::Lyapunov:
            return RunLyapunov(context);
        case ExploreCommand::Plane:
            return RunPlane(context);
        case ExploreCommand::Fixed:
            return RunFixed(context);
        case ExploreCommand::Cobweb:
            return RunCobweb(context);
        case ExploreCommand::Continue:
            return RunContinue(context);
        case ExploreCommand::Continue2:
            return RunContinue2(context);
        case ExploreCommand::Basins:
            return RunBasins(context);
        }
        // A command without a case above would end quietly as done, so a new one needs its case in
        // this switch.
        return ExitStatus::Done;
    }

    const ExploreOptions& Options;
    std::ostream& Out;
    std::ostream& Err;
    ModelLoader Loader;
    // Points to the model that Loader gives, so it is usable only while Loader lives.
    // CheckSettings and everything after it dereference it without a test.
    FormulaSystem* Model = nullptr; // once the formulas are loaded
};

} // namespace

// On success exactly one of File and Output is set, and Stream points into it; Close tells the two
// kinds apart by that.
std::unique_ptr<CsvOutput> CsvOutput::Open(const std::string& name, std::ostream& out,
                                           std::string& failure) {
    if (name == "-") {
        // Uses new because the constructor is private, out of reach of make_unique. The stream
        // passed in is only a first value for Stream, replaced two lines below.
        std::unique_ptr<CsvOutput> csv(new CsvOutput(std::string(StandardOutputName), out));
        csv->Output = std::make_unique<StandardOutputCsv>(out);
        csv->Stream = &csv->Output->Stream();
        return csv;
    }
    auto file = CreateCsvFile(name, failure);
    if (!file)
        return nullptr;
    std::unique_ptr<CsvOutput> csv(new CsvOutput(name, out));
    csv->File = std::move(file);
    csv->Stream = csv->File.get();
    return csv;
}

// A failure is final: later calls return false without touching the stream, so no row can follow a
// gap.
bool CsvOutput::Write(const std::string& rows) {
    if (Failed)
        return false;
    // Cleared so that an error left by some earlier call is not taken for the cause of this
    // write's failure.
    errno = 0;
    Stream->write(rows.data(), static_cast<std::streamsize>(rows.size()));
    if (!*Stream) {
        Failed = true;
        WriteError = errno;
        return false;
    }
    // Counted only after success, which keeps it at the length of the rows known to be whole.
    // After writes of 100 and 200 bytes and a third that fails halfway, it stays 300, and Close
    // cuts back to that.
    WholeBytes += rows.size();
    return true;
}

bool CsvOutput::Close(std::string& failure) {
    errno = 0;
    if (!Failed)
        Stream->flush();
    if (!Failed && *Stream)
        return true;
    // After a failed write the errno of that write is reported, since the flush was skipped and
    // errno has just been cleared; otherwise it is the error of the flush.
    const int error = Failed ? WriteError : errno;
    if (File) {
        // The stream is closed before the file is cut by name, so that it cannot write anything
        // more after the cut.
        File.reset();
        CutToWholeRows(Name, WholeBytes);
    } else if (Output) {
        Output->CutToWholeRows(WholeBytes);
    }
    failure = FileFailure(Name, error);
    return false;
}

int CommandContext::CannotOpen(const std::string& failure) const {
    Err << failure << '\n';
    return ExitStatus::CannotOpen;
}

int CommandContext::NotEnoughMemory() const {
    Err << MemoryFailure(Holds) << '\n';
    return ExitStatus::CannotOpen;
}

int CommandContext::Refuse(const std::string& message) const {
    Err << message << '\n';
    return ExitStatus::SettingRefused;
}

// A null result has two meanings: no --csv was given (status Done), or the file could not be
// created (status CannotOpen). Callers must therefore test status and not the pointer.
std::unique_ptr<CsvOutput> CommandContext::OpenCsv(int& status) const {
    status = ExitStatus::Done;
    if (!Options.CsvFile)
        return nullptr;
    std::string failure;
    auto csv = CsvOutput::Open(*Options.CsvFile, Out, failure);
    if (!csv)
        status = CannotOpen(failure);
    return csv;
}

// A write failure replaces the status passed in, even Interrupted. The caller's pointer is null
// afterwards, so a second call would just return its status.
int CommandContext::CloseCsv(std::unique_ptr<CsvOutput>& csv, int status) const {
    if (!csv)
        return status;
    std::string failure;
    const bool written = csv->Close(failure);
    csv.reset();
    return written ? status : CannotOpen(failure);
}

// A picture is written only when the work behind it was not stopped, drawing included, and
// then whole or not at all.
int CommandContext::SavePng(const std::string& png) const {
    if (!Options.PngFile)
        return ExitStatus::Done;
    return SavePngAs(*Options.PngFile, [&] { return png; });
}

int CommandContext::SavePng(const std::function<std::string()>& draw) const {
    if (!Options.PngFile)
        return ExitStatus::Done;
    return SavePngAs(*Options.PngFile, draw);
}

int CommandContext::SavePngAs(const std::string& name,
                              const std::function<std::string()>& draw) const {
    std::string png;
    // Drawing happens inside this try so that a refused allocation is reported with the picture's
    // size; left to Run, it would be reported with what the command holds.
    try {
        png = draw();
    } catch (const std::bad_alloc&) {
        Err << MemoryFailure("a picture of " + std::to_string(Options.Width) + "x" +
                             std::to_string(Options.Height) + " pixels")
            << '\n';
        return ExitStatus::CannotOpen;
    }
    // Tested after drawing and before the file is touched, so an interrupt that comes during
    // drawing leaves no new picture behind.
    if (InterruptRequested.load())
        return ExitStatus::Interrupted;
    errno = 0;
    if (png.empty() || !WriteFileWhole(name, png))
        return CannotOpen(FileFailure(name, 0));
    return ExitStatus::Done;
}

int CommandContext::SavePictures(
    const std::string& xName, const std::string& yName,
    const std::function<std::string(const PictureStyle&)>& draw) const {
    if (!Options.Pictures())
        return ExitStatus::Done;
    std::string svg;
    PictureStyle style;
    style.Axes = Options.Axes;
    style.XName = xName;
    style.YName = yName;
    if (Options.ColorMapName)
        style.Map = ColorMapNamed(*Options.ColorMapName);
    if (Options.ColorRange)
        style.ColorRange = std::pair{Options.ColorRange->Low, Options.ColorRange->High};
    // The drawing function fills this local string through the pointer, so it must do so before it
    // returns and must not keep the pointer. Without --svg the pointer keeps its default.
    if (Options.SvgFile)
        style.Svg = &svg;
    std::string png;
    try {
        png = draw(style);
    } catch (const std::bad_alloc&) {
        Err << MemoryFailure("a picture of " + std::to_string(Options.Width) + "x" +
                             std::to_string(Options.Height) + " pixels")
            << '\n';
        return ExitStatus::CannotOpen;
    }
    // Gives Done when no --png was asked for, so the SVG can still be written alone. With both,
    // the PNG goes first, and a failure there means that no SVG is written.
    const int status = SavePng(png);
    if (status != ExitStatus::Done || !Options.SvgFile)
        return status;
    if (InterruptRequested.load())
        return ExitStatus::Interrupted;
    errno = 0;
    // The PNG bytes are tested even when only --svg was given, so draw has to return a picture in
    // that case too.
    if (png.empty() || svg.empty() || !WriteFileWhole(*Options.SvgFile, svg))
        return CannotOpen(FileFailure(*Options.SvgFile, 0));
    return ExitStatus::Done;
}

int RunExplore(const ExploreOptions& options, std::ostream& out, std::ostream& err) {
    return ExploreRun(options, out, err).Run();
}

} // namespace zorv
