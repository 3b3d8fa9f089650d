#pragma once
// The states a plot has drawn, kept so that it can draw them again into other ranges or in
// another mode, and save them: per state its step, its horizontal and vertical value as
// plotted (0 for an undefined coordinate), which coordinates were undefined, whether it broke
// the line, and its pen. Beside what the picture draws, each state keeps the run's own values
// of its coordinates and whether it ended its engine call, so that a saved state is the run's
// state: an undefined flag stands only in the last state of a call. At most the last Capacity
// states are kept: a longer trajectory forgets its oldest states first.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace zorv {

struct PlottedState {
    int32_t Step = 0;
    float X = 0.0f;
    float Y = 0.0f;
    uint8_t Pen = 0; // 1..7, or 0 for the plain black pen (no colour change)
    bool XUndefined = false;
    bool YUndefined = false;
    bool BreakLine = false; // a plotted variable was already undefined when its step began
    int64_t Ordinal = 0;    // the state's number in its trajectory, from 0
    float RunX = 0.0f;      // the run's values: the step for the step's own coordinate
    float RunY = 0.0f;
    bool CallEnd = true; // the last state of its engine call: the undefined flags are its own
};

class PlottedStates {
public:
    static constexpr std::size_t DefaultCapacity = 1'000'000;

    explicit PlottedStates(std::size_t capacity = DefaultCapacity);

    // Keeps state, forgetting the oldest one when Capacity are kept already.
    void Add(const PlottedState& state);
    void Clear();
    // Forgets the states numbered below ordinal.
    void DropBefore(int64_t ordinal);

    std::size_t Size() const { return Count; }
    bool Empty() const { return Count == 0; }
    std::size_t Capacity() const { return Limit; }
    // The kept states from the oldest, i < Size().
    const PlottedState& operator[](std::size_t i) const {
        return States[(First + i) % States.size()];
    }

private:
    std::vector<PlottedState> States; // a ring of Capacity places, made on the first state
    std::size_t Limit;
    std::size_t First = 0;
    std::size_t Count = 0;
};

} // namespace zorv
