// The formula file reader on any bytes: a model, when one comes back, satisfies every
// invariant, and the log starts with the echo of the first line.

#include "FuzzInput.h"
#include "ModelInvariants.h"

#include <sstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, std::size_t size) {
    using namespace zorv;
    const std::string text(fuzz::AsText(data, size));
    std::istringstream formulas(text);
    std::ostringstream log;
    const auto model = ReadFormulaFile(formulas, log);
    fuzz::Require(!formulas.bad(), "a string stream never fails");
    if (model)
        fuzz::CheckModel(*model);
    const std::string echo = log.str();
    if (!text.empty())
        fuzz::Require(echo.rfind("1: ", 0) == 0, "the echo starts with line 1");
    return 0;
}
