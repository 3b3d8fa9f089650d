#pragma once
// Findings about a model file that a user can act on: where (line and column of the file),
// how bad, and what it means in English. The readers report them to a sink beside what they
// write and return, which stays exactly as it is without one.

#include <cstdint>
#include <string>
#include <vector>

namespace zorv {

enum class FindingKind : uint8_t { Error, Warning, Note };

// A place in a file: 1-based line and byte column as the file holds them (a byte order mark
// not counted); 0 where none applies.
struct SourcePoint {
    int32_t Line = 0;
    int32_t Column = 0;
};

struct Finding {
    FindingKind Kind = FindingKind::Error;
    SourcePoint Where;
    std::string Text;     // English, UTF-8
    std::string LogText;  // the parse log's own message, in UTF-8; empty for other findings
    int32_t LogLine = -1; // the 0-based line of the parse log that holds the message, or -1
};

class Diagnostics {
public:
    void Add(FindingKind kind, SourcePoint where, std::string text) {
        Items.push_back({kind, where, std::move(text), {}, -1});
    }
    void Add(Finding finding) { Items.push_back(std::move(finding)); }

    const std::vector<Finding>& Findings() const { return Items; }
    bool Empty() const { return Items.empty(); }
    // The findings so far, which the sink then forgets.
    std::vector<Finding> Take() {
        std::vector<Finding> taken = std::move(Items);
        Items.clear();
        return taken;
    }

private:
    std::vector<Finding> Items;
};

} // namespace zorv
