/*
 * Turns the words of a command line into an ExploreCommandLine: options to run with, a request for
 * help, or an error text. The command is read first, because it decides which options apply and
 * how --vary is written. Each option is then looked up in OptionRules, checked and handed to its
 * setter, which stores the value in ExploreOptions. An empty string means success all along this
 * path, and the first error ends the reading. Rules between options are checked last, once all are
 * known, since options may come in any order. The functions after the parser work from the
 * finished options to name the orbit pictures and to find outputs that would overwrite inputs.
 */
#include "explore/ExploreOptions.h"

#include "analysis/FixedPoints.h"
#include "cli/OptionWords.h"
#include "cli/OutputSafety.h"
#include "explore/ExplorePictures.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>

namespace zorv {

// Kept by hand beside OptionRules and CommandNames: an option added there, or one given to another
// command, does not appear here by itself. The defaults and exit statuses are repeated here as
// text too.
const std::string_view ExploreUsageText =
    "Usage: zorv-explore COMMAND [OPTIONS] FORMULAS\n"
    "Orbit diagrams, Lyapunov exponents, parameter planes, fixed points, cobwebs and\n"
    "basins of attraction of a model, on every core.\n"
    "\n"
    "Commands:\n"
    "  orbit     --vary NAME=FROM:TO:COUNT --plot VAR[,VAR...] [--transient N]\n"
    "            [--record M] [--y-range LOW:HIGH] [--starts K] [--start-box LOW:HIGH]\n"
    "            [--carry [up|both]] [--png-plot VAR]: the orbit (bifurcation) diagram\n"
    "  lyapunov  [--transient N] [--steps M] [--spectrum | --exponents K]\n"
    "            [--vary NAME=FROM:TO:COUNT] [--ensemble K [--spread EPS]]: Lyapunov\n"
    "            exponents, the Kaplan-Yorke dimension; with --ensemble their means and\n"
    "            standard errors over K starts in a box of half-width EPS (default 0.01)\n"
    "            about the start\n"
    "  plane     --vary NAME1=FROM:TO:COUNT --vary NAME2=FROM:TO:COUNT\n"
    "            --measure lyapunov|period|escape [--transient N] [--steps M]\n"
    "            [--max-period P] [--tolerance T]: a parameter plane\n"
    "  fixed     [--max-period P] [--box LOW:HIGH] [--starts K] [--bounds FILE]\n"
    "            [--orbits] [--attractor [--transient N] [--steps M] [--cells C]\n"
    "            [--tolerance T]]: fixed points and cycles, their multipliers and\n"
    "            stability; with --attractor whether each lies on the attractor of\n"
    "            the start's orbit\n"
    "  cobweb    --png FILE [--x-range LOW:HIGH] [--steps M]: the cobweb of a\n"
    "            one-variable map\n"
    "  continue  --vary NAME=FROM:TO [--period P] [--start auto|X=V,...] [--step H]\n"
    "            [--max-points N] [--switch-at-pd] [--box LOW:HIGH] [--starts K]\n"
    "            [--plot VAR] [--y-range LOW:HIGH] [--orbit] [--transient N]\n"
    "            [--record M]:\n"
    "            fixed points and cycles followed along a constant, in double, with\n"
    "            their folds (LP), flips (PD), Neimark-Sacker (NS) and branch points (BP)\n"
    "  continue2 --vary A=FROM:TO --vary B=FROM:TO --from LP|PD|NS [--over PLANE.csv]\n"
    "            [continue's options]:\n"
    "            the first such point of continue along A, continued over A and B\n"
    "  basins    --vary X=FROM:TO:N [--vary Y=FROM:TO:M] [--transient N] [--steps M]\n"
    "            [--max-period P] [--tolerance T] [--cells C]: the attractors of a\n"
    "            grid of starts and the basin of each\n"
    "\n"
    "Common options:\n"
    "  --values FILE          an initial values file; may be repeated, read in order\n"
    "  --set NAME=VALUE       one more values line, after the files; may be repeated\n"
    "  --log FILE             the parse log (default parse.log)\n"
    "  --threads N            worker threads (default: every core); results never\n"
    "                         depend on N\n"
    "  --csv FILE             write the results as CSV ('-' for standard output)\n"
    "  --png FILE             draw the results and save them as PNG\n"
    "  --svg FILE             the picture also as SVG\n"
    "  --size WxH             the picture's size in pixels (default 800x600)\n"
    "  --axes                 axes with round ticks and the variables' names around\n"
    "                         the picture, instead of the corner labels\n"
    "  --colormap NAME        a plane's colours: diverging, viridis, cividis or grey\n"
    "                         (default: diverging about 0 for exponents, cividis for\n"
    "                         escape steps)\n"
    "  --color-range LOW:HIGH the values at the ends of a plane's colour scale\n"
    "  --quiet                no progress line\n"
    "  --quiet-diagnostics    no diagnostics (file:line: error: ...) before the messages\n"
    "  --engine NAME          the engine: reference, compiled or jit (default: the\n"
    "                         fastest); every engine gives the same bits\n"
    "  --precision P          the arithmetic: single or double (default: single)\n"
    "  --cycles               orbit, lyapunov --vary, plane (lyapunov, period): CSV\n"
    "                         columns cycle_from and cycle_period (where a point's\n"
    "                         orbit became a rounding cycle), and their count\n"
    "  --help                 print this text\n"
    "\n"
    "An option's value follows as the next word or after '=' (--steps=500). Only\n"
    "--values, --set, --vary and --bounds may be given more than once.\n"
    "Exit status: 0 done, 1 errors in the formula file, 2 the model cannot run,\n"
    "64 bad command line, 65 a setting refused, 66 a file cannot be opened, created, read\n"
    "or written, or not enough memory, 130 interrupted.\n";

namespace {

using Apply = std::string (*)(ExploreOptions& options, std::string_view value);

// Which commands an option belongs to: a bit per command.
constexpr unsigned Bit(ExploreCommand c) {
    return 1u << static_cast<unsigned>(c);
}
// Eight bits, one for each entry of CommandNames. A ninth command would need a wider mask, or the
// options meant for every command would not apply to it.
constexpr unsigned Every = 0xff;
constexpr unsigned OrbitOnly = Bit(ExploreCommand::Orbit);
// The groups of commands that share options. They are combined with | and & ~ in OptionRules, so a
// command added to a group gains all the options that use the group.
constexpr unsigned Running = Bit(ExploreCommand::Orbit) | Bit(ExploreCommand::Lyapunov) |
                             Bit(ExploreCommand::Plane) | Bit(ExploreCommand::Basins);
constexpr unsigned Continuing = Bit(ExploreCommand::Continue) | Bit(ExploreCommand::Continue2);
constexpr unsigned BasinsOnly = Bit(ExploreCommand::Basins);
// fixed is the one command without pictures, so --png, --svg, --size and --axes are refused for
// it.
constexpr unsigned Picturing = Every & ~Bit(ExploreCommand::Fixed);
constexpr unsigned Searching = Bit(ExploreCommand::Fixed) | Continuing;
constexpr unsigned Planes = Bit(ExploreCommand::Plane) | Bit(ExploreCommand::Continue2);

// One option: its name with the dashes, whether a value follows, the commands that take it, and
// the setter that stores it. TakesValue also decides whether a second use is refused. For an
// option without a value the setter ignores the text it is given.
struct OptionRule {
    std::string_view Name;
    bool TakesValue;
    unsigned Commands;
    Apply Set;
};

// A finite real in decimal notation.
bool ReadReal(std::string_view text, double& number) {
    const char* last = text.data() + text.size();
    // A leading plus is refused, so "+1" is not a real here while "-1" is.
    if (!text.empty() && text[0] == '+')
        return false;
    // The number must fill the whole text: for "1.5x" the reading ends before the x and the text
    // is refused. "inf" and "nan" are read but fail isfinite, "1e999" comes back as out of range,
    // and an empty text gives an error too.
    const auto [end, error] = std::from_chars(text.data(), last, number);
    return error == std::errc() && end == last && std::isfinite(number);
}

// Reads a whole number with both ends of the range allowed, and leaves target alone on error. The
// error names the option and its limits: --threads=0 gives "option --threads needs a whole number
// from 1 to 1024, not '0'".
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

// Splits at the first colon, and both sides must be reals, so "1:2:3" fails on "2:3". The order of
// the ends is not checked here: "4:3" gives Low 4 and High 3. --vary NAME=FROM:TO goes through
// here too and may thus run downwards.
std::optional<RangeOption> ReadRange(std::string_view value) {
    const std::size_t colon = value.find(':');
    if (colon == std::string_view::npos)
        return std::nullopt;
    RangeOption range;
    // The text as typed is kept beside the numbers.
    range.Text = std::string(value);
    if (!ReadReal(value.substr(0, colon), range.Low) ||
        !ReadReal(value.substr(colon + 1), range.High))
        return std::nullopt;
    return range;
}

// A value of the wrong form leaves target empty, and the error returned ends the parsing.
std::string Range(std::string_view name, std::string_view value,
                  std::optional<RangeOption>& target) {
    target = ReadRange(value);
    return target ? std::string() : WrongForm(name, "LOW:HIGH", value);
}

// continue's NAME=FROM:TO.
std::string VaryRange(ExploreOptions& o, std::string_view value) {
    // Built at the start because all failures below give the same message.
    const std::string error = WrongForm("--vary", "NAME=FROM:TO", value);
    // The name ends at the first '='. An '=' in first place would leave the name empty and is
    // refused.
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return error;
    const std::optional<RangeOption> range = ReadRange(value.substr(equals + 1));
    if (!range || range->Text.find(':') != range->Text.rfind(':'))
        return error;
    VaryOption vary;
    // Count is not set here, as a continuation has no grid of values. Whether the name exists in
    // the model cannot be known yet.
    vary.Text = std::string(value);
    vary.Name = std::string(value.substr(0, equals));
    vary.From = range->Low;
    vary.To = range->High;
    // Added only once everything is read. The order of the --vary options is kept, and RunContinue
    // takes the first.
    o.Vary.push_back(vary);
    return {};
}

// The form depends on the command: the continuations choose their own steps and take no COUNT.
// This is why Command must be set before any option is read.
std::string Vary(ExploreOptions& o, std::string_view value) {
    if (o.Command == ExploreCommand::Continue || o.Command == ExploreCommand::Continue2)
        return VaryRange(o, value);
    const std::string error = WrongForm("--vary", "NAME=FROM:TO:COUNT", value);
    const std::size_t equals = value.find('=');
    if (equals == std::string_view::npos || equals == 0)
        return error;
    const std::string_view rest = value.substr(equals + 1);
    const std::size_t first = rest.find(':');
    // Without a first colon second becomes npos as well, so the one test below covers either colon
    // missing.
    const std::size_t second = first == std::string_view::npos ? first : rest.find(':', first + 1);
    if (second == std::string_view::npos)
        return error;
    VaryOption vary;
    vary.Text = std::string(value);
    vary.Name = std::string(value.substr(0, equals));
    // For "r=2.5:4:100" rest is "2.5:4:100", first is 3 and second is 5. From is read from the
    // three characters before first, To from the 5 - 3 - 1 = 1 character between the colons, and
    // Count from what follows second.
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
    // Whole writes to an optional uint64_t, so the number is read into a local and narrowed only
    // on success. The limit of 1024 makes the narrowing exact.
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
    // The name must match exactly, capitals included.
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
    // The upper limit keeps the cast to int32_t below exact.
    std::string error = Whole("--max-period", value, 1, period, 100000);
    if (error.empty())
        o.MaxPeriod = static_cast<int32_t>(*period);
    return error;
}

std::string Tolerance(ExploreOptions& o, std::string_view value) {
    double tolerance = 0.0;
    // Zero is allowed here, unlike for --step.
    if (!ReadReal(value, tolerance) || tolerance < 0.0)
        return WrongForm("--tolerance", "a real of at least 0", value);
    o.Tolerance = tolerance;
    return {};
}

// "auto", or NAME=VALUE pairs separated by commas.
std::string Start(ExploreOptions& o, std::string_view value) {
    // The pairs are gathered in a local, so that o.Start is set only when all of them are good.
    // For "auto" only the text is kept and Values stays empty.
    StartOption start;
    start.Text = std::string(value);
    if (value != "auto") {
        std::string_view rest = value;
        while (true) {
            const std::size_t comma = rest.find(',');
            // Without a comma find returns npos, and substr then takes all that is left:
            // "X=0.5,Y=1" gives "X=0.5" first and "Y=1" in the second round. A comma at the end
            // leaves an empty pair, which has no '=' and is refused.
            const std::string_view pair = rest.substr(0, comma);
            const std::size_t equals = pair.find('=');
            double number = 0.0;
            if (equals == std::string_view::npos || equals == 0 ||
                !ReadReal(pair.substr(equals + 1), number))
                return WrongForm("--start", "auto or NAME=VALUE,...", value);
            // Names are kept in the order given and neither looked up nor compared, so a name
            // given twice makes two entries.
            start.Values.emplace_back(std::string(pair.substr(0, equals)), number);
            if (comma == std::string_view::npos)
                break;
            rest = rest.substr(comma + 1);
        }
    }
    o.Start = std::move(start);
    return {};
}

std::string From(ExploreOptions& o, std::string_view value) {
    // The accepted words are the names SpecialName gives, which are also those in continue's
    // output. The other special points cannot be started from and are refused.
    for (const SpecialKind kind :
         {SpecialKind::Fold, SpecialKind::Flip, SpecialKind::NeimarkSacker}) {
        if (SpecialName(kind) == value) {
            o.From = kind;
            return {};
        }
    }
    return WrongForm("--from", "LP, PD or NS", value);
}

std::string Step(ExploreOptions& o, std::string_view value) {
    double step = 0.0;
    // Written as a negated comparison, so that only a step truly above zero passes.
    if (!ReadReal(value, step) || !(step > 0.0))
        return WrongForm("--step", "a real above 0", value);
    o.Step = step;
    return {};
}

std::string Period(ExploreOptions& o, std::string_view value) {
    std::optional<uint64_t> period;
    // The limit is the constant MostContinuePeriod, not the 100000 of --max-period.
    std::string error = Whole("--period", value, 1, period, MostContinuePeriod);
    if (error.empty())
        o.Period = static_cast<int32_t>(*period);
    return error;
}

std::string Spread(ExploreOptions& o, std::string_view value) {
    double spread = 0.0;
    if (!ReadReal(value, spread) || !(spread >= 0.0) || !std::isfinite(spread))
        return WrongForm("--spread", "a real of at least 0", value);
    o.Spread = spread;
    return {};
}

// Stores the text without a check, for names and files that are looked at later.
std::string Text(std::optional<std::string>& target, std::string_view value) {
    target = std::string(value);
    return {};
}

// --carry with no value also arrives here, as "up", from ReadOption.
std::string Carry(ExploreOptions& o, std::string_view value) {
    if (value == "up")
        o.Carry = OrbitCarry::Up;
    else if (value == "both")
        o.Carry = OrbitCarry::Both;
    else
        return WrongForm("--carry", "up or both", value);
    return {};
}

// The one list of options. A rule says only to which commands an option belongs; what it needs of
// other options is in CheckCommand. The masks are worked out from the groups: --steps takes every
// command but orbit and the searching ones and adds fixed back, which leaves lyapunov, plane,
// fixed, cobweb and basins. The lambdas capture nothing, as Apply is a plain function pointer.
const OptionRule OptionRules[] = {
    {"--values", true, Every,
     [](ExploreOptions& o, std::string_view v) {
         // Adds to a list and keeps the order given, since the files are read in that order.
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
    {"--svg", true, Picturing,
     [](ExploreOptions& o, std::string_view v) {
         // Tested before the file name, so a build without SVG refuses the option whatever its
         // value.
         if (!SvgPicturesAvailable())
             return std::string("option --svg is not available in this build (it needs Qt's Svg "
                                "module)");
         return ReadPngFile(v, o.SvgFile);
     }},
    {"--size", true, Picturing, Size},
    {"--axes", false, Picturing,
     [](ExploreOptions& o, std::string_view) {
         o.Axes = true;
         return std::string();
     }},
    {"--colormap", true, Planes,
     [](ExploreOptions& o, std::string_view v) {
         // Only the name is checked and kept; the map itself is looked up again by whoever draws
         // with it.
         if (!ColorMapNamed(v))
             return WrongForm("--colormap", "diverging, viridis, cividis or grey", v);
         o.ColorMapName = std::string(v);
         return std::string();
     }},
    {"--color-range", true, Planes,
     [](ExploreOptions& o, std::string_view v) { return Range("--color-range", v, o.ColorRange); }},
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
    {"--precision", true, Every,
     [](ExploreOptions& o, std::string_view v) { return ReadPrecision(v, o.Engine.Real); }},
    {"--vary", true, Running | Continuing, Vary},
    {"--plot", true, OrbitOnly | Bit(ExploreCommand::Continue),
     [](ExploreOptions& o, std::string_view v) { return Text(o.PlotVar, v); }},
    {"--transient", true, Running | Bit(ExploreCommand::Continue) | Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) { return Whole("--transient", v, 0, o.Transient); }},
    {"--record", true, OrbitOnly | Bit(ExploreCommand::Continue),
     [](ExploreOptions& o, std::string_view v) {
         // The limit is MostValues in place of the usual MostIterations, because recorded values
         // are stored and not just computed.
         return Whole("--record", v, 1, o.Record, MostValues);
     }},
    {"--steps", true, (Every & ~OrbitOnly & ~Searching) | Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) { return Whole("--steps", v, 1, o.Steps); }},
    {"--y-range", true, OrbitOnly | Bit(ExploreCommand::Continue),
     [](ExploreOptions& o, std::string_view v) { return Range("--y-range", v, o.YRange); }},
    {"--x-range", true, Bit(ExploreCommand::Cobweb),
     [](ExploreOptions& o, std::string_view v) { return Range("--x-range", v, o.XRange); }},
    {"--box", true, Searching,
     [](ExploreOptions& o, std::string_view v) { return Range("--box", v, o.Box); }},
    {"--bounds", true, Searching,
     [](ExploreOptions& o, std::string_view v) {
         o.BoundsFiles.emplace_back(v);
         return std::string();
     }},
    {"--spectrum", false, Bit(ExploreCommand::Lyapunov),
     [](ExploreOptions& o, std::string_view) {
         o.Spectrum = true;
         return std::string();
     }},
    {"--exponents", true, Bit(ExploreCommand::Lyapunov),
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--exponents", v, 1, o.Exponents, 32767);
     }},
    {"--measure", true, Bit(ExploreCommand::Plane), Measure},
    {"--max-period", true, Bit(ExploreCommand::Plane) | Bit(ExploreCommand::Fixed) | BasinsOnly,
     MaxPeriod},
    {"--tolerance", true, Bit(ExploreCommand::Plane) | BasinsOnly | Bit(ExploreCommand::Fixed),
     Tolerance},
    {"--cells", true, BasinsOnly | Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view v) {
         // At most 1073741824 cells.
         return Whole("--cells", v, 1, o.Cells, 1u << 30);
     }},
    {"--start-box", true, OrbitOnly,
     [](ExploreOptions& o, std::string_view v) { return Range("--start-box", v, o.StartBox); }},
    {"--carry", true, OrbitOnly, Carry},
    {"--png-plot", true, OrbitOnly,
     [](ExploreOptions& o, std::string_view v) { return Text(o.PngPlot, v); }},
    {"--starts", true, Searching | OrbitOnly,
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--starts", v, 1, o.Starts, MostStarts);
     }},
    {"--period", true, Continuing, Period},
    {"--start", true, Continuing, Start},
    {"--step", true, Continuing, Step},
    {"--max-points", true, Continuing,
     [](ExploreOptions& o, std::string_view v) {
         // A branch of fewer than two points could not be drawn as a line, and the limit starts
         // there.
         return Whole("--max-points", v, 2, o.MaxPoints, 10000000);
     }},
    {"--from", true, Bit(ExploreCommand::Continue2), From},
    {"--over", true, Bit(ExploreCommand::Continue2),
     [](ExploreOptions& o, std::string_view v) { return Text(o.OverFile, v); }},
    {"--orbit", false, Bit(ExploreCommand::Continue),
     [](ExploreOptions& o, std::string_view) {
         o.Orbit = true;
         return std::string();
     }},
    {"--switch-at-pd", false, Bit(ExploreCommand::Continue),
     [](ExploreOptions& o, std::string_view) {
         o.SwitchAtFlip = true;
         return std::string();
     }},
    {"--orbits", false, Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view) {
         o.Orbits = true;
         return std::string();
     }},
    {"--attractor", false, Bit(ExploreCommand::Fixed),
     [](ExploreOptions& o, std::string_view) {
         o.Attractor = true;
         return std::string();
     }},
    {"--ensemble", true, Bit(ExploreCommand::Lyapunov),
     [](ExploreOptions& o, std::string_view v) {
         return Whole("--ensemble", v, 1, o.Ensemble, MostStarts);
     }},
    {"--spread", true, Bit(ExploreCommand::Lyapunov), Spread},
    {"--cycles", false, Running & ~BasinsOnly,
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

// Read in both directions: the parser finds the command for a word, and CommandName the word for a
// command. The error for an unknown command spells the names out on its own and must be kept in
// step.
constexpr std::array<CommandNameEntry, 8> CommandNames = {{
    {"orbit", ExploreCommand::Orbit},
    {"lyapunov", ExploreCommand::Lyapunov},
    {"plane", ExploreCommand::Plane},
    {"fixed", ExploreCommand::Fixed},
    {"cobweb", ExploreCommand::Cobweb},
    {"continue", ExploreCommand::Continue},
    {"continue2", ExploreCommand::Continue2},
    {"basins", ExploreCommand::Basins},
}};

// The options that may be given more than once: each adds to a list. Any other option that
// takes a value is refused the second time, since it would keep only its last value.
constexpr std::array<std::string_view, 4> RepeatableOptions = {"--values", "--set", "--vary",
                                                               "--bounds"};

// Answers whether the option came earlier and, if not, remembers it, so it must be called once for
// each use. Repeatable options are neither remembered nor refused.
bool SeenBefore(std::vector<std::string_view>& seen, std::string_view name) {
    if (std::find(RepeatableOptions.begin(), RepeatableOptions.end(), name) !=
        RepeatableOptions.end())
        return false;
    if (std::find(seen.begin(), seen.end(), name) != seen.end())
        return true;
    seen.push_back(name);
    return false;
}

// Handles the option at words[i] and stores what it finds in line. The index is passed by
// reference because the value may be the next word, which must then not be read again as an option
// or a file. The checks go from the name to the command, to repetition and last to the value, so
// an option that does not apply is refused as such even when its value is bad too.
std::string ReadOption(std::span<const std::string_view> words, std::size_t& i,
                       ExploreCommandLine& line, std::vector<std::string_view>& seen) {
    const std::string_view name = OptionName(words[i]);
    const OptionRule* rule = FindOptionRule(OptionRules, name);
    if (rule == nullptr)
        return "unknown option " + std::string(name);
    // Before the check of the command and without calling the rule's setter. The rule in the table
    // is there so that the name is found; line.Help then stops the reading.
    if (name == "--help") {
        line.Help = true;
        return {};
    }
    if ((rule->Commands & Bit(line.Options.Command)) == 0)
        return "option " + std::string(name) + " does not apply to " +
               std::string(CommandName(line.Options.Command));
    // An option without a value may be repeated, since it sets the same flag again.
    if (rule->TakesValue && SeenBefore(seen, rule->Name))
        return "option " + std::string(name) + " is given more than once; it takes one value";
    std::string_view value;
    // --carry alone carries up the sweep.
    if (name == "--carry" && words[i].find('=') == std::string_view::npos &&
        (i + 1 >= words.size() || (words[i + 1] != "up" && words[i + 1] != "both"))) {
        // The next word counts as a value only when it is "up" or "both". In "--carry model.txt"
        // the index stays where it is and model.txt is read as the formula file. With
        // "--carry=down" the word has an '=', so it takes the usual way below and is refused by
        // Carry.
        return rule->Set(line.Options, "up");
    }
    std::string error = ReadOptionValue(words, i, rule->TakesValue, value);
    if (!error.empty())
        return error;
    return rule->Set(line.Options, value);
}

// What each command needs beyond the forms of its options.
std::string CheckCommand(const ExploreOptions& o) {
    // Some commands must have an output and others may not have one, so this is worked out once
    // for all of them.
    const bool outputs = o.CsvFile || o.Pictures();
    // Each case returns the first rule broken, or an empty string when the options fit together.
    // No case falls into the next.
    switch (o.Command) {
    case ExploreCommand::Orbit:
        if (o.Vary.size() != 1)
            return "orbit needs one --vary";
        // This must stand before the test of --cycles, which looks into PlotVar.
        if (!o.PlotVar)
            return "orbit needs --plot";
        if (!outputs)
            return "orbit needs --csv or --png";
        // A rounding cycle is told of one run a value, of one variable.
        if (o.Cycles &&
            (o.Carry || o.Starts || o.StartBox || o.PlotVar->find(',') != std::string::npos))
            return "orbit takes --cycles with one --plot variable and neither --carry, --starts "
                   "nor --start-box";
        return {};
    case ExploreCommand::Lyapunov:
        if (o.Vary.size() > 1)
            return "lyapunov takes at most one --vary";
        if (o.Spectrum && o.Exponents)
            return "lyapunov takes --spectrum or --exponents, not both";
        // An ensemble varies the start and a sweep the parameter; only one of the two can be asked
        // for.
        if (o.Ensemble && !o.Vary.empty())
            return "lyapunov takes --ensemble or --vary, not both";
        if (o.Spread && !o.Ensemble)
            return "--spread needs --ensemble";
        if (o.Cycles && o.Vary.empty())
            return "lyapunov takes --cycles with --vary (one run always tells its cycle)";
        // This rule and the next tie the two together: without --vary there is no table or picture
        // to write, and with it there must be a place for the results.
        if (o.Vary.empty() && outputs)
            return "lyapunov writes --csv and --png only with --vary";
        if (!o.Vary.empty() && !outputs)
            return "lyapunov with --vary needs --csv or --png";
        return {};
    case ExploreCommand::Plane:
        if (o.Vary.size() != 2)
            return "plane needs two --vary";
        // The rules below read *o.Measure, so a missing measure must be refused first.
        if (!o.Measure)
            return "plane needs --measure";
        if (o.Cycles && *o.Measure == PlaneMeasure::Escape)
            return "--cycles needs --measure lyapunov or period";
        if (*o.Measure == PlaneMeasure::Period && (o.ColorMapName || o.ColorRange))
            return "plane --measure period has fixed colours: no --colormap or --color-range";
        if (!outputs)
            return "plane needs --csv or --png";
        return {};
    case ExploreCommand::Fixed:
        // The attractor's run alone has a transient, steps, cells and a tolerance.
        if (!o.Attractor) {
            // Pairs each option with its name, so that one loop can test them all. With several
            // given, the message names the first in this order, not in the order typed.
            const std::pair<bool, std::string_view> runOnly[] = {
                {o.Transient.has_value(), "--transient"},
                {o.Steps.has_value(), "--steps"},
                {o.Cells.has_value(), "--cells"},
                {o.Tolerance.has_value(), "--tolerance"}};
            for (const auto& [given, name] : runOnly) {
                if (given)
                    return "option " + std::string(name) +
                           " applies to fixed only with --attractor";
            }
        }
        return {};
    case ExploreCommand::Cobweb:
        if (!o.Pictures())
            return "cobweb needs --png";
        return {};
    case ExploreCommand::Continue:
        if (o.Vary.size() != 1)
            return "continue needs one --vary";
        // The orbit is only ever drawn under the branches, so without a picture it would be
        // computed for nothing.
        if (o.Orbit && !o.Pictures())
            return "continue draws --orbit only with --png";
        return {};
    case ExploreCommand::Continue2:
        if (o.Vary.size() != 2)
            return "continue2 needs two --vary";
        // From also tells which special point to look for along the first --vary, so it has no
        // default.
        if (!o.From)
            return "continue2 needs --from";
        if (o.OverFile && !o.Pictures())
            return "continue2 draws --over only with --png";
        return {};
    case ExploreCommand::Basins:
        // One --vary gives a line of starts and two give a grid.
        if (o.Vary.empty() || o.Vary.size() > 2)
            return "basins needs one or two --vary";
        if (o.CsvFile && *o.CsvFile == "-")
            return "basins lists its attractors on standard output: --csv needs a file";
        return {};
    }
    // Reached only by a Command that is none of the cases above.
    return {};
}

} // namespace

