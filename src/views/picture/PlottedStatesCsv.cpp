/*
 * Turns kept states into CSV text row by row on the caller's stream, and reads the stream's
 * success once, after the flush.
 */
#include "views/picture/PlottedStatesCsv.h"

#include "model/RealText.h"

namespace zorv {

namespace {

void WriteValue(std::ostream& out, float value, bool empty) {
    out << ',';
    if (empty)
        return;
    char text[MaxRealTextLength];
    out.write(text, WriteReal(text, value) - text);
}

void WriteRow(std::ostream& out, const PlottedState& state) {
    out << state.Step;
    // RunX and RunY are written rather than X and Y, which hold 0 for an undefined coordinate; a
    // flag set before the call's last state leaves the value in its field.
    WriteValue(out, state.RunX, state.CallEnd && state.XUndefined);
    WriteValue(out, state.RunY, state.CallEnd && state.YUndefined);
    out << '\n';
}

} // namespace

bool WritePlottedStatesCsv(std::ostream& out, const PlottedState* start,
                           const PlottedStates& states, const std::string& xName,
                           const std::string& yName) {
    out << "t," << xName << ',' << yName << '\n';
    if (start != nullptr)
        WriteRow(out, *start);
    for (std::size_t i = 0; i < states.Size(); ++i)
        WriteRow(out, states[i]);
    out.flush();
    return static_cast<bool>(out);
}

} // namespace zorv
