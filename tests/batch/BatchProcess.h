#pragma once
// Runs the zorv-batch executable in a fresh temporary directory holding small fixture files.

#include <gtest/gtest.h>

#include "ToolProcess.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace zorv::test {

using BatchResult = ToolResult;

class BatchDir : public ProcessDir {
public:
    BatchDir() : ProcessDir("zorv-batch-test") {}

    // zorv-batch with these words, run in this directory; environment (assignments) and
    // redirect are given to the shell as they stand.
    BatchResult Run(const std::vector<std::string>& words, const std::string& environment = "",
                    const std::string& redirect = ">.out 2>.err") const {
        return ProcessDir::Run(ZORV_BATCH_EXE, words, environment, redirect);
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