// The word for a command, or an empty text for one that has no entry. The view points to a literal
// and stays good.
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
    // The words begin with the command, without the program's name. The tests below read words[0],
    // so an empty line is answered first.
    if (words.empty()) {
        line.Error = "no command given";
        return line;
    }
    // --help is also taken in the place of the command, where no rule could be looked up.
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
                     "' (orbit, lyapunov, plane, fixed, cobweb, continue, continue2 or basins)";
        return line;
    }
    // Positions in ReadOption count within rest, which starts after the command.
    const std::span<const std::string_view> rest = words.subspan(1);
    // Both lists hold views into the caller's words or into the tables, and they are used only
    // during this call.
    std::vector<std::string_view> files;
    std::vector<std::string_view> seen;
    // Returning false stops at the first error and at --help. Words after --help are thus not
    // looked at, and a missing formula file is no error then.
    const bool read = ReadOptionWords(rest, files, [&](std::size_t& i) {
        line.Error = ReadOption(rest, i, line, seen);
        return line.Error.empty() && !line.Help;
    });
    if (!read)
        return line;
    // The formula file is checked before the options are checked together, so a line with both
    // mistakes tells of the file.
    line.Error = OneFormulaFile(files, line.Options.FormulaFile);
    if (line.Error.empty())
        line.Error = CheckCommand(line.Options);
    return line;
}

