#pragma once
// What the command-line tools add to the check of outputs against inputs: standard output,
// and the parse log named as the user named it.

#include "files/FileIdentity.h"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

// What is wrong when standard output is a regular file that is one of the inputs (`>> m.val`,
// `1<>m.frm`): whatever the tool prints there would be written into it.
std::optional<std::string> StandardOutputOverwritesInput(const std::vector<NamedFile>& inputs);

// The parse log as an output: "--log" where that option named it, else "the parse log" (its
// default name is no option the user gave).
NamedFile ParseLogOutput(const std::string& logFile);

} // namespace zorv
