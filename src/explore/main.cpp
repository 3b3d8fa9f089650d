// zorv-explore: orbit diagrams, Lyapunov exponents, parameter planes, fixed points and
// cobwebs of a model (see the README for the commands).

#include "cli/OutputSafety.h"
#include "cli/PictureSupport.h"
#include "cli/PictureTool.h"
#include "cli/StandardStreams.h"
#include "explore/ExploreOptions.h"
#include "explore/ExploreSession.h"
#include "explore/Progress.h"
#include "model/EngineOptions.h"

#include <iostream>
#include <string_view>
#include <vector>

namespace {

int Run(const std::vector<std::string_view>& words) {
    zorv::ExploreCommandLine line = zorv::ParseExploreCommandLine(words);
    if (!line.Error.empty()) {
        std::cerr << "zorv-explore: " << line.Error << '\n' << zorv::ExploreUsageText;
        return zorv::ExitStatus::BadCommandLine;
    }
    if (line.Help) {
        std::cout << zorv::ExploreUsageText;
        return zorv::ExitStatus::Done;
    }
    // Tested before RunExplore starts, so a command whose output would overwrite its input ends
    // here with the usage text.
    if (const auto clash = zorv::ExploreOutputOverwritesInput(line.Options)) {
        std::cerr << "zorv-explore: " << *clash << '\n' << zorv::ExploreUsageText;
        return zorv::ExitStatus::BadCommandLine;
    }
    line.Options.Engine.Native = zorv::NativeOptionsFromEnvironment();
    if (line.Options.Pictures()) {
        // A value here is the exit status of the whole command; without one, this process goes on
        // and does the work itself.
        if (const auto stop = zorv::HandOverToPictureTool("zorv-explore", words))
            return *stop;
    }
    // A stop signal that arrived earlier becomes the stop request here, so RunExplore already
    // finds InterruptRequested set.
    zorv::WatchForInterrupts();
    // A named object, so that it lives until RunExplore has returned.
    const zorv::PictureSupport pictures(line.Options.Pictures());
    return zorv::RunExplore(line.Options, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    return zorv::RunTool(argc, argv, Run);
}
