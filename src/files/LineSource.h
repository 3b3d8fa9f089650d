#pragma once
// Reads a model file line by line: a line ends at LF or CR LF, a last line without a line
// end still counts, and a line longer than 255 characters is cut to its first 255.

#include <istream>
#include <string>

namespace zorv {

inline constexpr std::size_t MaxLineLength = 255;

class LineSource {
public:
    explicit LineSource(std::istream& stream) : Stream(stream) {}

    bool AtEnd();
    // Reads the next line, untrimmed; false at the end of the file.
    bool Next(std::string& line);

private:
    std::istream& Stream;
};

} // namespace zorv
