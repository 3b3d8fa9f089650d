#pragma once
// An output never destroys an input: an output that is the same file as an input (the same
// device and inode, whatever the name: a link, "./m.frm", /proc/self/fd/N), or as another
// output, is found before anything is opened for writing. Every tool and the Python module
// ask this one check.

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

// The files a model is read from: the formula file, then every values and bounds file.
std::vector<NamedFile> ModelInputs(const std::string& formulaFile,
                                   const std::vector<std::string>& valuesFiles,
                                   const std::vector<std::string>& boundsFiles);

} // namespace zorv
