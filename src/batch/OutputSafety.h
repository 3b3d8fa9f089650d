#pragma once
// An output never destroys an input: a parse log, CSV or PNG file, or standard output, that is
// the same file as the formula file, a values file or a bounds file (the same device and
// inode, whatever the name: a link, "./m.frm") is refused before anything is opened for
// writing.

#include "batch/BatchOptions.h"

#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct NamedFile {
    std::string What; // "the formula file", "--log"
    std::string Name;
};

// What is wrong, naming both files, for the first output that is another output (one would
// overwrite the other) or an input; or nothing.
std::optional<std::string> OutputOverwritesInput(const std::vector<NamedFile>& inputs,
                                                 const std::vector<NamedFile>& outputs);
// The same for zorv-batch's options, standard output included.
std::optional<std::string> OutputOverwritesInput(const BatchOptions& options);

// What is wrong when standard output is a regular file that is one of the inputs (`>> m.val`,
// `1<>m.frm`): whatever the tool prints there would be written into it.
std::optional<std::string> StandardOutputOverwritesInput(const std::vector<NamedFile>& inputs);

// The parse log as an output: "--log" where that option named it, else "the parse log" (its
// default name is no option the user gave).
NamedFile ParseLogOutput(const std::string& logFile);

// The files a tool reads: the formula file, then every values and bounds file.
std::vector<NamedFile> ModelInputs(const std::string& formulaFile,
                                   const std::vector<std::string>& valuesFiles,
                                   const std::vector<std::string>& boundsFiles);

} // namespace zorv
