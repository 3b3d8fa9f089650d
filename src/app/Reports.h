#pragma once
// What the report windows show: the parse log decoded from Windows-1251 with every error
// marked and followed by its English reading, the values no file has given yet, and the lines
// of a values or bounds file that were refused or ignored.

#include "app/ReportWindow.h"
#include "files/Diagnostics.h"

#include <cstddef>
#include <string_view>
#include <vector>

namespace zorv {

class InitialState;

inline const QString ParseLogTitle = QStringLiteral("Parse log");
inline const QString MissingValuesTitle = QStringLiteral("Missing values");
inline const QString FindingsTitle = QStringLiteral("Findings");

// log: the parse log's bytes; findings: what the formula reader reported while writing it.
std::vector<ReportLine> ParseLogLines(std::string_view log, const std::vector<Finding>& findings);

std::vector<ReportLine> MissingValueLines(const InitialState& state);

// "FILE:" and then every finding as "line N: what", in the order of the lines; then "and N
// more findings in FILE" when the sink passed over N.
std::vector<ReportLine> FindingLines(const QString& file, std::vector<Finding> findings,
                                     std::size_t passedOver = 0);

} // namespace zorv
