#include "views/picture/PlottedStates.h"

#include <algorithm>

namespace zorv {

PlottedStates::PlottedStates(std::size_t capacity) : Limit(std::max<std::size_t>(capacity, 1)) {}

// The ring grows as states come, up to its limit, so that a short run costs little memory;
// from then on adding never allocates.
void PlottedStates::Add(const PlottedState& state) {
    if (States.size() < Limit && Count == States.size() && First == 0) {
        States.push_back(state);
        ++Count;
        return;
    }
    if (Count < States.size()) {
        States[(First + Count) % States.size()] = state;
        ++Count;
        return;
    }
    States[First] = state;
    First = (First + 1) % States.size();
}

void PlottedStates::Clear() {
    First = 0;
    Count = 0;
}

void PlottedStates::DropBefore(int64_t ordinal) {
    while (Count > 0 && (*this)[0].Ordinal < ordinal) {
        First = (First + 1) % States.size();
        --Count;
    }
    // A ring that has not grown to its limit yet starts at its first place, so that it can go
    // on growing.
    if (States.size() < Limit && First != 0) {
        std::rotate(States.begin(), States.begin() + static_cast<std::ptrdiff_t>(First),
                    States.end());
        First = 0;
    }
}

} // namespace zorv
