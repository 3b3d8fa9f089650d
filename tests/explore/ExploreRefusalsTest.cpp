// Every refused command line and setting of zorv-explore: its message and its status.

#include "ExploreProcess.h"
#include "batch/BatchPlot.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <regex>

namespace zorv::test {
namespace {

// Starts the real tool as a process on command lines it must refuse and compares exit status,
// standard output and the first plain message on standard error. A table of rows drives the main
// test: With completes a row's words with a model, ToolDir runs them, and FirstMessage picks the
// line to compare. Status 64 marks a refusal that comes with the usage text, and the other
// statuses bring their message alone. A second test checks that an output naming an input leaves
// the inputs untouched, and a last one covers the help text, which is no refusal.
struct Refusal {
    std::vector<std::string> Words;
    int Status;
    const char* Message; // the first message on standard error, without "zorv-explore: "
};

// The first line of standard error that is not a diagnostic (those have tests of their own).
std::string FirstMessage(const std::string& err) {
    // Matches lines such as "bad.frm:1:12: error: ..." or "note: ...". A line like "missing.frm:
    // No such file or directory" has no number after its colon, so it does not match and counts as
    // a message.
    const std::regex diagnostic("^[^ ]*:[0-9]+(:[0-9]+)?: (error|warning): .*|^note: .*");
    // regex_match must cover the whole line, so a message that merely contains the text of a
    // diagnostic is still returned.
    for (const std::string& line : SplitLines(err))
        if (!std::regex_match(line, diagnostic))
            return line;
    // With nothing but diagnostics, or no output, the result is empty. It then differs from the
    // non-empty message each row expects, and the check fails instead of passing unnoticed.
    return "";
}

// The formula file stands last, after its values file. The row with "other.frm" relies on this:
// logistic.frm comes second there and is the file the message names.
const std::vector<std::string> Logistic = {"--values", "logistic.val", "logistic.frm"};

// Completes a command line with a model, the logistic one unless another is given.
// With({"cobweb"}) gives cobweb --values logistic.val logistic.frm. The command stays the first
// word because the model is appended.
std::vector<std::string> With(std::vector<std::string> words,
                              const std::vector<std::string>& model = Logistic) {
    // words is a by-value copy, so the caller's list does not change. A row that must end in an
    // option lacking its value cannot use With, since "--values" would then follow that option;
    // the --transient row is therefore written out whole.
    words.insert(words.end(), model.begin(), model.end());
    return words;
}

TEST(ExploreRefusals, EveryRefusalHasItsMessageAndStatus) {
    // The second model has two variables, X and Y, and the constants a and b. Rows use it for
    // planes over two constants, for a grid of start values, and for the cobweb that needs a model
    // of one variable.
    const std::vector<std::string> henon = {"--values", "henon.val", "henon.frm"};
    // Many rows sit just past a limit: 268435457 is one above the largest COUNT. In the product
    // rows each factor is allowed alone and only the product is too large: 2000000 x 1000 =
    // 2000000000 and 20000 x 20000 = 400000000, both above 268435456. Some rows break two rules,
    // and the expected text fixes which is reported: "plane --measure speed" also lacks its --vary
    // options, yet the bad value is named.
    const std::vector<Refusal> cases = {
        // The command line: status 64, the message, then the usage.
        {{}, 64, "no command given"},
        {{"spin", "logistic.frm"},
         64,
         "unknown command 'spin' (orbit, lyapunov, plane, fixed, cobweb, continue, continue2 or "
         "basins)"},
        {With({"orbit", "--plot", "X", "--csv", "-"}), 64, "orbit needs one --vary"},
        {With({"orbit", "--vary", "r=1:2:3", "--csv", "-"}), 64, "orbit needs --plot"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X"}), 64, "orbit needs --csv or --png"},
        {With({"orbit", "--vary", "r=1:2", "--plot", "X", "--csv", "-"}), 64,
         "option --vary takes NAME=FROM:TO:COUNT, not 'r=1:2'"},
        {With({"orbit", "--vary=r=a:2:3", "--plot", "X", "--csv", "-"}), 64,
         "option --vary takes NAME=FROM:TO:COUNT, not 'r=a:2:3'"},
        {With({"orbit", "--vary", "=1:2:3", "--plot", "X", "--csv", "-"}), 64,
         "option --vary takes NAME=FROM:TO:COUNT, not '=1:2:3'"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--steps", "5", "--csv", "-"}), 64,
         "option --steps does not apply to orbit"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--record", "0", "--csv", "-"}), 64,
         "option --record needs a whole number from 1 to 268435456, not '0'"},
        {With({"lyapunov", "--threads", "0"}), 64,
         "option --threads needs a whole number from 1 to 1024, not '0'"},
        {With({"lyapunov", "--steps", "1000000000000001"}), 64,
         "option --steps needs a whole number from 1 to 1000000000000000, not "
         "'1000000000000001'"},
        {With({"fixed", "--starts", "100000001"}), 64,
         "option --starts needs a whole number from 1 to 100000000, not '100000001'"},
        {With({"lyapunov", "--csv", "-"}), 64, "lyapunov writes --csv and --png only with --vary"},
        {With({"lyapunov", "--vary", "r=1:2:3"}), 64, "lyapunov with --vary needs --csv or --png"},
        {{"lyapunov", "logistic.frm", "--transient"}, 64, "option --transient needs a value"},
        {With({"lyapunov", "--spectrum=yes"}), 64, "option --spectrum takes no value"},
        {With({"lyapunov", "--exponents", "0"}), 64,
         "option --exponents needs a whole number from 1 to 32767, not '0'"},
        {With({"lyapunov", "--spectrum", "--exponents", "1"}), 64,
         "lyapunov takes --spectrum or --exponents, not both"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--exponents", "1", "--csv", "-"}), 64,
         "option --exponents does not apply to orbit"},
        {With({"plane", "--vary", "r=1:2:3", "--measure", "period", "--csv", "-"}), 64,
         "plane needs two --vary"},
        {With({"plane", "--vary", "r=1:2:3", "--vary", "X=0:1:2", "--csv", "-"}), 64,
         "plane needs --measure"},
        {With({"plane", "--measure", "speed"}), 64,
         "option --measure takes lyapunov, period or escape, not 'speed'"},
        {With({"plane", "--tolerance", "-1"}), 64,
         "option --tolerance takes a real of at least 0, not '-1'"},
        {With({"fixed", "--png", "f.png"}), 64, "option --png does not apply to fixed"},
        {With({"fixed", "--box", "1"}), 64, "option --box takes LOW:HIGH, not '1'"},
        {With({"fixed", "--max-period", "0"}), 64,
         "option --max-period needs a whole number from 1 to 100000, not '0'"},
        {With({"fixed", "--steps", "1000"}), 64,
         "option --steps applies to fixed only with --attractor"},
        {With({"fixed", "--cells", "64", "--transient", "5"}), 64,
         "option --transient applies to fixed only with --attractor"},
        {With({"cobweb", "--size", "0x5", "--png", "c.png"}), 64,
         "option --size takes WIDTHxHEIGHT, each from 1 to 10000, not '0x5'"},
        {With({"cobweb"}), 64, "cobweb needs --png"},
        {With({"fixed", "--frobnicate"}), 64, "unknown option --frobnicate"},
        {With({"fixed", "--engine", "fast"}), 64,
         "option --engine takes reference, compiled or jit, not 'fast'"},
        {With({"fixed", "other.frm"}), 64,
         "only one formula file may be given, not also 'logistic.frm'"},
        {{"fixed"}, 64, "no formula file given"},
        // A single-valued option given twice would keep its last value only.
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--plot=X", "--csv", "-"}), 64,
         "option --plot is given more than once; it takes one value"},
        {With({"lyapunov", "--steps", "5", "--steps", "6"}), 64,
         "option --steps is given more than once; it takes one value"},
        {With({"plane", "--csv", "a.csv", "--csv", "b.csv"}), 64,
         "option --csv is given more than once; it takes one value"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--carry=sideways", "--csv", "-"}), 64,
         "option --carry takes up or both, not 'sideways'"},
        {With({"basins", "--csv", "b.csv"}), 64, "basins needs one or two --vary"},
        {With({"basins", "--vary", "X=0:1:3", "--csv", "-"}), 64,
         "basins lists its attractors on standard output: --csv needs a file"},
        {With({"basins", "--vary", "X=0:1:3", "--cells", "0"}), 64,
         "option --cells needs a whole number from 1 to 1073741824, not '0'"},
        // Settings refused once the model is known: status 65, the message alone.
        {With({"lyapunov", "--exponents", "2"}), 65, "--exponents: the model has 1 variable"},
        {With({"orbit", "--vary", "Q=1:2:3", "--plot", "X", "--csv", "-"}), 65,
         "--vary: the model has no constant or variable Q"},
        {With({"orbit", "--vary", "r=1:2:0", "--plot", "X", "--csv", "-"}), 65,
         "--vary: COUNT must be at least 1, not 0 in 'r=1:2:0'"},
        {With({"orbit", "--vary", "r=1:2:-4", "--plot", "X", "--csv", "-"}), 65,
         "--vary: COUNT must be at least 1, not -4 in 'r=1:2:-4'"},
        {With({"orbit", "--vary", "r=2:1:5", "--plot", "X", "--csv", "-"}), 65,
         "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'r=2:1:5'"},
        {With({"orbit", "--vary", "r=2:2:3", "--plot", "X", "--csv", "-"}), 65,
         "--vary: FROM must be below TO, unless FROM = TO with COUNT 1, in 'r=2:2:3'"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "r", "--csv", "-"}), 65,
         "--plot: the model has no variable r"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--y-range", "1:0", "--csv", "-"}), 65,
         "--y-range: LOW must be below HIGH, not '1:0'"},
        {With({"plane", "--vary", "r=1:2:3", "--vary", "R=0:1:2", "--measure", "period", "--csv",
               "-"}),
         65, "--vary: R is varied twice"},
        {With({"fixed", "--box", "2:2"}), 65, "--box: LOW must be below HIGH, not '2:2'"},
        // The pictures' colour scale: planes only, known maps, and a range that is one.
        {With({"plane", "--vary", "a=1:1.4:4", "--vary", "b=0:0.3:3", "--measure", "lyapunov",
               "--colormap", "rainbow", "--png", "p.png"},
              henon),
         64, "option --colormap takes diverging, viridis, cividis or grey, not 'rainbow'"},
        {With({"plane", "--vary", "a=1:1.4:4", "--vary", "b=0:0.3:3", "--measure", "period",
               "--colormap", "grey", "--png", "p.png"},
              henon),
         64, "plane --measure period has fixed colours: no --colormap or --color-range"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--color-range", "0:1", "--png",
               "p.png"}),
         64, "option --color-range does not apply to orbit"},
        {With({"plane", "--vary", "a=1:1.4:4", "--vary", "b=0:0.3:3", "--measure", "lyapunov",
               "--color-range", "1:0", "--png", "p.png"},
              henon),
         65, "--color-range: LOW must be below HIGH, not '1:0'"},
        {With({"orbit", "--vary", "r=1:2:268435457", "--plot", "X", "--csv", "-"}), 65,
         "--vary: COUNT must be at most 268435456 in 'r=1:2:268435457'"},
        {With(
             {"orbit", "--vary", "r=1:2:2000000", "--plot", "X", "--record", "1000", "--csv", "-"}),
         65, "orbit: COUNT x --record is more than 268435456 values"},
        {With({"plane", "--vary", "r=1:2:100000", "--vary", "X=0:1:100000", "--measure", "escape",
               "--csv", "-"}),
         65, "plane: COUNT1 x COUNT2 is more than 268435456 points"},
        {With({"orbit", "--vary", "X=0:1:3", "--plot", "X", "--carry", "--csv", "-"}), 65,
         "--carry: X is a start value, which the carried state replaces: vary a constant"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--png-plot", "Y", "--csv", "-"}), 65,
         "--png-plot: Y is not one of --plot"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X,Q", "--csv", "-"}), 65,
         "--plot: the model has no variable Q"},
        {With({"basins", "--vary", "r=1:2:3"}), 65,
         "basins: --vary r is no variable: basins vary start values"},
        {With({"basins", "--vary", "X=0:1:20000", "--vary", "Y=0:1:20000"}, henon), 65,
         "basins: N x M is more than 268435456 starts"},
        {With({"cobweb", "--png", "c.png"}, henon), 65,
         "cobweb: the model has 2 variables, a cobweb needs one"},
        {With({"cobweb", "--png", "c.png", "--x-range", "1:-1"}), 65,
         "--x-range: LOW must be below HIGH, not '1:-1'"},
        // Files, formulas and values.
        {{"fixed", "missing.frm"}, 66, "missing.frm: No such file or directory"},
        {{"fixed", "--values", "missing.val", "logistic.frm"},
         66,
         "missing.val: No such file or directory"},
        {{"fixed", "bad.frm"}, 1, "Errors in file with formulas, see PARSE.LOG for details"},
        {{"fixed", "logistic.frm"}, 2, "Initial state is undefined"},
        {{"fixed", "--set", "X=0.5", "logistic.frm"}, 2, "Not all initial values are defined"},
        {With({"orbit", "--vary", "r=1:2:3", "--plot", "X", "--csv", "no/such/dir.csv"}), 66,
         "no/such/dir.csv: No such file or directory"},
    };
    // One directory serves all rows, so a new row must not rely on a file that an earlier one may
    // have left, and missing.frm and missing.val must never be created here.
    ToolDir dir;
    // The plus sign has no right operand, so the formula cannot be parsed. This feeds the row that
    // expects status 1.
    dir.Write("bad.frm", "dX/dt= 1 +;\n");
    // The --png test below compares whole words, so the row with --png-plot still runs in a build
    // without pictures.
    for (const Refusal& c : cases) {
        // A build without pictures refuses --png itself.
        if (!PlotPicturesAvailable() &&
            std::find(c.Words.begin(), c.Words.end(), "--png") != c.Words.end())
            continue;
        const ToolResult result = dir.Explore(c.Words);
        std::string words;
        // The joined words serve only to identify the failing row in the test output.
        for (const std::string& w : c.Words)
            words += w + " ";
        EXPECT_EQ(result.Status, c.Status) << words << "\n" << result.Err;
        const std::string first = FirstMessage(result.Err);
        // The status decides the form of the message. At 64 the tool's name precedes it, as in
        // "zorv-explore: cobweb needs --png"; at 65, 66, 1 or 2 the line must equal the row's
        // message exactly, without that prefix.
        if (c.Status == 64) {
            EXPECT_EQ(first, std::string("zorv-explore: ") + c.Message) << words;
            // The usage is searched for anywhere in standard error, because it follows the
            // message.
            EXPECT_NE(result.Err.find("Usage: zorv-explore COMMAND"), std::string::npos);
        } else {
            EXPECT_EQ(first, c.Message) << words;
        }
        // Many rows ask for --csv -, which sends the table to standard output. Empty output shows
        // that not even the header row was written before the refusal.
        EXPECT_EQ(result.Out, "") << words;
    }
}

