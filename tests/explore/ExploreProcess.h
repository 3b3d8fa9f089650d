#pragma once
// Runs zorv-explore (or zorv-batch) in a fresh temporary directory holding the examples.

#include <gtest/gtest.h>

#include "../batch/ToolProcess.h"

#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

class ToolDir : public ProcessDir {
public:
    ToolDir() : ProcessDir("zorv-explore-test") {
        CopyExamples({"logistic.frm", "logistic.val", "henon.frm", "henon.val"});
    }

    // environment (assignments) is given to the shell as it stands.
    ToolResult Explore(const std::vector<std::string>& words,
                       const std::string& environment = "") const {
        return Run(ZORV_EXPLORE_EXE, words, environment);
    }
    ToolResult Batch(const std::vector<std::string>& words) const {
        return Run(ZORV_BATCH_EXE, words);
    }
};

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
