#pragma once
// The table of the parse log's messages with their English readings, as the README and the
// help show it; made from the message table itself, so that the documents cannot drift from
// the code (a test compares them, and zorv-message-table prints them).

#include <string>

namespace zorv {

// Markdown rows, header first; every line ends with LF.
std::string ParseMessageTableMarkdown();
// An HTML <table>; every line ends with LF.
std::string ParseMessageTableHtml();

} // namespace zorv
