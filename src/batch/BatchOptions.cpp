/*
 * Turns the words of the command line into a CommandLine by way of a table with one rule per
 * option. ParseCommandLine walks the words, ReadOption finds the rule and its value, and the
 * rule's function stores the value or returns what is wrong; an empty text means success
 * throughout. An error or --help ends the reading; otherwise the formula file and then the plot
 * options as a whole are checked. Axis names, ranges and colours stay texts here, because checking
 * them is left to the plot. OutputOverwritesInput works on the finished options.
 */
#include "batch/BatchOptions.h"

#include "cli/OutputSafety.h"

#include "batch/BatchPlot.h"
#include "cli/OptionWords.h"
#include "model/EngineSelection.h"

#include <array>
#include <utility>

namespace zorv {

// The names and defaults are repeated here by hand: a new option needs a line here and a rule in
// OptionRules, and a changed default must be changed in both places.
const std::string_view UsageText =
    "Usage: zorv-batch [OPTIONS] FORMULAS\n"
    "Reads a formula file and, with --values, runs the model without windows.\n"
    "\n"
    "  --values FILE          an initial values file; may be repeated, read in order\n"
    "  --bounds FILE          a bounds file; may be repeated, read in order\n"
    "  --log FILE             the parse log (default parse.log)\n"
    "  --print-model          print the model after a successful formula load\n"
    "  --calls N              make at most N engine calls (default 100, or N of --steps N)\n"
    "  --steps N              stop once the step has advanced N or more steps\n"
    "  --on-undefined yes|no  the answer when a variable becomes undefined (default yes)\n"
    "  --csv FILE             write the trajectory as CSV ('-' for standard output)\n"
    "  --values-window        print the lines of the values window at the end\n"
    "  --png FILE             draw the run as a plot window does and save it as PNG;\n"
    "                         needs --plot, --x-range and --y-range\n"
    "  --plot X,Y             the horizontal and vertical variable (t or n: the step)\n"
    "  --x-range FROM:TO      the horizontal range\n"
    "  --y-range FROM:TO      the vertical range\n"
    "  --size WxH             the plot window's client size in pixels (default 400x300)\n"
    "  --colors COUNT,INTERVAL  the trajectory colours and the steps per colour (default 1,0)\n"
    "  --engine NAME          the engine: reference, compiled or jit (default: the fastest)\n"
    "  --precision P          the arithmetic: single or double (default: single)\n"
    "  --set NAME=VALUE       one more initial values line, after the files; may be repeated\n"
    "  --points               with --png: one pixel per state in its colour instead of lines\n"
    "  --skip N               with --png: draw nothing for the first N steps of the run\n"
    "  --axes                 with --png: round ticks and the variables' names around the\n"
    "                         plot window's picture\n"
    "  --quiet-diagnostics    no FILE:LINE: diagnostics before the messages\n"
    "  --help                 print this text\n"
    "\n"
    "An option's value follows as the next word or after '=' (--calls=5).\n"
    "Exit status: 0 done, 1 errors in the formula file, 2 the run cannot start,\n"
    "64 bad command line, 65 the plot or colour settings were refused,\n"
    "66 a file cannot be opened, created, read or written, or not enough memory,\n"
    "129, 130, 143 the run was paused by SIGHUP, SIGINT, SIGTERM.\n";

std::string UsageWithEngine() {
    return std::string(UsageText) +
           "Engine without --engine: " + std::string(EngineKindName(FastestEngine())) + "\n";
}

namespace {

// What an option does with its value; the text of what is wrong, or empty.
using ApplyOption = std::string (*)(BatchOptions& options, std::string_view value);

// One row of the option table. TakesValue decides whether a value is read for the option; without
// one, Apply gets an empty view and ignores it.
struct OptionRule {
    std::string_view Name;
    bool TakesValue;
    ApplyOption Apply;
};

// The target is written only when the number is accepted, so a refused value such as 0 leaves the
// default in place.
std::string WholeNumberAtLeastOne(std::string_view name, std::string_view value, int32_t& target) {
    int32_t number = 0;
    if (!ReadWhole(value, number) || number < 1)
        return "option " + std::string(name) + " needs a whole number of at least 1, not '" +
               std::string(value) + "'";
    target = number;
    return {};
}

// value split at the first separator into two texts; nothing without the separator.
std::optional<TextPair> SplitPair(std::string_view value, char separator) {
    // Only the first separator counts: "1:2:3" split at ':' gives "1" and "2:3", and ":5" gives an
    // empty first text and "5".
    const std::size_t at = value.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return TextPair{std::string(value.substr(0, at)), std::string(value.substr(at + 1))};
}

// The pair is kept as texts: the model checks them once it is loaded.
std::string PlotPair(std::string_view name, std::string_view value, char separator,
                     std::string_view form, std::optional<TextPair>& target) {
    // A repeated option replaces the earlier pair. An empty half passes here, since only the
    // separator is required.
    target = SplitPair(value, separator);
    return target ? std::string() : WrongForm(name, form, value);
}

// Stricter than the other pairs: "X," splits into "X" and an empty text and is refused, as an axis
// needs a name. Reading through o.Plot.Axes is allowed because an empty error means that PlotPair
// has set it.
std::string PlotAxes(BatchOptions& o, std::string_view value) {
    std::string error = PlotPair("--plot", value, ',', "X,Y", o.Plot.Axes);
    if (error.empty() && (o.Plot.Axes->First.empty() || o.Plot.Axes->Second.empty()))
        error = WrongForm("--plot", "X,Y", value);
    return error;
}

// SizeGiven records that the option was typed, which the width and height alone cannot tell when
// they equal the defaults. CheckPlotOptions needs it to refuse --size without --png.
std::string PlotSize(BatchOptions& o, std::string_view value) {
    std::string error = ReadPictureSize(value, o.Plot.Width, o.Plot.Height);
    if (error.empty())
        o.Plot.SizeGiven = true;
    return error;
}

// Unlike the counts of --calls and --steps, 0 is allowed. "--skip 0" still sets SkipGiven, so it
// needs --png like any other skip.
std::string PlotSkip(BatchOptions& o, std::string_view value) {
    int64_t number = 0;
    if (!ReadWhole(value, number) || number < 0)
        return "option --skip needs a whole number of at least 0, not '" + std::string(value) + "'";
    o.Plot.Skip = number;
    o.Plot.SkipGiven = true;
    return {};
}

// --png needs its plot, and the plot's options need --png.
std::string CheckPlotOptions(const PlotRequest& plot) {
    if (plot.PngFile) {
        if (!plot.Axes || !plot.XRange || !plot.YRange)
            return "option --png needs --plot, --x-range and --y-range";
        return {};
    }
    // The order of this list, not that of the command line, decides which option is named:
    // "--points --plot X,Y" without --png complains about --plot.
    const std::pair<bool, const char*> others[] = {{plot.Axes.has_value(), "--plot"},
                                                   {plot.XRange.has_value(), "--x-range"},
                                                   {plot.YRange.has_value(), "--y-range"},
                                                   {plot.SizeGiven, "--size"},
                                                   {plot.Colors.has_value(), "--colors"},
                                                   {plot.Points, "--points"},
                                                   {plot.SkipGiven, "--skip"},
                                                   {plot.AxesAround, "--axes"}};
    for (const auto& [given, name] : others)
        if (given)
            return "option " + std::string(name) + " needs --png";
    return {};
}

// The array's length is written out: a row too many does not compile, but a length too large
// leaves empty rows at the end whose Apply is null. Change the number along with the rows.
const std::array<OptionRule, 23> OptionRules = {{
    {"--values", true,
     [](BatchOptions& o, std::string_view v) {
         o.ValuesFiles.emplace_back(v);
         return std::string();
     }},
    {"--bounds", true,
     [](BatchOptions& o, std::string_view v) {
         o.BoundsFiles.emplace_back(v);
         return std::string();
     }},
    {"--log", true,
     [](BatchOptions& o, std::string_view v) {
         o.LogFile = v;
         return std::string();
     }},
    {"--print-model", false,
     [](BatchOptions& o, std::string_view) {
         o.PrintModel = true;
         return std::string();
     }},
    {"--calls", true,
     [](BatchOptions& o, std::string_view v) {
         // Marks the limit as chosen, so that ParseCommandLine does not replace it with the number
         // of --steps.
         o.CallsGiven = true;
         return WholeNumberAtLeastOne("--calls", v, o.Calls);
     }},
    {"--steps", true,
     [](BatchOptions& o, std::string_view v) {
         int32_t steps = 0;
         // Read into a local first, because Steps is an optional that must stay empty unless the
         // number is good.
         std::string error = WholeNumberAtLeastOne("--steps", v, steps);
         if (error.empty())
             o.Steps = steps;
         return error;
     }},
    {"--on-undefined", true,
     [](BatchOptions& o, std::string_view v) {
         if (v != "yes" && v != "no")
             return WrongForm("--on-undefined", "yes or no", v);
         o.ContinueOnUndefined = v == "yes";
         return std::string();
     }},
    {"--csv", true,
     [](BatchOptions& o, std::string_view v) {
         // "-" is stored like any file name; Outputs tells it apart later.
         o.CsvFile = std::string(v);
         return std::string();
     }},
    {"--values-window", false,
     [](BatchOptions& o, std::string_view) {
         o.ValuesWindow = true;
         return std::string();
     }},
    {"--png", true,
     [](BatchOptions& o, std::string_view v) { return ReadPngFile(v, o.Plot.PngFile); }},
    {"--plot", true, PlotAxes},
    {"--x-range", true,
     [](BatchOptions& o, std::string_view v) {
         return PlotPair("--x-range", v, ':', "FROM:TO", o.Plot.XRange);
     }},
    {"--y-range", true,
     [](BatchOptions& o, std::string_view v) {
         return PlotPair("--y-range", v, ':', "FROM:TO", o.Plot.YRange);
     }},
    {"--size", true, PlotSize},
    {"--colors", true,
     [](BatchOptions& o, std::string_view v) {
         return PlotPair("--colors", v, ',', "COUNT,INTERVAL", o.Plot.Colors);
     }},
    {"--engine", true,
     [](BatchOptions& o, std::string_view v) { return ReadEngine(v, o.Engine.Kind); }},
    {"--precision", true,
     [](BatchOptions& o, std::string_view v) { return ReadPrecision(v, o.Engine.Real); }},
    {"--set", true,
     [](BatchOptions& o, std::string_view v) {
         o.Settings.emplace_back(v);
         return std::string();
     }},
    {"--points", false,
     [](BatchOptions& o, std::string_view) {
         o.Plot.Points = true;
         return std::string();
     }},
    {"--skip", true, PlotSkip},
    {"--axes", false,
     [](BatchOptions& o, std::string_view) {
         o.Plot.AxesAround = true;
         return std::string();
     }},
    {"--quiet-diagnostics", false,
     [](BatchOptions& o, std::string_view) {
         o.QuietDiagnostics = true;
         return std::string();
     }},
    {"--help", false, [](BatchOptions&, std::string_view) { return std::string(); }},
}};

// The option at words[i], with its value after "=" or as the next word (then i moves on to
// it); what is wrong with it, or empty.
std::string ReadOption(std::span<const std::string_view> words, std::size_t& i, CommandLine& line) {
    // The name is taken without a value joined by "=", so "--calls=5" and "--calls 5" find the
    // same rule.
    const std::string_view name = OptionName(words[i]);
    const OptionRule* rule = FindOptionRule(OptionRules, name);
    if (rule == nullptr)
        return "unknown option " + std::string(name);
    std::string_view value;
    std::string error = ReadOptionValue(words, i, rule->TakesValue, value);
    if (!error.empty())
        return error;
    // Handled here because the rules see only BatchOptions, while Help belongs to the CommandLine.
    // The row in the table is still needed, or the name would be refused as unknown above.
    if (name == "--help") {
        line.Help = true;
        return {};
    }
    return rule->Apply(line.Options, value);
}

} // namespace

// Options and the formula file may come in any order; "--" ends the options, and "-" alone
// is a file name.
CommandLine ParseCommandLine(std::span<const std::string_view> words) {
    CommandLine line;
    std::vector<std::string_view> files;
    // The callback gets the index by reference, so that ReadOption can step over a value taken
    // from the next word. It returns false on an error and on --help.
    const bool read = ReadOptionWords(words, files, [&](std::size_t& i) {
        line.Error = ReadOption(words, i, line);
        return line.Error.empty() && !line.Help;
    });
    // Leaving here skips the checks below, so --help works without a formula file, and the first
    // error is not replaced by a later one.
    if (!read)
        return line;
    // The plot options are checked only after all words are read, since --png may come before or
    // after the options that depend on it. A wrong number of files is reported first.
    line.Error = OneFormulaFile(files, line.Options.FormulaFile);
    if (line.Error.empty())
        line.Error = CheckPlotOptions(line.Options.Plot);
    // Each engine call makes at least one step, so N calls always reach N steps.
    if (line.Options.Steps && !line.Options.CallsGiven)
        line.Options.Calls = *line.Options.Steps;
    return line;
}

namespace {

// The files a run may write, each with the option to name in a message. The log is listed even
// under its default name, so an input called the same is caught too. "-" is left out because it
// means standard output, not a file of that name.
std::vector<NamedFile> Outputs(const BatchOptions& options) {
    std::vector<NamedFile> outputs{ParseLogOutput(options.LogFile)};
    if (options.CsvFile && *options.CsvFile != "-")
        outputs.push_back({"--csv", *options.CsvFile});
    if (options.Plot.PngFile)
        outputs.push_back({"--png", *options.Plot.PngFile});
    return outputs;
}

} // namespace

std::optional<std::string> OutputOverwritesInput(const BatchOptions& options) {
    const std::vector<NamedFile> inputs =
        ModelInputs(options.FormulaFile, options.ValuesFiles, options.BoundsFiles);
    // The named outputs are compared first. Standard output has no name to compare and gets its
    // own check, which does not depend on --csv, as other text can go there too.
    if (auto clash = OutputOverwritesInput(inputs, Outputs(options)))
        return clash;
    return StandardOutputOverwritesInput(inputs);
}

} // namespace zorv
