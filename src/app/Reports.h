#pragma once
// What the report windows show: the parse log decoded from Windows-1251 with every error
// marked and followed by its English reading, and the values no file has given yet.

#include "app/ReportWindow.h"
#include "files/Diagnostics.h"

#include <string_view>
#include <vector>

namespace zorv {

class InitialState;

inline const QString ParseLogTitle = QStringLiteral("Parse log");
inline const QString MissingValuesTitle = QStringLiteral("Missing values");

// log: the parse log's bytes; findings: what the formula reader reported while writing it.
std::vector<ReportLine> ParseLogLines(std::string_view log, const std::vector<Finding>& findings);

std::vector<ReportLine> MissingValueLines(const InitialState& state);

} // namespace zorv
