#pragma once
// Findings about a model file that a user can act on: where (line and column of the file),
// how bad, and what it means in English. The readers report them to a sink beside what they
// write and return, which stays exactly as it is without one.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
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

// How many findings of one file the tools and the simulator show; the rest are only counted.
inline constexpr std::size_t ShownFindingLimit = 1000;

// What stands after the findings shown: "and 2 more findings in FILE".
inline std::string MoreFindingsText(std::string_view file, std::size_t count) {
    return "and " + std::to_string(count) +
           (count == 1 ? " more finding in " : " more findings in ") + std::string(file);
}

class Diagnostics {
public:
    // Keeps every finding, in the order they were found.
    Diagnostics() = default;
    // Keeps the first `limit` findings in the order of the lines (findings of one line in the
    // order they were found, as a stable sort by line gives them) and only counts the rest, so
    // that a file of any number of findings costs no more memory than `limit` of them.
    explicit Diagnostics(std::size_t limit) : Limit(limit) {}

    void Add(FindingKind kind, SourcePoint where, std::string text) {
        Add({kind, where, std::move(text), {}, -1});
    }
    void Add(Finding finding) {
        if (Limit == Unlimited) {
            Items.push_back(std::move(finding));
            return;
        }
        Keep(std::move(finding));
    }

    const std::vector<Finding>& Findings() const { return Items; }
    bool Empty() const { return Items.empty() && Passed == 0; }
    // The findings past the limit, which were counted and not kept.
    std::size_t PassedOver() const { return Passed; }
    // The findings so far, which the sink then forgets, with the count of those passed over.
    std::vector<Finding> Take() {
        std::vector<Finding> taken = std::move(Items);
        Items.clear();
        Passed = 0;
        return taken;
    }

private:
    static constexpr std::size_t Unlimited = std::numeric_limits<std::size_t>::max();

    // The readers find nearly everything in the order of the lines, so a finding mostly goes
    // to the end or is passed over at once; the few found later about an earlier line (the
    // likely typos, the step limit in force) are put in their place.
    void Keep(Finding finding) {
        const auto before = [](const Finding& a, const Finding& b) {
            return a.Where.Line < b.Where.Line;
        };
        if (Items.size() == Limit) {
            if (Limit == 0 || !before(finding, Items.back())) {
                ++Passed;
                return;
            }
            Items.pop_back();
            ++Passed;
        }
        Items.insert(std::upper_bound(Items.begin(), Items.end(), finding, before),
                     std::move(finding));
    }

    std::size_t Limit = Unlimited;
    std::size_t Passed = 0;
    std::vector<Finding> Items;
};

} // namespace zorv
