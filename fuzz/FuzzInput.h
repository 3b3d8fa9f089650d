#pragma once
// Helpers of the fuzz targets: the input as a stream, a model to read values and bounds
// into, and a plain line splitter to hold the readers' own line reading against.

#include "files/FormulaFileParser.h"
#include "files/InitialState.h"
#include "files/LineSource.h"
#include "files/TextEncoding.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

namespace zorv::fuzz {

inline std::string_view AsText(const uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Variables X, Y and Velo, constants A and B.
inline std::unique_ptr<FormulaSystem> SmallModel() {
    std::istringstream formulas("dX/dt= a*X;\ndY/dt= b + t;\ndvelo/dt= X - Y;\n");
    std::ostringstream log;
    auto model = ReadFormulaFile(formulas, log);
    model->PrepareRunState();
    return model;
}

// The small model with the state that values and bounds are read into.
struct SmallModelState {
    SmallModelState() { State.AttachModel(*Model); }
    std::unique_ptr<FormulaSystem> Model = SmallModel();
    InitialState State;
};

// The lines of a text as a model file has them, split the plain way: at LF, a CR before the
// LF dropped, every line cut to its first 255 characters, and then a UTF-8 byte order mark at
// the start of the first line passed over.
inline std::vector<std::string> PlainLines(std::string_view text) {
    std::vector<std::string> lines;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        if (end != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        lines.emplace_back(line.substr(0, MaxLineLength));
        // A byte order mark that starts the file is no part of its first line.
        if (lines.size() == 1)
            StripByteOrderMark(lines.front());
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return lines;
}

// The input cut at its first NUL characters into up to count sections.
inline std::vector<std::string> Sections(std::string_view text, std::size_t count) {
    std::vector<std::string> sections;
    while (sections.size() + 1 < count) {
        const std::size_t end = text.find('\0');
        if (end == std::string_view::npos)
            break;
        sections.emplace_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
    sections.emplace_back(text);
    sections.resize(count);
    return sections;
}

} // namespace zorv::fuzz
