#include "explore/ExploreOptions.h"

#include "analysis/FixedPoints.h"
#include "cli/OptionWords.h"
#include "cli/OutputSafety.h"

#include <array>
#include <charconv>
#include <cmath>

namespace zorv {

const std::string_view ExploreUsageText =
    "Usage: zorv-explore COMMAND [OPTIONS] FORMULAS\n"
    "Orbit diagrams, Lyapunov exponents, parameter planes, fixed points and cobwebs of a\n"
    "model, on every core.\n"
    "\n"
    "Commands:\n"
    "  orbit     --vary NAME=FROM:TO:COUNT --plot VAR [--transient N] [--record M]\n"
    "            [--y-range LOW:HIGH]: the orbit (bifurcation) diagram\n"
    "  lyapunov  [--transient N] [--steps M] [--spectrum] [--vary NAME=FROM:TO:COUNT]\n"
    "            [--ensemble K [--spread EPS]]: Lyapunov exponents, the Kaplan-Yorke\n"
    "            dimension; with --ensemble their means and standard errors over K\n"
    "            starts in a box of half-width EPS (default 0.01) about the start\n"
    "  plane     --vary NAME1=FROM:TO:COUNT --vary NAME2=FROM:TO:COUNT\n"
    "            --measure lyapunov|period|escape [--transient N] [--steps M]\n"
    "            [--max-period P] [--tolerance T]: a parameter plane\n"
    "  fixed     [--max-period P] [--box LOW:HIGH] [--starts K] [--bounds FILE]:\n"
    "            fixed points and cycles, their multipliers and stability\n"
    "  cobweb    --png FILE [--x-range LOW:HIGH] [--steps M]: the cobweb of a\n"
    "            one-variable map\n"
    "\n"
    "Common options:\n"
    "  --values FILE          an initial values file; may be repeated, read in order\n"
    "  --set NAME=VALUE       one more values line, after the files; may be repeated\n"
    "  --log FILE             the parse log (default parse.log)\n"
    "  --threads N            worker threads (default: every core); results never\n"
    "                         depend on N\n"
    "  --csv FILE             write the results as CSV ('-' for standard output)\n"
    "  --png FILE             draw the results and save them as PNG\n"
    "  --size WxH             the picture's size in pixels (default 800x600)\n"
    "  --quiet                no progress line\n"
    "  --quiet-diagnostics    no diagnostics (file:line: error: ...) before the messages\n"
    "  --engine NAME          the engine: reference, compiled or jit (default: the\n"
    "                         fastest); every engine gives the same bits\n"
    "  --cycles               orbit, lyapunov --vary, plane (lyapunov, period): CSV\n"
    "                         columns cycle_from and cycle_period (where a point's\n"
    "                         orbit became a rounding cycle), and their count\n"
    "  --help                 print this text\n"
    "\n"
    "An option's value follows as the next word or after '=' (--steps=500).\n"
    "Exit status: 0 done, 1 errors in the formula file, 2 the model cannot run,\n"
    "64 bad command line, 65 a setting refused, 66 a file cannot be opened, created, read\n"
    "or written, or not enough memory, 130 interrupted.\n";

namespace {

using Apply = std::string (*)(ExploreOptions& options, std::string_view value);

// Which commands an option belongs to: a bit per command.
constexpr unsigned Bit(ExploreCommand c) {
    return 1u << static_cast<unsigned>(c);
}
constexpr unsigned Every = 0x1f;
constexpr unsigned OrbitOnly = Bit(ExploreCommand::Orbit);
constexpr unsigned Running =
    Bit(ExploreCommand::Orbit) | Bit(ExploreCommand::Lyapunov) | Bit(ExploreCommand::Plane);
constexpr unsigned Picturing = Every & ~Bit(ExploreCommand::Fixed);

struct OptionRule {
    std::string_view Name;
    bool TakesValue;
    unsigned Commands;
    Apply Set;
};

// A finite real in decimal notation.
bool ReadReal(std::string_view text, double& number) {
    const char* last = text.data() + text.size();
    if (!text.empty() && text[0] == '+')
        return false;
    const auto [end, error] = std::from_chars(text.data(), last, number);
    return error == std::errc() && end == last && std::isfinite(number);
}

std::string Whole(std::string_view name, std::string_view value, uint64_t least,
                  std::optional<uint64_t>& target, uint64_t most = MostIterations) {
    uint64_t number = 0;
    if (!ReadWhole(value, number) || number < least || number > most)
        return "option " + std::string(name) + " needs a whole number from " +
               std::to_string(least) + " to " + std::to_string(most) + ", not '" +
               std::string(value) + "'";
    target = number;
    return {};
}

std::optional<RangeOption> ReadRange(std::string_view value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    RangeOption range;
    range.Text = std::string(value);
    if (!ReadReal(value.substr(0, colon), range.Low) ||
        !ReadReal(value.substr(colon + 1), range.High))
        return std::nullopt;
    return range;
}

std::string Range(std::string_view name, std::string_view value,
                  std::optional<RangeOption>& target) {
    target = ReadRange(value);
    return target ? std::string() : WrongForm(name, "LOW:HIGH", value);
}

std::string Vary(ExploreOptions& o, std::string_view value) {
    const std::string error = WrongForm("--vary", "NAME=FROM:TO:COUNT", value);
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return error;
    const std::string_view rest = value.substr(equals + 1);
    const std::size_t first = rest.find(':');
    const std::size_t second = first == std::string_view::npos ? first : rest.find(':', first + 1);
    if (second == std::string_view::npos)
        return error;
    VaryOption vary;
    vary.Text = std::string(value);
    vary.Name = std::string(value.substr(0, equals));
    if (!ReadReal(rest.substr(0, first), vary.From) ||
        !ReadReal(rest.substr(first + 1, second - first - 1), vary.To) ||
        !ReadWhole(rest.substr(second + 1), vary.Count))
        return error;
    o.Vary.push_back(vary);
    return {};
}

std::string Size(ExploreOptions& o, std::string_view value) {
    return ReadPictureSize(value, o.Width, o.Height);
}

std::string Threads(ExploreOptions& o, std::string_view value) {
    std::optional<uint64_t> threads;
    std::string error = Whole("--threads", value, 1, threads, 1024);
    if (error.empty())
        o.Threads = static_cast<unsigned>(*threads);
    return error;
}

std::string Measure(ExploreOptions& o, std::string_view value) {
    constexpr std::array<std::pair<std::string_view, PlaneMeasure>, 3> names = {{
        {"lyapunov", PlaneMeasure::Lyapunov},
        {"period", PlaneMeasure::Period},
        {"escape", PlaneMeasure::Escape},
    }};
    for (const auto& [name, measure] : names) {
        if (name == value) {
            o.Measure = measure;
            return {};
        }
    }
    return WrongForm("--measure", "lyapunov, period or escape", value);
}

std::string MaxPeriod(ExploreOptions& o, std::string_view value) {
    std::optional<uint64_t> period;
    std::string error = Whole("--max-period", value, 1, period, 100000);
    if (error.empty())
        o.MaxPeriod = static_cast<int32_t>(*period);
    return error;
}

std::string Tolerance(ExploreOptions& o, std::string_view value) {
    double tolerance = 0.0;
    if (!ReadReal(value, tolerance) || tolerance < 0.0)
        return WrongForm("--tolerance", "a real of at least 0", value);
    o.Tolerance = tolerance;
    return {};
}

std::string Spread(ExploreOptions& o, std::string_view value) {
    double spread = 0.0;
    if (!ReadReal(value, spread) || !(spread >= 0.0) || !std::isfinite(spread))
        return WrongForm("--spread", "a real of at least 0", value);
    o.Spread = spread;
    return {};
}

std::string Text(std::optional<std::string>& target, std::string_view value) {
    target = std::string(value);
    return {};
}

const OptionRule OptionRules[] = {
    {"--values", true, Every,
     [](ExploreOptions& o, std::string_view v) {
         o.ValuesFiles.emplace_back(v);
         return std::string();
     }},
    {"--set", true, Every,
     [](ExploreOptions& o, std::string_view v) {
         o.Settings.emplace_back(v);
         return std::string();
     }},
    {"--log", true, Every,
     [](ExploreOptions& o, std::string_view v) {
         o.LogFile = v;
         return std::string();
     }},
    {"--threads", true, Every, Threads},
    {"--csv", true, Every & ~Bit(ExploreCommand::Cobweb),
     [](ExploreOptions& o, std::string_view v) { return Text(o.CsvFile, v); }},
    {"--png", true, Picturing,
     [](ExploreOptions& o, std::string_view v) { return ReadPngFile(v, o.PngFile); }},
    {"--size", true, Picturing, Size},
    {"--quiet", false, Every,
     [](ExploreOptions& o, std::string_view) {
         o.Quiet = true;
         return std::string();
     }},
    {"--quiet-diagnostics", false, Every,
     [](ExploreOptions& o, std::string_view) {
         o.QuietDiagnostics = true;
         return std::string();
     }},
    {"--engine", true, Every,
     [](ExploreOptions& o, std::string_view v) { return ReadEngine(v, o.Engine.Kind); }},
    {"--vary", true, Running, Vary},
    {"--plot", true, OrbitOnly,
     [](ExploreOptions& o, std::string_view v) { return Text(o.PlotVar, v); }},
    {"--transient", true, Running,
     [](ExploreOptions& o, std::string_view v) { return Whole("--transient", v, 0, o.Transient); }},
    {"--record", true, OrbitOnly,
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--record", v, 1, o.Record, MostValues);
     }},
    {"--steps", true, Every & ~OrbitOnly & ~Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) { return Whole("--steps", v, 1, o.Steps); }},
    {"--y-range", true, OrbitOnly,
     [](ExploreOptions& o, std::string_view v) { return Range("--y-range", v, o.YRange); }},
    {"--x-range", true, Bit(ExploreCommand::Cobweb),
     [](ExploreOptions& o, std::string_view v) { return Range("--x-range", v, o.XRange); }},
    {"--box", true, Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) { return Range("--box", v, o.Box); }},
    {"--bounds", true, Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) {
         o.BoundsFiles.emplace_back(v);
         return std::string();
     }},
    {"--spectrum", false, Bit(ExploreCommand::Lyapunov),
     [](ExploreOptions& o, std::string_view) {
         o.Spectrum = true;
         return std::string();
     }},
    {"--measure", true, Bit(ExploreCommand::Plane), Measure},
    {"--max-period", true, Bit(ExploreCommand::Plane) | Bit(ExploreCommand::Fixed), MaxPeriod},
    {"--tolerance", true, Bit(ExploreCommand::Plane), Tolerance},
    {"--starts", true, Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--starts", v, 1, o.Starts, MostStarts);
     }},
    {"--ensemble", true, Bit(ExploreCommand::Lyapunov),
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--ensemble", v, 1, o.Ensemble, MostStarts);
     }},
    {"--spread", true, Bit(ExploreCommand::Lyapunov), Spread},
    {"--cycles", false, Running,
     [](ExploreOptions& o, std::string_view) {
         o.Cycles = true;
         return std::string();
     }},
    {"--help", false, Every, [](ExploreOptions&, std::string_view) { return std::string(); }},
};

