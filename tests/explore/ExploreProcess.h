#pragma once
// Runs zorv-explore (or zorv-batch) in a fresh temporary directory holding small fixture
// files, and keeps what it printed and its exit status.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

struct ToolResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

inline std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class ToolDir {
public:
    ToolDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorv-explore-test-XXXXXX").string();
        Path = mkdtemp(pattern.data());
        // The examples, so that commands can name them as the README does.
        for (const char* name : {"logistic.frm", "logistic.val", "henon.frm", "henon.val"})
            std::filesystem::copy_file(std::filesystem::path(ZORV_EXAMPLES) / name, Path / name);
    }
    ~ToolDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    ToolDir(const ToolDir&) = delete;
    ToolDir& operator=(const ToolDir&) = delete;

    void Write(const std::string& name, const std::string& text) const {
        std::ofstream(Path / name, std::ios::binary) << text;
    }
    std::string Read(const std::string& name) const {
        std::ifstream file(Path / name, std::ios::binary);
        std::ostringstream text;
        text << file.rdbuf();
        return text.str();
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(Path / name); }

    // The tool with these words, run in this directory; environment (assignments) is given to
    // the shell as it stands.
    ToolResult Run(const char* exe, const std::vector<std::string>& words,
                   const std::string& environment = "") const {
        std::string command =
            "cd " + Quote(Path.string()) + " && " + environment + " " + Quote(exe);
        for (const std::string& word : words)
            command += " " + Quote(word);
        command += " >.out 2>.err";
        const int raw = std::system(command.c_str());
        ToolResult result;
        result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.Out = Read(".out");
        result.Err = Read(".err");
        std::filesystem::remove(Path / ".out");
        std::filesystem::remove(Path / ".err");
        return result;
    }
    ToolResult Explore(const std::vector<std::string>& words,
                       const std::string& environment = "") const {
        return Run(ZORV_EXPLORE_EXE, words, environment);
    }
    ToolResult Batch(const std::vector<std::string>& words) const {
        return Run(ZORV_BATCH_EXE, words);
    }

    std::filesystem::path Path;
};

// The lines of a text, without their line ends.
inline std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

inline std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    std::string field;
    std::istringstream in(line);
    while (std::getline(in, field, ','))
        fields.push_back(field);
    if (!line.empty() && line.back() == ',')
        fields.emplace_back();
    return fields;
}

} // namespace zorv::test
