#include "files/FileIdentity.h"

#include <filesystem>
#include <system_error>

namespace zorv {

namespace {

// A file that does not exist yet is no input, so it cannot be one.
bool SameFile(const std::string& a, const std::string& b) {
    std::error_code failed;
    return std::filesystem::equivalent(a, b, failed) && !failed;
}

// Two outputs are one file when they are the same file now, or will be the same once made.
bool SameOutput(const std::string& a, const std::string& b) {
    if (SameFile(a, b))
        return true;
    // Absolute first: the canonical form of a relative name that does not exist yet would stay
    // relative.
    std::error_code failed;
    const auto canonical = [&](const std::string& name) {
        const std::filesystem::path whole = std::filesystem::absolute(name, failed);
        return failed ? whole : std::filesystem::weakly_canonical(whole, failed);
    };
    const std::filesystem::path first = canonical(a);
    if (failed)
        return false;
    const std::filesystem::path second = canonical(b);
    return !failed && first == second;
}

} // namespace

std::vector<NamedFile> ModelInputs(const std::string& formulaFile,
                                   const std::vector<std::string>& valuesFiles,
                                   const std::vector<std::string>& boundsFiles) {
    std::vector<NamedFile> inputs{{"the formula file", formulaFile}};
    for (const std::string& name : valuesFiles)
        inputs.push_back({"the values file", name});
    for (const std::string& name : boundsFiles)
        inputs.push_back({"the bounds file", name});
    return inputs;
}

std::optional<std::string> OutputOverwritesInput(const std::vector<NamedFile>& inputs,
                                                 const std::vector<NamedFile>& outputs) {
    for (std::size_t j = 1; j < outputs.size(); ++j) {
        for (std::size_t i = 0; i < j; ++i) {
            if (SameOutput(outputs[i].Name, outputs[j].Name))
                return outputs[j].What + " '" + outputs[j].Name + "' is the same file as " +
                       outputs[i].What + " '" + outputs[i].Name + "'";
        }
    }
    for (const NamedFile& output : outputs) {
        for (const NamedFile& input : inputs) {
            if (SameFile(output.Name, input.Name))
                return output.What + " '" + output.Name + "' is " + input.What + " '" + input.Name +
                       "', which it would overwrite";
        }
    }
    return std::nullopt;
}

} // namespace zorv
