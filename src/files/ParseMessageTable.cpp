/*
 * Builds a two-column table of the log's messages and their meanings, once as Markdown and once as
 * HTML. Both take their rows from ShownRows, which walks ParseMessageRows in order, joins the
 * parts of a rule line and drops repeats. The rows hold plain text; each form escapes them for its
 * own syntax while writing. Nothing is kept between calls.
 */
#include "files/ParseMessageTable.h"

#include "files/Identifier.h"
#include "files/ParseMessages.h"

#include <algorithm>
#include <string_view>
#include <vector>

namespace zorv {

namespace {

// The texts as the log shows them, without the blanks before them; the explanation of the
// identifier rule is one line in the log, so its parts are shown as one row. A text that two
// parts of the reader write alike is shown once.
struct ShownRow {
    std::string Log;
    std::string English;
};

std::string WithoutLeadingBlanks(std::string_view text) {
    const std::size_t first = text.find_first_not_of(' ');
    // A text of blanks alone has no first non-blank character and comes back unchanged.
    return std::string(first == std::string_view::npos ? text : text.substr(first));
}

std::vector<ShownRow> ShownRows() {
    const auto rule = [](ParseMessage begin) {
        const ParseMessageRow& start = MessageRowOf(begin);
        const ParseMessageRow& end = MessageRowOf(ParseMessage::RuleEnd);
        // The Russian parts already carry the blanks around the number; the English parts have
        // none, so they are added here.
        return ShownRow{WithoutLeadingBlanks(start.Utf8) + std::to_string(MaxIdentifierLength) +
                            std::string(end.Utf8),
                        std::string(start.English) + " " + std::to_string(MaxIdentifierLength) +
                            " " + std::string(end.English)};
    };
    std::vector<ShownRow> rows;
    for (const ParseMessageRow& row : ParseMessageRows()) {
        if (row.Message == ParseMessage::IdentifierRuleBegin ||
            row.Message == ParseMessage::VariableRuleBegin) {
            rows.push_back(rule(row.Message));
            continue;
        }
        // Already joined to both beginnings by the lambda; a row of its own would show half a
        // sentence.
        if (row.Message == ParseMessage::RuleEnd)
            continue;
        std::string log = WithoutLeadingBlanks(row.Utf8);
        std::string english(row.English);
        // In the log a variable's name follows this text, so X is shown in its place. The Russian
        // text ends with a blank, the English does not.
        if (row.Message == ParseMessage::RepeatedFormula) {
            log += "X";
            english += " X";
        }
        // Compared after the blanks are gone: TooManyIdentifiers and TooManyVariables differ only
        // in those, so the later row is dropped and the earlier English stays.
        const bool shown = std::any_of(rows.begin(), rows.end(),
                                       [&](const ShownRow& earlier) { return earlier.Log == log; });
        if (!shown)
            rows.push_back({std::move(log), std::move(english)});
    }
    return rows;
}

std::string EscapedForMarkdown(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        // A bare bar would end the table cell, even inside a code span.
        if (c == '|')
            escaped += '\\';
        escaped += c;
    }
    return escaped;
}

std::string EscapedForHtml(const std::string& text) {
    std::string escaped;
    // A single pass over the source characters, so the ampersands of the entities written here are
    // not escaped again.
    for (const char c : text) {
        switch (c) {
        case '<':
            escaped += "&lt;";
            break;
        case '>':
            escaped += "&gt;";
            break;
        case '&':
            escaped += "&amp;";
            break;
        case '"':
            escaped += "&quot;";
            break;
        default:
            escaped += c;
        }
    }
    return escaped;
}

} // namespace

std::string ParseMessageTableMarkdown() {
    std::string table = "| In the parse log | What it means |\n| --- | --- |\n";
    for (const ShownRow& row : ShownRows())
        table +=
            "| `" + EscapedForMarkdown(row.Log) + "` | " + EscapedForMarkdown(row.English) + " |\n";
    return table;
}

std::string ParseMessageTableHtml() {
    std::string table = "<table>\n<tr><th>In the parse log</th><th>What it means</th></tr>\n";
    for (const ShownRow& row : ShownRows())
        table += "<tr><td><code>" + EscapedForHtml(row.Log) + "</code></td><td>" +
                 EscapedForHtml(row.English) + "</td></tr>\n";
    return table + "</table>\n";
}

} // namespace zorv
