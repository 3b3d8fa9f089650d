#pragma once
// Runs one of the command-line tools in a fresh temporary directory holding small fixture
// files, and keeps what it printed and its exit status.

#include <sys/wait.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

struct ToolResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

// The word as one shell word, whatever it holds.
inline std::string Quote(const std::string& word) {
    std::string quoted = "'";
    for (const char c : word)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

class ProcessDir {
public:
    // The directory's name starts with prefix, so that one left behind tells which tests made it.
    explicit ProcessDir(const std::string& prefix) {
        std::string pattern =
            (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
        Path = mkdtemp(pattern.data());
    }
    ~ProcessDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    ProcessDir(const ProcessDir&) = delete;
    ProcessDir& operator=(const ProcessDir&) = delete;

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
    // The files whose names begin with a dot, in order of name: a temporary file left behind
    // by a write that failed shows here (the tool's own .out and .err are gone by then).
    std::vector<std::string> Hidden() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(Path)) {
            const std::string name = entry.path().filename().string();
            if (name.front() == '.')
                names.push_back(name);
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    // Files of examples/, so that commands can name them as the README does.
    void CopyExamples(std::initializer_list<const char*> names) const {
        for (const char* name : names)
            std::filesystem::copy_file(std::filesystem::path(ZORV_EXAMPLES) / name, Path / name);
    }

    // exe with these words, run in this directory; environment (assignments) and redirect are
    // given to the shell as they stand.
    ToolResult Run(const char* exe, const std::vector<std::string>& words,
                   const std::string& environment = "",
                   const std::string& redirect = ">.out 2>.err") const {
        std::string command =
            "cd " + Quote(Path.string()) + " && " + environment + " " + Quote(exe);
        for (const std::string& word : words)
            command += " " + Quote(word);
        command += " " + redirect;
        const int raw = std::system(command.c_str());
        ToolResult result;
        result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.Out = Read(".out");
        result.Err = Read(".err");
        std::filesystem::remove(Path / ".out");
        std::filesystem::remove(Path / ".err");
        return result;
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

} // namespace zorv::test