// Splits --plot at its commas and keeps empty pieces: "X,Y" gives X and Y, and "X,,Y" has an empty
// name in the middle. The piece after the last comma is always added, so the list has at least one
// entry.
std::vector<std::string> PlottedNames(const std::string& plot) {
    std::vector<std::string> names;
    std::size_t from = 0;
    for (std::size_t comma = plot.find(','); comma != std::string::npos;
         comma = plot.find(',', from)) {
        names.push_back(plot.substr(from, comma - from));
        from = comma + 1;
    }
    names.push_back(plot.substr(from));
    return names;
}

// Pairs each picture file of orbit with the variable drawn in it; empty without --png or --plot.
// Its result also serves to check the outputs, so both uses agree on the names.
std::vector<std::pair<std::string, std::string>> OrbitPictureFiles(const ExploreOptions& options) {
    if (!options.PngFile || !options.PlotVar)
        return {};
    const std::vector<std::string> names = PlottedNames(*options.PlotVar);
    // One picture keeps the file name as given. With --png-plot this holds however many variables
    // --plot lists. names[0] exists, as PlottedNames returns at least one entry.
    if (options.PngPlot || names.size() == 1)
        return {{*options.PngFile, options.PngPlot.value_or(names[0])}};
    const std::string& file = *options.PngFile;
    const std::size_t slash = file.find_last_of('/');
    // Where the variable's name goes in. For "out/plot.png" slash is 3 and dot is 8, so X gives
    // "out/plot-X.png". A dot counts as the start of an extension only inside the last part of the
    // path and not as its first character: "runs.d/plot" gives "runs.d/plot-X", and ".png" gives
    // ".png-X". In those cases dot moves to the end and the last substr is empty.
    std::size_t dot = file.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash) ||
        dot == (slash == std::string::npos ? 0 : slash + 1))
        dot = file.size();
    std::vector<std::pair<std::string, std::string>> files;
    for (const std::string& name : names)
        files.emplace_back(file.substr(0, dot) + "-" + name + file.substr(dot), name);
    return files;
}

