#include "batch/BatchOptions.h"

#include <array>
#include <charconv>

namespace zorv {

const std::string_view UsageText =
    "Usage: zorv-batch [OPTIONS] FORMULAS\n"
    "Reads a formula file and, with --values, runs the model without windows.\n"
    "\n"
    "  --values FILE          an initial values file; may be repeated, read in order\n"
    "  --bounds FILE          a bounds file; may be repeated, read in order\n"
    "  --log FILE             the parse log (default parse.log)\n"
    "  --print-model          print the model after a successful formula load\n"
    "  --calls N              make at most N engine calls (default 100)\n"
    "  --steps N              stop once the step has advanced N or more steps\n"
    "  --on-undefined yes|no  the answer when a variable becomes undefined (default yes)\n"
    "  --csv FILE             write the trajectory as CSV ('-' for standard output)\n"
    "  --values-window        print the lines of the values window at the end\n"
    "  --help                 print this text\n"
    "\n"
    "An option's value follows as the next word or after '=' (--calls=5).\n"
    "Exit status: 0 done, 1 errors in the formula file, 2 the run cannot start,\n"
    "64 bad command line, 66 a file cannot be opened or created.\n";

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

// The plot window's options come with the plot picture.
std::string NotAvailable(std::string_view name) {
    return "option " + std::string(name) + " is not available yet";
}

const std::array<OptionRule, 16> OptionRules = {{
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
    {"--png", true, [](BatchOptions&, std::string_view) { return NotAvailable("--png"); }},
    {"--plot", true, [](BatchOptions&, std::string_view) { return NotAvailable("--plot"); }},
    {"--x-range", true, [](BatchOptions&, std::string_view) { return NotAvailable("--x-range"); }},
    {"--y-range", true, [](BatchOptions&, std::string_view) { return NotAvailable("--y-range"); }},
    {"--size", true, [](BatchOptions&, std::string_view) { return NotAvailable("--size"); }},
    {"--colors", true, [](BatchOptions&, std::string_view) { return NotAvailable("--colors"); }},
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
    return line;
}

} // namespace zorv
