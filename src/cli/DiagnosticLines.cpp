#include "cli/DiagnosticLines.h"

#include "files/TextEncoding.h"

#include <algorithm>
#include <vector>

namespace zorv {

namespace {

std::string_view KindText(FindingKind kind) {
    switch (kind) {
    case FindingKind::Error:
        return "error";
    case FindingKind::Warning:
        return "warning";
    case FindingKind::Note:
        break;
    }
    return "note";
}

} // namespace

// A line always starts with a place and a kind, or with "note: ", so that no line of the
// messages the simulator would show can be taken for one.
std::string DiagnosticLine(std::string_view file, const Finding& finding) {
    std::string line;
    if (finding.Kind == FindingKind::Note)
        return "note: " + finding.Text;
    line += file;
    line += ":" + std::to_string(finding.Where.Line > 0 ? finding.Where.Line : 1);
    if (finding.Where.Column > 0)
        line += ":" + std::to_string(finding.Where.Column);
    line += ": ";
    line += KindText(finding.Kind);
    // A reason may quote the file's own Windows-1251 bytes.
    line += ": " + ReadableUtf8(finding.Text);
    if (!finding.LogText.empty())
        line += " [" + finding.LogText + "]";
    return line;
}

// In the order of the lines, as a compiler gives them; findings of one line keep the order
// they were found in. The findings a limited sink passed over are counted in a note.
void PrintFindings(std::ostream& err, std::string_view file, Diagnostics& sink) {
    const std::size_t passedOver = sink.PassedOver();
    std::vector<Finding> findings = sink.Take();
    std::stable_sort(findings.begin(), findings.end(), [](const Finding& a, const Finding& b) {
        return a.Where.Line < b.Where.Line;
    });
    for (const Finding& finding : findings)
        err << DiagnosticLine(file, finding) << '\n';
    if (passedOver > 0)
        err << "note: " << MoreFindingsText(file, passedOver) << '\n';
}

std::string ParseLogNote(std::string_view logFile) {
    std::string quoted(logFile);
    if (quoted.find_first_of(" '\"\\$`") != std::string::npos) {
        std::string escaped = "'";
        for (const char c : quoted)
            escaped += c == '\'' ? std::string("'\\''") : std::string(1, c);
        quoted = escaped + "'";
    }
    return "note: the parse log " + std::string(logFile) +
           " holds every line with its messages, in Windows-1251; in a UTF-8 terminal: "
           "iconv -f cp1251 -t utf-8 " +
           quoted;
}

} // namespace zorv
