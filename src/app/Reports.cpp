/*
 * Turns a parse log, a list of findings or the values still missing into lines for a report
 * window. The functions build the text and give each line a kind; the colours are left to the
 * window that shows them.
 */
#include "app/Reports.h"

#include "files/MissingValues.h"
#include "platform/Cp1251.h"

#include "files/TextEncoding.h"

#include <algorithm>
#include <map>

namespace zorv {

namespace {

// The reading goes under the marker, as far in as the marker's first character.
QString Indent(const QString& line) {
    // Only spaces count, so a tab ends the indent. A line of three spaces and a caret gives 3
    // blanks, and a line of nothing but spaces gives its whole length.
    qsizetype blanks = 0;
    while (blanks < line.size() && line[blanks] == u' ')
        ++blanks;
    return QString(blanks, u' ');
}

} // namespace

std::vector<ReportLine> ParseLogLines(std::string_view log, const std::vector<Finding>& findings) {
    // Keyed by the log line counted from 0. Findings with a negative LogLine get no entry, and
    // emplace keeps the first finding when several name the same line.
    std::map<int32_t, const Finding*> byLogLine;
    for (const Finding& finding : findings)
        if (finding.LogLine >= 0)
            byLogLine.emplace(finding.LogLine, &finding);
    std::vector<ReportLine> lines;
    int32_t index = 0;
    // A newline at the very end adds no empty line: for "a\nb\n" start reaches 4, the size, after
    // two lines. A last line without a newline runs to the end of the log.
    for (std::size_t start = 0; start < log.size(); ++index) {
        std::size_t end = log.find('\n', start);
        if (end == std::string_view::npos)
            end = log.size();
        const QString text = Cp1251ToUnicode(log.substr(start, end - start));
        start = end + 1;
        const auto found = byLogLine.find(index);
        if (found == byLogLine.end()) {
            lines.push_back({text, ReportLine::Kind::Plain});
            continue;
        }
        lines.push_back({text, ReportLine::Kind::Marked});
        lines.push_back({Indent(text) + QString::fromStdString(found->second->Text),
                         ReportLine::Kind::Reading});
    }
    return lines;
}

std::vector<ReportLine> FindingLines(const QString& file, std::vector<Finding> findings,
                                     std::size_t passedOver) {
    // Stable, so that findings on the same line keep the order they came in.
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.Where.Line < b.Where.Line;
    });
    std::vector<ReportLine> lines{{file + QStringLiteral(":"), ReportLine::Kind::Plain}};
    for (const Finding& finding : findings) {
        const QString kind = finding.Kind == FindingKind::Warning ? QStringLiteral("warning")
                                                                  : QStringLiteral("error");
        // A line number below 1 is shown as 1.
        lines.push_back(
            {QStringLiteral("line %1: %2: ").arg(std::max(finding.Where.Line, 1)).arg(kind) +
                 QString::fromStdString(ReadableUtf8(finding.Text)),
             ReportLine::Kind::Marked});
    }
    if (passedOver > 0)
        lines.push_back({QString::fromStdString(MoreFindingsText(file.toStdString(), passedOver)),
                         ReportLine::Kind::Plain});
    return lines;
}

std::vector<ReportLine> MissingValueLines(const InitialState& state) {
    std::vector<ReportLine> lines{
        {QStringLiteral("These have no value yet:"), ReportLine::Kind::Plain}};
    // With nothing missing the heading stands alone.
    for (const MissingValue& missing : MissingValues(state))
        lines.push_back(
            {QString::fromStdString(MissingValueText(missing)), ReportLine::Kind::Marked});
    return lines;
}

} // namespace zorv