// Whatever the name says: an output that is the same file as an input is refused before
// anything is written, and every input stays as it was.
TEST(ExploreRefusals, AnOutputThatIsAnInputIsRefusedBeforeAnythingIsWritten) {
    // Reason is the message without the "zorv-explore: " prefix. It quotes both paths as they were
    // typed, so "./link.frm" keeps its leading "./".
    struct Case {
        std::vector<std::string> Words;
        const char* Reason;
    };
    // A complete sweep that lacks only its output option, so the output added by a case is the one
    // thing left to refuse.
    const std::vector<std::string> orbit = {"orbit", "--vary", "r=3:4:3", "--plot", "X"};
    // Appends options as With appends a model, also on a copy. It is applied first, inside With,
    // so that the formula file still ends the command line.
    const auto plus = [](std::vector<std::string> words, const std::vector<std::string>& more) {
        words.insert(words.end(), more.begin(), more.end());
        return words;
    };
    // The rows cover formula, values and bounds files. "./link.frm" shares no name with
    // logistic.frm, so comparing path texts could not find that clash; the two are one file
    // through a hard link made below.
    std::vector<Case> cases = {
        {With({"lyapunov", "--log", "logistic.frm"}),
         "--log 'logistic.frm' is the formula file 'logistic.frm', which it would overwrite"},
        {With({"lyapunov", "--log", "./link.frm"}),
         "--log './link.frm' is the formula file 'logistic.frm', which it would overwrite"},
        {With(plus(orbit, {"--csv", "logistic.val"})),
         "--csv 'logistic.val' is the values file 'logistic.val', which it would overwrite"},
        {With({"fixed", "--bounds", "m.bou", "--csv", "m.bou"}),
         "--csv 'm.bou' is the bounds file 'm.bou', which it would overwrite"},
    };
    // Without picture support --png is refused with a different message, so these cases are added
    // only when pictures are available.
    if (PlotPicturesAvailable()) {
        cases.push_back(
            {With(plus(orbit, {"--png", "logistic.val"})),
             "--png 'logistic.val' is the values file 'logistic.val', which it would overwrite"});
        // Here two outputs clash, and nothing in the test creates out.x. The tool has to see that
        // "out.x" and "./out.x" are one path even though there is no existing file to compare.
        cases.push_back({With(plus(orbit, {"--csv", "out.x", "--png", "./out.x"})),
                         "--png './out.x' is the same file as --csv 'out.x'"});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Reason);
        // Each case gets a fresh directory, so an input damaged by one failing case cannot affect
        // the next.
        ToolDir dir;
        dir.Write("m.bou", "X < 5\n");
        // Gives the formula file a second name for the same data. Writing through link.frm would
        // change logistic.frm too, which the comparison after the run would show.
        std::filesystem::create_hard_link(dir.Path / "logistic.frm", dir.Path / "link.frm");
        // The contents are taken before the run, as the reference for the checks after it.
        const std::string formulas = dir.Read("logistic.frm");
        const std::string values = dir.Read("logistic.val");
        const ToolResult result = dir.Explore(c.Words);
        EXPECT_EQ(result.Status, 64);
        EXPECT_EQ(FirstMessage(result.Err), std::string("zorv-explore: ") + c.Reason);
        EXPECT_EQ(dir.Read("logistic.frm"), formulas);
        EXPECT_EQ(dir.Read("logistic.val"), values);
        EXPECT_EQ(dir.Read("m.bou"), "X < 5\n");
        // The parse log appears once the tool loads a model, so its absence shows that the refusal
        // came before that step.
        EXPECT_FALSE(std::filesystem::exists(dir.Path / "parse.log"));
    }
}

TEST(ExploreRefusals, HelpPrintsTheUsage) {
    ToolDir dir;
    // The second command line lacks everything plane requires, its --vary options and --measure,
    // so it also checks that --help takes precedence over those refusals.
    for (const std::vector<std::string>& words :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"plane", "--help"}}) {
        const ToolResult result = dir.Explore(words);
        EXPECT_EQ(result.Status, 0);
        // 47 is the length of the expected first line with its line break. Shorter output makes
        // substr return what there is, so the comparison fails without an exception.
        EXPECT_EQ(result.Out.substr(0, 47), "Usage: zorv-explore COMMAND [OPTIONS] FORMULAS\n");
        // Requested help goes to standard output and leaves standard error empty, the reverse of a
        // refusal, whose usage goes to standard error.
        EXPECT_EQ(result.Err, "");
    }
}

} // namespace
} // namespace zorv::test
