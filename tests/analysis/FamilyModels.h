#pragma once
// Models for the tests of families of runs, read from formula text by the formula reader and
// given their values by settings, as the tools load them.

#include "analysis/RunFamily.h"
#include "files/FormulaFileParser.h"
#include "files/InitialState.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace zorv::test {

struct LoadedModel {
    std::unique_ptr<FormulaSystem> Model;
    std::unique_ptr<InitialState> State;
};

inline LoadedModel LoadModel(const std::string& formulas, const std::vector<std::string>& values,
                             Precision precision = Precision::Single) {
    LoadedModel loaded;
    std::istringstream file(formulas);
    std::ostringstream log;
    EngineOptions options;
    options.Real = precision;
    loaded.Model = ReadFormulaFile(file, log, nullptr, options);
    EXPECT_TRUE(loaded.Model) << log.str();
    if (!loaded.Model)
        return loaded;
    loaded.State = std::make_unique<InitialState>();
    loaded.State->AttachModel(*loaded.Model);
    for (const std::string& line : values)
        EXPECT_TRUE(ApplySetting(*loaded.State, line)) << line;
    return loaded;
}

inline LoadedModel Logistic(const std::string& r, Precision precision = Precision::Single) {
    return LoadModel("dX/dt= r*X*(1 - X);\n", {"X = 0.2", "r = " + r}, precision);
}

inline LoadedModel Henon() {
    return LoadModel("dX/dt= 1 - a*X*X + Y;\ndY/dt= b*X;\n",
                     {"X = 0", "Y = 0", "a = 1.4", "b = 0.3"});
}

} // namespace zorv::test