// Tells of an output that is also an input of the run, or returns nothing when there is none.
// Meant to be asked before any file is opened for writing, since opening would already destroy the
// input.
std::optional<std::string> ExploreOutputOverwritesInput(const ExploreOptions& options) {
    // The parse log is in the list even when --log is not given, because a run has a log by
    // default.
    std::vector<NamedFile> outputs{ParseLogOutput(options.LogFile)};
    // "-" is standard output and no file name; standard output is compared with the inputs at the
    // end.
    if (options.CsvFile && *options.CsvFile != "-")
        outputs.push_back({"--csv", *options.CsvFile});
    if (options.PngFile)
        outputs.push_back({"--png", *options.PngFile});
    // With several variables orbit writes to names the user never typed, such as plot-X.png, and
    // these could be inputs as well.
    if (options.Command == ExploreCommand::Orbit && options.PngFile) {
        for (const auto& [file, name] : OrbitPictureFiles(options)) {
            // The name as given is already in the list.
            if (file != *options.PngFile)
                outputs.push_back({"--png", file});
        }
    }
    if (options.SvgFile)
        outputs.push_back({"--svg", *options.SvgFile});
    std::vector<NamedFile> inputs =
        ModelInputs(options.FormulaFile, options.ValuesFiles, options.BoundsFiles);
    // --over reads a plane from a file, which makes that file an input like the model's own.
    if (options.OverFile)
        inputs.push_back({"the plane of --over", *options.OverFile});
    // Files named by options come first; standard output is looked at only when none of them
    // clashes.
    if (auto clash = OutputOverwritesInput(inputs, outputs))
        return clash;
    return StandardOutputOverwritesInput(inputs);
}

} // namespace zorv