struct CommandNameEntry {
    std::string_view Name;
    ExploreCommand Command;
};

constexpr std::array<CommandNameEntry, 5> CommandNames = {{
    {"orbit", ExploreCommand::Orbit},
    {"lyapunov", ExploreCommand::Lyapunov},
    {"plane", ExploreCommand::Plane},
    {"fixed", ExploreCommand::Fixed},
    {"cobweb", ExploreCommand::Cobweb},
}};

std::string ReadOption(std::span<const std::string_view> words, std::size_t& i,
                       ExploreCommandLine& line) {
    const std::string_view name = OptionName(words[i]);
    const OptionRule* rule = FindOptionRule(OptionRules, name);
    if (rule == nullptr)
        return "unknown option " + std::string(name);
    if (name == "--help") {
        line.Help = true;
        return {};
    }
    if ((rule->Commands & Bit(line.Options.Command)) == 0)
        return "option " + std::string(name) + " does not apply to " +
               std::string(CommandName(line.Options.Command));
    std::string_view value;
    std::string error = ReadOptionValue(words, i, rule->TakesValue, value);
    if (!error.empty())
        return error;
    return rule->Set(line.Options, value);
}

// What each command needs beyond the forms of its options.
std::string CheckCommand(const ExploreOptions& o) {
    const bool outputs = o.CsvFile || o.PngFile;
    switch (o.Command) {
    case ExploreCommand::Orbit:
        if (o.Vary.size() != 1)
            return "orbit needs one --vary";
        if (!o.PlotVar)
            return "orbit needs --plot";
        if (!outputs)
            return "orbit needs --csv or --png";
        return {};
    case ExploreCommand::Lyapunov:
        if (o.Vary.size() > 1)
            return "lyapunov takes at most one --vary";
        if (o.Ensemble && !o.Vary.empty())
            return "lyapunov takes --ensemble or --vary, not both";
        if (o.Spread && !o.Ensemble)
            return "--spread needs --ensemble";
        if (o.Cycles && o.Vary.empty())
            return "lyapunov takes --cycles with --vary (one run always tells its cycle)";
        if (o.Vary.empty() && outputs)
            return "lyapunov writes --csv and --png only with --vary";
        if (!o.Vary.empty() && !outputs)
            return "lyapunov with --vary needs --csv or --png";
        return {};
    case ExploreCommand::Plane:
        if (o.Vary.size() != 2)
            return "plane needs two --vary";
        if (!o.Measure)
            return "plane needs --measure";
        if (o.Cycles && *o.Measure == PlaneMeasure::Escape)
            return "--cycles needs --measure lyapunov or period";
        if (!outputs)
            return "plane needs --csv or --png";
        return {};
    case ExploreCommand::Fixed:
        return {};
    case ExploreCommand::Cobweb:
        if (!o.PngFile)
            return "cobweb needs --png";
        return {};
    }
    return {};
}

} // namespace

