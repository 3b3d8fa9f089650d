#pragma once
// Runs the zorv-batch executable in a fresh temporary directory holding small fixture files,
// and keeps what it printed and its exit status.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

struct BatchResult {
    int Status = -1;
    std::string Out;
    std::string Err;
};

class BatchDir {
public:
    BatchDir() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "zorv-batch-test-XXXXXX").string();
        Path = mkdtemp(pattern.data());
    }
    ~BatchDir() {
        std::error_code ignored;
        std::filesystem::remove_all(Path, ignored);
    }
    BatchDir(const BatchDir&) = delete;
    BatchDir& operator=(const BatchDir&) = delete;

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

    // zorv-batch with these words, run in this directory; environment (assignments) and
    // redirect are given to the shell as they stand.
    BatchResult Run(const std::vector<std::string>& words, const std::string& environment = "",
                    const std::string& redirect = ">.out 2>.err") const {
        std::string command =
            "cd " + Quote(Path.string()) + " && " + environment + " " + Quote(ZORV_BATCH_EXE);
        for (const std::string& word : words)
            command += " " + Quote(word);
        command += " " + redirect;
        const int raw = std::system(command.c_str());
        BatchResult result;
        result.Status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
        result.Out = Read(".out");
        result.Err = Read(".err");
        std::filesystem::remove(Path / ".out");
        std::filesystem::remove(Path / ".err");
        return result;
    }

    std::filesystem::path Path;

    static std::string Quote(const std::string& word) {
        std::string quoted = "'";
        for (const char c : word)
            quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        return quoted + "'";
    }
};

// Lines joined with line ends, each line ended.
inline std::string Lines(std::initializer_list<const char*> lines) {
    std::string text;
    for (const char* line : lines)
        text += std::string(line) + "\n";
    return text;
}

} // namespace zorv::test
