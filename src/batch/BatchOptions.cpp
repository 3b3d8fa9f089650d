#include "batch/BatchOptions.h"

#include "batch/BatchPlot.h"
#include "model/EngineChoice.h"

#include <array>
#include <charconv>
#include <utility>

namespace zorv {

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
    "  --set NAME=VALUE       one more initial values line, after the files; may be repeated\n"
    "  --points               with --png: one pixel per state in its colour instead of lines\n"
    "  --skip N               with --png: draw nothing for the first N steps of the run\n"
    "  --quiet-diagnostics    no FILE:LINE: diagnostics before the messages\n"
    "  --help                 print this text\n"
    "\n"
    "An option's value follows as the next word or after '=' (--calls=5).\n"
    "Exit status: 0 done, 1 errors in the formula file, 2 the run cannot start,\n"
    "64 bad command line, 65 the plot or colour settings were refused,\n"
    "66 a file cannot be opened, created, read or written,\n"
    "129, 130, 143 the run was paused by SIGHUP, SIGINT, SIGTERM.\n";

std::string UsageWithEngine() {
    return std::string(UsageText) +
           "Engine without --engine: " + std::string(EngineKindName(FastestEngine())) + "\n";
}

namespace {

// What an option does with its value; the text of what is wrong, or empty.
using ApplyOption = std::string (*)(BatchOptions& options, std::string_view value);

struct OptionRule {
    std::string_view Name;
    bool TakesValue;
    ApplyOption Apply;
};

std::string WholeNumberAtLeastOne(std::string_view name, std::string_view value, int32_t& target) {
    int32_t number = 0;
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(value.data(), last, number);
    if (error != std::errc() || end != last || number < 1)
        return "option " + std::string(name) + " needs a whole number of at least 1, not '" +
               std::string(value) + "'";
    target = number;
    return {};
}

// value split at the first separator into two texts; nothing without the separator.
std::optional<TextPair> SplitPair(std::string_view value, char separator) {
    const std::size_t at = value.find(separator);
    if (at == std::string_view::npos)
        return std::nullopt;
    return TextPair{std::string(value.substr(0, at)), std::string(value.substr(at + 1))};
}

// The pair is kept as texts: the model checks them once it is loaded.
std::string PlotPair(std::string_view name, std::string_view value, char separator,
                     std::string_view form, std::optional<TextPair>& target) {
    target = SplitPair(value, separator);
    if (!target)
        return "option " + std::string(name) + " takes " + std::string(form) + ", not '" +
               std::string(value) + "'";
    return {};
}

std::string PlotAxes(BatchOptions& o, std::string_view value) {
    std::string error = PlotPair("--plot", value, ',', "X,Y", o.Plot.Axes);
    if (error.empty() && (o.Plot.Axes->First.empty() || o.Plot.Axes->Second.empty()))
        error = "option --plot takes X,Y, not '" + std::string(value) + "'";
    return error;
}

std::string PlotSize(BatchOptions& o, std::string_view value) {
    const std::string error = "option --size takes WIDTHxHEIGHT, each from 1 to " +
                              std::to_string(MaxPlotSide) + ", not '" + std::string(value) + "'";
    const std::optional<TextPair> sides = SplitPair(value, 'x');
    if (!sides)
        return error;
    int32_t size[2] = {0, 0};
    const std::string* texts[2] = {&sides->First, &sides->Second};
    for (int k = 0; k < 2; ++k) {
        const char* first = texts[k]->data();
        const char* last = first + texts[k]->size();
        const auto [end, failure] = std::from_chars(first, last, size[k]);
        if (failure != std::errc() || end != last || size[k] < 1 || size[k] > MaxPlotSide)
            return error;
    }
    o.Plot.Width = size[0];
    o.Plot.Height = size[1];
    o.Plot.SizeGiven = true;
    return {};
}

std::string PngFile(BatchOptions& o, std::string_view value) {
    if (!PlotPicturesAvailable())
        return "option --png is not available in this build";
    o.Plot.PngFile = std::string(value);
    return {};
}

std::string PlotSkip(BatchOptions& o, std::string_view value) {
    int64_t number = 0;
    const char* last = value.data() + value.size();
    const auto [end, error] = std::from_chars(value.data(), last, number);
    if (error != std::errc() || end != last || number < 0)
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
    const std::pair<bool, const char*> others[] = {{plot.Axes.has_value(), "--plot"},
                                                   {plot.XRange.has_value(), "--x-range"},
                                                   {plot.YRange.has_value(), "--y-range"},
                                                   {plot.SizeGiven, "--size"},
                                                   {plot.Colors.has_value(), "--colors"},
                                                   {plot.Points, "--points"},
                                                   {plot.SkipGiven, "--skip"}};
    for (const auto& [given, name] : others)
        if (given)
            return "option " + std::string(name) + " needs --png";
    return {};
}

std::string EngineChoice(BatchOptions& o, std::string_view value) {
    o.Engine = ParseEngineKind(value);
    if (!o.Engine)
        return "option --engine takes reference, compiled or jit, not '" + std::string(value) + "'";
    return {};
}

const std::array<OptionRule, 21> OptionRules = {{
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
         o.CallsGiven = true;
         return WholeNumberAtLeastOne("--calls", v, o.Calls);
     }},
    {"--steps", true,
     [](BatchOptions& o, std::string_view v) {
         int32_t steps = 0;
         std::string error = WholeNumberAtLeastOne("--steps", v, steps);
         if (error.empty())
             o.Steps = steps;
         return error;
     }},
    {"--on-undefined", true,
     [](BatchOptions& o, std::string_view v) {
         if (v != "yes" && v != "no")
             return "option --on-undefined takes yes or no, not '" + std::string(v) + "'";
         o.ContinueOnUndefined = v == "yes";
         return std::string();
     }},
    {"--csv", true,
     [](BatchOptions& o, std::string_view v) {
         o.CsvFile = std::string(v);
         return std::string();
     }},
    {"--values-window", false,
     [](BatchOptions& o, std::string_view) {
         o.ValuesWindow = true;
         return std::string();
     }},
    {"--png", true, PngFile},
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
    {"--engine", true, EngineChoice},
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
    {"--quiet-diagnostics", false,
     [](BatchOptions& o, std::string_view) {
         o.QuietDiagnostics = true;
         return std::string();
     }},
    {"--help", false, [](BatchOptions&, std::string_view) { return std::string(); }},
}};