std::string_view CommandName(ExploreCommand command) {
    for (const CommandNameEntry& entry : CommandNames) {
        if (entry.Command == command)
            return entry.Name;
    }
    return "";
}

// The command comes first; then options and the formula file in any order; "--" ends the
// options, and "-" alone is a file name.
ExploreCommandLine ParseExploreCommandLine(std::span<const std::string_view> words) {
    ExploreCommandLine line;
    if (words.empty()) {
        line.Error = "no command given";
        return line;
    }
    if (words[0] == "--help") {
        line.Help = true;
        return line;
    }
    bool known = false;
    for (const CommandNameEntry& entry : CommandNames) {
        if (entry.Name == words[0]) {
            line.Options.Command = entry.Command;
            known = true;
        }
    }
    if (!known) {
        line.Error = "unknown command '" + std::string(words[0]) +
                     "' (orbit, lyapunov, plane, fixed or cobweb)";
        return line;
    }
    const std::span<const std::string_view> rest = words.subspan(1);
    std::vector<std::string_view> files;
    const bool read = ReadOptionWords(rest, files, [&](std::size_t& i) {
        line.Error = ReadOption(rest, i, line);
        return line.Error.empty() && !line.Help;
    });
    if (!read)
        return line;
    line.Error = OneFormulaFile(files, line.Options.FormulaFile);
    if (line.Error.empty())
        line.Error = CheckCommand(line.Options);
    return line;
}

std::optional<std::string> ExploreOutputOverwritesInput(const ExploreOptions& options) {
    std::vector<NamedFile> outputs{ParseLogOutput(options.LogFile)};
    if (options.CsvFile && *options.CsvFile != "-")
        outputs.push_back({"--csv", *options.CsvFile});
    if (options.PngFile)
        outputs.push_back({"--png", *options.PngFile});
    const std::vector<NamedFile> inputs =
        ModelInputs(options.FormulaFile, options.ValuesFiles, options.BoundsFiles);
    if (auto clash = OutputOverwritesInput(inputs, outputs))
        return clash;
    return StandardOutputOverwritesInput(inputs);
}

} // namespace zorv
