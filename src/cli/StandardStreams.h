#pragma once
// What was written to standard output and standard error must have arrived there: a failure
// (a full disk, /dev/full) turns the exit status into 66. A failure of standard output is told
// on standard error while that still works; one of standard error silently. A pipe closed by
// its reader (`| head`) ends the tool by SIGPIPE, quietly, as it ends other tools.

#include <ostream>
#include <string_view>
#include <vector>

namespace zorv {

// The exit status once both streams are flushed: status, or 66 after a failure. A failure of
// standard output that the run has already reported (status 66) is not told again.
int StatusAfterOutput(int status, std::ostream& out, std::ostream& err);

// A standard descriptor the tool was started without (`2>&-`) is taken by /dev/null opened
// for reading only, before any file is opened: no output file can then become standard
// error and receive its messages, and a write to the closed stream still fails.
void TakeClosedStandardDescriptors();

// A tool's main: the stop signals caught (CatchEarlySignals), the closed standard descriptors
// taken, run given the words after the program's name, and its status once both streams are
// flushed.
int RunTool(int argc, char** argv, int (*run)(const std::vector<std::string_view>& words));

} // namespace zorv
