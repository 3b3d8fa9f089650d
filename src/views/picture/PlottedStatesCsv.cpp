#include "views/picture/PlottedStatesCsv.h"

#include <charconv>
#include <cmath>

namespace zorv {

namespace {

void WriteValue(std::ostream& out, float value, bool undefined) {
    out << ',';
    if (undefined)
        return;
    if (std::isnan(value)) {
        out << "nan";
        return;
    }
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error == std::errc())
        out.write(text, end - text);
}

} // namespace

bool WritePlottedStatesCsv(std::ostream& out, const PlottedStates& states, const std::string& xName,
                           const std::string& yName) {
    out << "t," << xName << ',' << yName << '\n';
    for (std::size_t i = 0; i < states.Size(); ++i) {
        const PlottedState& state = states[i];
        out << state.Step;
        WriteValue(out, state.X, state.XUndefined);
        WriteValue(out, state.Y, state.YUndefined);
        out << '\n';
    }
    out.flush();
    return static_cast<bool>(out);
}

} // namespace zorv