const OptionRule* FindRule(std::string_view name) {
    for (const OptionRule& rule : OptionRules) {
        if (rule.Name == name)
            return &rule;
    }
    return nullptr;
}

bool IsOption(std::string_view word) {
    return word.size() > 1 && word[0] == '-';
}

// The option at words[i], with its value after "=" or as the next word (then i moves on to
// it); what is wrong with it, or empty.
std::string ReadOption(std::span<const std::string_view> words, std::size_t& i, CommandLine& line) {
    const std::string_view word = words[i];
    const std::size_t equals = word.find('=');
    const std::string name(word.substr(0, equals));
    const OptionRule* rule = FindRule(name);
    if (rule == nullptr)
        return "unknown option " + name;
    std::string_view value;
    if (equals != std::string_view::npos) {
        if (!rule->TakesValue)
            return "option " + name + " takes no value";
        value = word.substr(equals + 1);
    } else if (rule->TakesValue && i + 1 < words.size()) {
        value = words[++i];
    }
    if (rule->TakesValue && value.empty())
        return "option " + name + " needs a value";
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
    bool optionsEnd = false;
    for (std::size_t i = 0; i < words.size(); ++i) {
        if (optionsEnd || !IsOption(words[i])) {
            files.push_back(words[i]);
        } else if (words[i] == "--") {
            optionsEnd = true;
        } else {
            line.Error = ReadOption(words, i, line);
            if (!line.Error.empty() || line.Help)
                return line;
        }
    }
    if (files.empty())
        line.Error = "no formula file given";
    else if (files.size() > 1)
        line.Error = "only one formula file may be given, not also '" + std::string(files[1]) + "'";
    else
        line.Options.FormulaFile = files[0];
    if (line.Error.empty())
        line.Error = CheckPlotOptions(line.Options.Plot);
    // Each engine call makes at least one step, so N calls always reach N steps.
    if (line.Options.Steps && !line.Options.CallsGiven)
        line.Options.Calls = *line.Options.Steps;
    return line;
}

} // namespace zorv
