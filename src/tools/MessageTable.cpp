// zorv-message-table: prints the table of the parse log's messages with their English
// readings, as the README (--markdown) and the help page (--html) hold it.

#include "files/ParseMessageTable.h"

#include <iostream>
#include <string_view>

int main(int argc, char** argv) {
    const std::string_view form = argc > 1 ? argv[1] : "--markdown";
    if (form == "--markdown") {
        std::cout << zorv::ParseMessageTableMarkdown();
        return 0;
    }
    if (form == "--html") {
        std::cout << zorv::ParseMessageTableHtml();
        return 0;
    }
    std::cerr << "Usage: zorv-message-table [--markdown|--html]\n";
    return 64;
}
