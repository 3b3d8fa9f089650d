// zorv-batch: runs a model without windows (see the README for the options).

#include "batch/BatchOptions.h"
#include "batch/BatchPlot.h"
#include "batch/BatchRun.h"
#include "cli/OutputSafety.h"
#include "cli/PictureTool.h"
#include "cli/StandardStreams.h"
#include "model/EngineOptions.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

// Turns the command line into one batch run or an early exit status: every refusal is decided
// here, before RunBatch loads a model. A parse error is tested before the help request, so a line
// with both ends as BadCommandLine.
int Run(const std::vector<std::string_view>& words) {
    zorv::CommandLine line = zorv::ParseCommandLine(words);
    if (!line.Error.empty()) {
        std::cerr << "zorv-batch: " << line.Error << '\n' << zorv::UsageWithEngine();
        return zorv::ExitStatus::BadCommandLine;
    }
    if (line.Help) {
        std::cout << zorv::UsageWithEngine();
        return zorv::ExitStatus::Done;
    }
    // Must come before RunBatch, which opens the CSV file with truncation: a clash found later
    // would already have emptied the input.
    if (const auto clash = zorv::OutputOverwritesInput(line.Options)) {
        std::cerr << "zorv-batch: " << *clash << '\n' << zorv::UsageWithEngine();
        return zorv::ExitStatus::BadCommandLine;
    }
    line.Options.Engine.Native = zorv::NativeOptionsFromEnvironment();
    if (line.Options.Plot.PngFile) {
        if (const auto stop = zorv::HandOverToPictureTool("zorv-batch", words))
            return *stop;
    }
    // A named local, so it outlives the whole of RunBatch, including the plot drawn and saved in
    // there.
    const zorv::PictureSupport pictures(line.Options.Plot.PngFile.has_value());
    return zorv::RunBatch(line.Options, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    return zorv::RunTool(argc, argv, Run);
}
