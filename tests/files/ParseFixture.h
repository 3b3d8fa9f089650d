#pragma once
// Reading a whole formula file from a text, for the tests of the formula file reader.

#include "files/FormulaFileParser.h"

#include <memory>
#include <sstream>
#include <string>

namespace zorv::test {

struct Loaded {
    std::unique_ptr<FormulaSystem> Model;
    std::string Log;
};

inline Loaded Load(const std::string& text) {
    std::istringstream file(text);
    std::ostringstream log;
    Loaded loaded;
    loaded.Model = ReadFormulaFile(file, log);
    loaded.Log = log.str();
    return loaded;
}

} // namespace zorv::test
