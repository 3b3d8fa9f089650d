// The formula file reader on any bytes: a model, when one comes back, satisfies every
// invariant, and the log starts with the echo of the first line. Read again with a sink for
// the findings, the log and the model are the same, and every finding names a line read.

#include "FuzzInput.h"
#include "ModelInvariants.h"

#include "files/Diagnostics.h"

#include <algorithm>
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

    std::istringstream again(text);
    std::ostringstream logAgain;
    Diagnostics sink;
    const auto modelAgain = ReadFormulaFile(again, logAgain, &sink);
    fuzz::Require(logAgain.str() == echo, "a sink leaves the log as it is");
    fuzz::Require((modelAgain != nullptr) == (model != nullptr), "a sink leaves the model");
    const auto logLines = static_cast<int32_t>(std::count(echo.begin(), echo.end(), '\n'));
    for (const Finding& finding : sink.Findings()) {
        fuzz::Require(finding.Where.Line >= 0 && finding.Where.Column >= 0, "a place in the file");
        fuzz::Require(finding.LogLine < logLines, "a log line written");
    }
    return 0;
}
