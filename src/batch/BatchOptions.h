#pragma once
// The command line of zorv-batch: options in the form "--name VALUE" or "--name=VALUE", and
// the one formula file.

#include "batch/PlotRequest.h"
#include "cli/ModelLoader.h"
#include "model/EngineOptions.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace zorv {

struct BatchOptions {
    std::string FormulaFile;
    std::vector<std::string> ValuesFiles; // read in order into one initial-state record
    std::vector<std::string> BoundsFiles; // read in order
    std::vector<std::string> Settings;    // --set lines, after the values files, in order
    std::string LogFile = DefaultLogFile;
    bool PrintModel = false;
    int32_t Calls = 100;                // at most this many engine calls
    bool CallsGiven = false;            // without --calls, --steps N allows N calls
    std::optional<int32_t> Steps;       // stop once the step has advanced this far
    bool ContinueOnUndefined = true;    // the answer to the undefined-variable question
    std::optional<std::string> CsvFile; // "-" is standard output
    bool ValuesWindow = false;
    PlotRequest Plot;              // --png and the options of its plot
    EngineOptions Engine;          // --engine; native code as the environment asks, set by main
    bool QuietDiagnostics = false; // no file:line: diagnostics on standard error
};

struct CommandLine {
    BatchOptions Options;
    bool Help = false;
    std::string Error; // what is wrong with the command line; empty when it is good
};

// An output (--log, --csv, --png) that is another output or an input: what is wrong, naming
// both; nothing is opened for writing before this is asked.
std::optional<std::string> OutputOverwritesInput(const BatchOptions& options);

// The words after the program's name.
CommandLine ParseCommandLine(std::span<const std::string_view> words);

// The usage text, ending with a line end.
extern const std::string_view UsageText;
// The usage text and a last line that says which engine runs without --engine here.
std::string UsageWithEngine();

} // namespace zorv
